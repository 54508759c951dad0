#pragma once
// A scripted finger for the window tests, which have no touch screen: it puts the finger
// events a touch screen would cause into SDL's event queue, together with the mouse
// events SDL makes up from such touches and a touch SDL makes up from the mouse, so the
// window's real event path is what turns them into the engine's touches. One step a
// frame: down on the test scene's tile, a frame held still, a move onto its card, up, a
// tap that goes down and up between two frames, then "touch replay done" in the log.
#include "platform/Component.h"

namespace tessmoor {

class TouchReplay : public Component {
public:
    void Update(float deltaTime) override;

private:
    int step_ = 0;
};

} // namespace tessmoor
