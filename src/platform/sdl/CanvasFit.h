#pragma once
// How the reference canvas (1536 x 2272 world units, portrait, origin at its centre) is
// fitted into a window of any shape.
//
// The camera spans the whole window, so window pixels map straight to world units. It
// shows at least the canvas' full height and at least its full width: a window wider
// than the canvas shows all 2272 units of height and more width, which the game's
// landscape layout and the broad screens' wider frames use; a taller one shows all 1536
// units of width and more height than the canvas, which the screens fill with their
// tall-screen offset, as on a tall phone. The view covers the whole window up to
// kMaxViewWidth world units across; only beyond that (a window over 2.5 times as wide as
// tall) do clear bands stand left and right, so that pieces parked far beside the
// canvas never show.
#include <algorithm>
#include <cmath>

namespace tessmoor {

inline constexpr float kCanvasWidth = 1536;
inline constexpr float kCanvasHeight = 2272;
inline constexpr float kMaxViewWidth = 2.5f * kCanvasHeight;

struct CanvasFit {
    float orthographicHeight = kCanvasHeight; // world units shown by the window's height
    // The columns of the window that show the game, in the window's pixels.
    float viewLeft = 0;
    float viewWidth = 0;
};

inline CanvasFit FitCanvas(float windowWidth, float windowHeight) {
    CanvasFit fit;
    if (windowWidth <= 0 || windowHeight <= 0)
        return fit;
    fit.orthographicHeight = std::max(kCanvasHeight, kCanvasWidth * windowHeight / windowWidth);
    const float pixelsPerUnit = windowHeight / fit.orthographicHeight;
    fit.viewWidth = std::min(windowWidth, kMaxViewWidth * pixelsPerUnit);
    fit.viewLeft = (windowWidth - fit.viewWidth) / 2;
    return fit;
}

struct WindowSize {
    int width = 0;
    int height = 0;
};

// The first window: the canvas' portrait shape at most `share` of the usable screen
// height, and never wider than the screen.
inline WindowSize InitialWindowSize(int usableWidth, int usableHeight, float share = 0.85f) {
    float height = static_cast<float>(usableHeight) * share;
    float width = height * kCanvasWidth / kCanvasHeight;
    if (width > static_cast<float>(usableWidth) * share) {
        width = static_cast<float>(usableWidth) * share;
        height = width * kCanvasHeight / kCanvasWidth;
    }
    return {std::max(1, static_cast<int>(std::lround(width))),
            std::max(1, static_cast<int>(std::lround(height)))};
}

} // namespace tessmoor
