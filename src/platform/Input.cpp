/*
 * Gathers input between frames in pending fields, which BeginFrame moves into the fields the game
 * reads, so the game's view holds still for a whole frame. Presses and releases are latched as
 * flags, so a click that starts and ends between two frames still shows both.
 */
#include "platform/Input.h"

namespace tessmoor {

void Input::FeedMouse(Vec2 position, bool leftButtonDown) {
    pendingMousePosition_ = position;
    // Only the first press since the last frame sets the position; a second one before BeginFrame
    // leaves it alone.
    if (leftButtonDown && !pendingMouseDown_ && !pendingPress_) {
        pendingPress_ = true;
        pendingMouseDownPosition_ = position;
    }
    if (!leftButtonDown && pendingMouseDown_)
        pendingRelease_ = true;
    pendingMouseDown_ = leftButtonDown;
}

void Input::FeedKeyDown(Key key) {
    if (key == Key::Back)
        pendingBack_ = true;
}

bool Input::HasPendingInput() const {
    return !pendingTouches_.empty() || pendingPress_ || pendingRelease_ || pendingMouseDown_ || pendingBack_ ||
           pendingWheel_ != 0;
}

void Input::BeginFrame() {
    touches_ = std::move(pendingTouches_);
    pendingTouches_.clear();
    mousePosition_ = pendingMousePosition_;
    mouseDownThisFrame_ = pendingPress_;
    if (pendingPress_)
        mouseDownPosition_ = pendingMouseDownPosition_;
    mouseUpThisFrame_ = pendingRelease_;
    // Copied but not reset, unlike the flags around it: the button stays held until a feed says
    // otherwise.
    mouseHeld_ = pendingMouseDown_;
    pendingPress_ = false;
    pendingRelease_ = false;
    backThisFrame_ = pendingBack_;
    pendingBack_ = false;
    wheelThisFrame_ = pendingWheel_;
    pendingWheel_ = 0;
}

} // namespace tessmoor
