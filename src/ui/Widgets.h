#pragma once
// The parts menus are built from: sprites, texts (plain, or a term that follows the
// language), buttons with a label, and a panel that covers the screen behind it with a dim
// veil and holds a framed card. A panel's own buttons carry UIUtility::kPanelButtonTag, so
// that the menu transition, which turns off the controls behind a panel, leaves them on.
#include "platform/Math.h"

#include <functional>
#include <string>
#include <string_view>

namespace tessmoor {

class Node;

namespace widgets {

inline const Color kTextLight{1, 1, 1, 1};
inline const Color kTextSoft{0.73f, 0.77f, 0.94f, 1};

Node& Sprite(Node& parent, const std::string& name, const std::string& sprite, Vec3 position, Vec2 size, int order);
// A text shown as it stands, broken into lines and shrunk to fit `box`.
Node& Text(Node& parent, const std::string& name, Vec3 position, float fontSize, const std::string& text, int order,
           Vec2 box = {1000, 120});
// A text showing `term` in the current language, following every switch.
Node& TermText(Node& parent, const std::string& name, Vec3 position, float fontSize, std::string_view term, int order,
               Vec2 box = {1000, 120});

// A pressable plate of `sprite`, tagged as a panel's own control, calling `onClick` when a
// press is released on it.
Node& SpriteButton(Node& parent, const std::string& name, const std::string& sprite, Vec3 position, Vec2 size,
                   std::function<void()> onClick, int order);

struct ButtonLook {
    Vec2 size{760, 140};
    std::string sprite = "menuButton";
    float fontSize = 54;
};
// A button with the term's text on it (its child "Text"); onClick runs on a press and
// release on it.
Node& LabelButton(Node& parent, const std::string& name, Vec3 position, std::string_view term,
                  std::function<void()> onClick, int order, const ButtonLook& look = {});
// A round button with an icon sprite on it.
Node& IconButton(Node& parent, const std::string& name, Vec3 position, const std::string& icon,
                 std::function<void()> onClick, int order, float diameter = 130);
Node& Label(Node& button);

// A panel: the veil (which also catches touches meant for what lies behind) and the card
// "menuFrame" of `size`, at the panel's centre.
Node& Panel(Node& parent, const std::string& name, Vec2 size, int order);

// The text as it fits on one line of that width at that font size: whole when it fits, else
// cut at a letter and ended with "…". A name is shown so rather than shrunk past reading.
std::string FitToWidth(const std::string& text, float fontSize, float width);

// Moves the drawing order of a whole subtree by `by`.
void ShiftLayers(Node& node, int by);

} // namespace widgets
} // namespace tessmoor
