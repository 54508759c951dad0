#pragma once
// A pressable control: a node with a collider that calls its handler when a touch (or
// the mouse) goes down and comes up on it. It reads the same input as the board, so a
// bot presses it exactly as a player does.
#include "platform/Component.h"
#include "platform/Math.h"

#include <functional>

namespace tessmoor {

class Button : public Component {
public:
    std::function<void()> onClick;
    bool interactable = true;
    // The pressed look: down by 10 and to 0.98 while held, back with a little overshoot.
    bool pressLook = true;
    // The click sound when pressed; a control whose handler decides on its own sound turns it off.
    bool clickSound = true;

    void Update(float deltaTime) override;

private:
    bool IsUnder(float screenX, float screenY) const;
    void ShowPressed(bool pressed);
    bool pressed_ = false;
    bool restKnown_ = false;
    Vec3 rest_{};
};

} // namespace tessmoor
