#include "platform/sdl/CanvasFit.h"

#include "platform/Camera.h"

#include <gtest/gtest.h>

namespace tessmoor {
namespace {

struct FitCase {
    const char* name;
    float width, height;
    float orthographicHeight, viewLeft, viewWidth;
};

class CanvasFitTest : public testing::TestWithParam<FitCase> {};

TEST_P(CanvasFitTest, ShowsTheWholeCanvas) {
    const FitCase& c = GetParam();
    const CanvasFit fit = FitCanvas(c.width, c.height);
    EXPECT_NEAR(fit.orthographicHeight, c.orthographicHeight, 0.01f);
    EXPECT_NEAR(fit.viewLeft, c.viewLeft, 0.01f);
    EXPECT_NEAR(fit.viewWidth, c.viewWidth, 0.01f);

    // Through the camera, the canvas' left and right edges and its top and bottom lie
    // inside the window and inside the view columns.
    Camera camera;
    camera.SetScreenSize(c.width, c.height);
    camera.SetOrthographicHeight(fit.orthographicHeight);
    const Vec2 topLeft = camera.WorldToScreen({-kCanvasWidth / 2, kCanvasHeight / 2});
    const Vec2 bottomRight = camera.WorldToScreen({kCanvasWidth / 2, -kCanvasHeight / 2});
    EXPECT_GE(topLeft.x, -0.01f);
    EXPECT_GE(topLeft.y, -0.01f);
    EXPECT_LE(bottomRight.x, c.width + 0.01f);
    EXPECT_LE(bottomRight.y, c.height + 0.01f);
    EXPECT_LE(fit.viewLeft, topLeft.x + 0.01f);
    EXPECT_GE(fit.viewLeft + fit.viewWidth, bottomRight.x - 0.01f);
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, CanvasFitTest,
                         testing::Values(FitCase{"CanvasShape", 768, 1136, 2272, 0, 768},
                                         // Broad and landscape windows show the world beside the
                                         // canvas across the whole window.
                                         FitCase{"Square", 1000, 1000, 2272, 0, 1000},
                                         FitCase{"Landscape", 1920, 1080, 2272, 0, 1920},
                                         FitCase{"TallPhone", 1080, 2340, 1536.0f * 2340 / 1080, 0, 1080},
                                         FitCase{"SlightlyTall", 400, 600, 2304, 0, 400},
                                         // 4000 x 800 would show 11360 units across: the view
                                         // stops at 5680 of them (1000 pixels at 800/2272 a unit).
                                         FitCase{"VeryWide", 4000, 800, 2272, 1000, 2000}),
                         [](const testing::TestParamInfo<FitCase>& info) { return info.param.name; });

TEST(CanvasFit, AnEmptyWindowKeepsTheCanvasHeight) {
    EXPECT_EQ(FitCanvas(0, 0).orthographicHeight, kCanvasHeight);
    EXPECT_EQ(FitCanvas(500, 0).viewWidth, 0);
}

TEST(InitialWindowSize, FitsTheScreenInTheCanvasShape) {
    struct Case {
        int screenWidth, screenHeight, width, height;
    };
    const Case cases[] = {
        {1920, 1080, 621, 918}, // landscape screen: height bound
        {1280, 1024, 588, 870},
        {600, 2000, 510, 754}, // narrow screen: width bound
    };
    for (const Case& c : cases) {
        const WindowSize size = InitialWindowSize(c.screenWidth, c.screenHeight);
        EXPECT_EQ(size.width, c.width) << c.screenWidth << "x" << c.screenHeight;
        EXPECT_EQ(size.height, c.height) << c.screenWidth << "x" << c.screenHeight;
        EXPECT_LE(size.width, c.screenWidth);
        EXPECT_LE(size.height, c.screenHeight);
    }
}

} // namespace
} // namespace tessmoor
