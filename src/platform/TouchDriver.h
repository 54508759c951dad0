#pragma once
// Drives the engine with synthetic touches at world points, frame by frame, the way a
// finger would: tests and the headless bots act through it, so they take the same input
// path as a player.
#include "platform/Math.h"

#include <initializer_list>

namespace tessmoor {

class Engine;

class TouchDriver {
public:
    explicit TouchDriver(Engine& engine) : engine_(engine) {}

    // One frame with one finger at a world point in the given phase.
    void Touch(Vec3 world, int phase);
    void Began(Vec3 world);
    void Moved(Vec3 world);
    void Ended(Vec3 world);
    // Down and up on the same point.
    void Tap(Vec3 world);
    // Down at `from`, `steps` moves along the straight line to `to`, `holdFrames` moves
    // resting on `to`, then up at `to`.
    void Drag(Vec3 from, Vec3 to, int steps = 12, int holdFrames = 12);
    // The same along a path: down at the first point, `steps` moves along each leg, a
    // hold on the last point, up there.
    void DragAlong(std::initializer_list<Vec3> path, int steps = 12, int holdFrames = 12);

private:
    Engine& engine_;
};

} // namespace tessmoor
