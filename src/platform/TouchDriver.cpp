/*
 * Turns world points into single-finger touches and runs one fixed-step engine frame for each, so
 * a gesture has played out when the call returns.
 */
#include "platform/TouchDriver.h"

#include "platform/Engine.h"
#include "platform/Input.h"

namespace tessmoor {

void TouchDriver::Touch(Vec3 world, int phase) {
    tessmoor::Touch t;
    t.fingerId = 0;
    // Converted anew for each touch, with the camera as it stands before the frame runs.
    t.position = engine_.camera().WorldToScreen(world);
    t.phase = static_cast<TouchPhase>(phase);
    engine_.input().FeedTouches({t});
    engine_.RunFrame(engine_.FixedStep());
}

void TouchDriver::Began(Vec3 world) { Touch(world, static_cast<int>(TouchPhase::Began)); }
void TouchDriver::Moved(Vec3 world) { Touch(world, static_cast<int>(TouchPhase::Moved)); }
void TouchDriver::Ended(Vec3 world) { Touch(world, static_cast<int>(TouchPhase::Ended)); }

void TouchDriver::Tap(Vec3 world) {
    Began(world);
    Ended(world);
}

void TouchDriver::Drag(Vec3 from, Vec3 to, int steps, int holdFrames) { DragAlong({from, to}, steps, holdFrames); }

void TouchDriver::DragAlong(std::initializer_list<Vec3> path, int steps, int holdFrames) {
    if (path.size() == 0)
        return;
    const Vec3* point = path.begin();
    Began(*point);
    // `point` trails `next` and ends on the last point, where hold and release happen. Two points
    // with 12 steps and 12 hold frames take 1 + 12 + 12 + 1 = 26 frames.
    for (const Vec3* next = point + 1; next != path.end(); point = next++)
        for (int i = 1; i <= steps; ++i)
            Moved(Lerp(*point, *next, static_cast<float>(i) / static_cast<float>(steps)));
    for (int i = 0; i < holdFrames; ++i)
        Moved(*point);
    Ended(*point);
}

} // namespace tessmoor
