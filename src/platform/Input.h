#pragma once
// Touch and mouse input as the game reads it each frame. A backend (or a test) feeds
// the touches of the next frame and the mouse state; the engine turns them into the
// frame's view at the start of every frame.
#include <vector>

#include "platform/Math.h"

namespace tessmoor {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position; // screen pixels, origin top left
    TouchPhase phase = TouchPhase::Began;
};

enum class Key { Back };

class Input {
public:
    // What the game reads during a frame.
    int TouchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
    bool GetMouseButtonDown(int button) const { return button == 0 && mouseDownThisFrame_; }
    bool GetMouseButton(int button) const { return button == 0 && mouseHeld_; }
    bool GetMouseButtonUp(int button) const { return button == 0 && mouseUpThisFrame_; }
    Vec2 MousePosition() const { return mousePosition_; }
    // Where the button went down in the frame it went down: a slow frame may also hold moves
    // made after the press, which MousePosition then already shows.
    Vec2 MouseDownPosition() const { return mouseDownPosition_; }
    // Notches the mouse wheel turned this frame: positive away from the user (to see what is
    // above), negative towards the user.
    float MouseWheel() const { return wheelThisFrame_; }
    bool GetKeyDown(Key key) const { return key == Key::Back && backThisFrame_; }

    // Feeding, by a backend or a test: applies from the next frame on.
    void FeedTouches(std::vector<Touch> touches) { pendingTouches_ = std::move(touches); }
    void FeedMouse(Vec2 position, bool leftButtonDown);
    void FeedKeyDown(Key key);
    void FeedMouseWheel(float notches) { pendingWheel_ += notches; }
    bool HasPendingInput() const;

    // Called by the engine at the start of a frame.
    void BeginFrame();

private:
    std::vector<Touch> touches_;
    std::vector<Touch> pendingTouches_;
    Vec2 mousePosition_{};
    Vec2 pendingMousePosition_{};
    Vec2 pendingMouseDownPosition_{};
    Vec2 mouseDownPosition_{};
    bool pendingMouseDown_ = false;
    bool pendingPress_ = false;   // went down since the last frame
    bool pendingRelease_ = false; // went up since the last frame
    bool mouseHeld_ = false;
    bool mouseDownThisFrame_ = false;
    bool mouseUpThisFrame_ = false;
    bool pendingBack_ = false;
    float pendingWheel_ = 0;
    float wheelThisFrame_ = 0;
    bool backThisFrame_ = false;
};

} // namespace tessmoor
