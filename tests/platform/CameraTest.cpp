/*
 * Checks the camera's mapping between screen pixels and world units for several screen sizes. Each
 * case sets up a fresh camera, sends screen points to the world and back, then pins the centre and
 * the top left corner, since a round trip alone would also pass with a wrong scale or a flipped
 * axis.
 */
#include "platform/Camera.h"

#include <gtest/gtest.h>

namespace tessmoor {
namespace {

struct CameraCase {
    float width, height, worldHeight;
    Vec3 position;
};

class CameraTest : public ::testing::TestWithParam<CameraCase> {
protected:
    Camera Make() const {
        const CameraCase c = GetParam();
        Camera camera;
        camera.SetScreenSize(c.width, c.height);
        camera.SetOrthographicHeight(c.worldHeight);
        camera.position = c.position;
        return camera;
    }
};

TEST_P(CameraTest, ScreenAndWorldPointsMapBackAndForth) {
    const Camera camera = Make();
    const CameraCase c = GetParam();
    for (Vec2 screen :
         {Vec2{0, 0}, Vec2{c.width, c.height}, Vec2{c.width / 3, c.height * 0.8f}, Vec2{17, 5}}) {
        const Vec2 back = camera.WorldToScreen(camera.ScreenToWorld(screen));
        EXPECT_NEAR(back.x, screen.x, 1e-2);
        EXPECT_NEAR(back.y, screen.y, 1e-2);
    }
    // The screen's centre is the camera's position; its top left corner is up and to the left.
    const Vec3 centre = camera.ScreenToWorld({c.width / 2, c.height / 2});
    EXPECT_NEAR(centre.x, c.position.x, 1e-3);
    EXPECT_NEAR(centre.y, c.position.y, 1e-3);
    const Vec3 topLeft = camera.ScreenToWorld({0, 0});
    // The width shown follows from the height's scale: 768 by 1136 pixels over 2272 units gives
    // 0.5 pixels per unit, so the half width is 384 / 0.5 = 768 units.
    const float halfWidth = c.width / 2 / camera.PixelsPerUnit();
    EXPECT_NEAR(topLeft.x, c.position.x - halfWidth, 1e-2);
    EXPECT_NEAR(topLeft.y, c.position.y + c.worldHeight / 2, 1e-2);
}

INSTANTIATE_TEST_SUITE_P(Screens, CameraTest,
                         ::testing::Values(CameraCase{1536, 2272, 2272, {}}, CameraCase{768, 1136, 2272, {}},
                                           CameraCase{1080, 2400, 2272, {30, -40, 0}},
                                           CameraCase{2048, 1536, 1000, {-500, 250, 0}}));

} // namespace
} // namespace tessmoor
