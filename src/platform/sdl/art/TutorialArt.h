#pragma once
// The tutorial's pieces in the game's own style: the speech bubble (fill, outline, shadow)
// and the pointing arrow with its glow.
#include <cairo.h>
#include <string_view>

namespace tessmoor::art {

// Draws "tutorialBubbleFill", "tutorialBubbleFrame", "tutorialBubbleShadow", "tutorialArrow"
// or "tutorialArrowLight" into the box (0, 0) .. (width, height); false for any other name.
bool DrawTutorialSprite(cairo_t* cr, std::string_view name, double width, double height);

} // namespace tessmoor::art
