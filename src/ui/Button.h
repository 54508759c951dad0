#pragma once
// A pressable control: a node with a collider that calls its handler when a touch (or
// the mouse) goes down and comes up on it. It reads the same input as the board, so a
// bot presses it exactly as a player does.
#include <functional>

#include "platform/Component.h"

namespace tessmoor {

class Button : public Component {
public:
    std::function<void()> onClick;
    bool interactable = true;

    void Update(float deltaTime) override;

private:
    bool IsUnder(float screenX, float screenY) const;
    bool pressed_ = false;
};

} // namespace tessmoor
