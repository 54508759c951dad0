#pragma once
// The 36 god figures, six looks per kingdom, and their looping idle animation.
//
// A figure is a small rig of three parts (body, crest, eyes), each drawn once into its own
// texture over the whole figure box; the animation moves the parts every frame (the body
// breathes, the crest sways, the eyes blink), so playing it costs no drawing. The
// kingdom sets colour and crest (flames, a wave fin, stones, a sun halo, an ice crown,
// leaves); the look's index sets the body's shape, mouth and eyes.
#include "platform/sdl/art/Kingdoms.h"

#include <array>
#include <cairo.h>
#include <optional>
#include <string_view>

namespace tessmoor::art {

struct GodLook {
    Kingdom kingdom = Kingdom::Fire;
    int index = 0; // 0..5
};

enum class GodPart { Crest, Body, Eyes };
inline constexpr int kGodPartCount = 3;

// A part's placement in the figure box (local units, y down): p' = pivot + R S (p - pivot) + shift.
struct PartPose {
    GodPart part;
    double pivotX = 0, pivotY = 0;
    double scaleX = 1, scaleY = 1;
    double rotationDegrees = 0;
    double shiftX = 0, shiftY = 0;
};

// "Water2Idle" -> Water look 2; nothing for any other name.
std::optional<GodLook> ParseIdleAnimation(std::string_view animation);
// The length of one loop of the idle animation, in seconds: 3 for every look, so the
// players of the game may loop them without asking the art.
double IdleDuration(const GodLook& look);
// The parts in drawing order, posed `time` seconds into the loop.
std::array<PartPose, kGodPartCount> IdlePose(const GodLook& look, double time);
// Draws one part of the figure into the box (0, 0) .. (width, height).
void DrawGodPart(cairo_t* cr, const GodLook& look, GodPart part, double width, double height);

} // namespace tessmoor::art
