#pragma once
// The main menu's small "More games" button at the right edge of the screen: it opens the
// cross-promotion panel over the menu.
#include "platform/Component.h"
#include "platform/Object.h"

namespace tessmoor {

class CrossPromoUIController;
class Node;

class CrossPromoButtonController : public Component {
public:
    static constexpr float kWidth = 300;
    static constexpr float kHeight = 110;

    // Makes the button under `parent` at local y `y`; it keeps to the screen's right edge.
    static CrossPromoButtonController& Build(Node& parent, float y, int layer);

    // With true: makes the panel under the button's grandparent and shows it; false does
    // nothing (the panel closes itself).
    void Toggle(bool isVisible);
    CrossPromoUIController* Panel() const { return panel_.Get(); }

    void Update(float deltaTime) override;

private:
    void KeepToRightEdge();
    Handle<CrossPromoUIController> panel_;
    float screenWidth_ = -1;
};

} // namespace tessmoor
