#pragma once
// The orthographic main camera: maps screen pixels (origin top left, y down) to world
// units (origin at the view centre, y up) and back.
#include "platform/Math.h"

namespace tessmoor {

class Camera {
public:
    void SetScreenSize(float widthPixels, float heightPixels) {
        screenWidth_ = widthPixels;
        screenHeight_ = heightPixels;
    }
    float ScreenWidth() const { return screenWidth_; }
    float ScreenHeight() const { return screenHeight_; }

    // World units shown by the full screen height.
    void SetOrthographicHeight(float worldHeight) { orthographicHeight_ = worldHeight; }
    float OrthographicHeight() const { return orthographicHeight_; }
    float PixelsPerUnit() const { return screenHeight_ / orthographicHeight_; }
    Vec3 position{};

    Vec3 ScreenToWorld(Vec2 screen) const {
        const float ppu = PixelsPerUnit();
        return {position.x + (screen.x - screenWidth_ / 2) / ppu,
                position.y - (screen.y - screenHeight_ / 2) / ppu, 0};
    }
    Vec2 WorldToScreen(Vec3 world) const {
        const float ppu = PixelsPerUnit();
        return {(world.x - position.x) * ppu + screenWidth_ / 2,
                screenHeight_ / 2 - (world.y - position.y) * ppu};
    }

private:
    float screenWidth_ = 1536;
    float screenHeight_ = 2272;
    float orthographicHeight_ = 2272;
};

} // namespace tessmoor
