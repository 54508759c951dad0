#pragma once
// A vertical scroll list: a content node moved up and down inside a window of its own node,
// by the mouse wheel, by dragging it with a finger or the mouse, and by a swipe, which keeps
// its speed after the finger lifts and slows down over time. The content never leaves its
// bounds: its top stays at or below the window's top, its bottom at or above the window's
// bottom.
//
// A press only becomes a drag once it has moved a little, so a touch that begins the drag of
// something on the list (which switches `vertical` off) never scrolls it.
#include "platform/Component.h"
#include "platform/Math.h"

namespace tessmoor {

class Node;

class ScrollView : public Component {
public:
    // The node that moves; a child of this component's node.
    Node* content = nullptr;
    // The window, in this node's local space: a press inside it may scroll.
    float viewLeft = -700;
    float viewRight = 700;
    float viewTop = 500;
    float viewBottom = -800;
    // How far the content reaches below its top at scroll position 0.
    float contentHeight = 0;
    // Scrolling is on.
    bool vertical = true;
    // World units per notch of the wheel.
    float wheelStep = 170;
    // Screen pixels a press moves before it drags the list.
    float dragThreshold = 12;
    // The share of its speed a swipe keeps after one second.
    float decelerationRate = 0.135f;
    // When above 0: the content's children are rows reaching this far above and below their
    // place, and a row wholly outside the window is switched off, so that it is neither drawn
    // nor touched.
    float rowHalfHeight = 0;
    // With rows: a row cut by the window's edge is switched off too, for lists drawn among
    // other panel parts that a half row would cover.
    bool wholeRowsOnly = false;

    // How far the content is scrolled down from its top: 0 to MaxScroll().
    float ScrollPosition() const { return scroll_; }
    float MaxScroll() const;
    void SetScrollPosition(float position);
    // Where the content stands at scroll position 0 (for a list whose window moves); the
    // content takes its place at once, scrolled as before.
    void SetRestPosition(float y);
    // A finger or the mouse is dragging the list, or a swipe still moves it.
    bool IsDragging() const { return dragging_; }
    bool IsMoving() const { return dragging_ || velocity_ != 0; }
    // The content's speed in world units a second (positive scrolls down the list).
    float Velocity() const { return velocity_; }
    // The last press became a drag; stays so after the release until the next press, so that
    // a button on the list can tell a drag that ended on it from a tap.
    bool PressDragged() const { return pressDragged_; }
    // Stops the list where it is and forgets any press.
    void StopMovement();

    void Update(float deltaTime) override;

private:
    bool InsideView(Vec2 screen) const;
    void Apply();

    float scroll_ = 0;
    float velocity_ = 0;
    bool tracking_ = false;
    bool dragging_ = false;
    bool pressDragged_ = false;
    float pressY_ = 0;
    float lastY_ = 0;
    // The content's place at scroll position 0, taken from it the first time.
    bool restKnown_ = false;
    float restY_ = 0;
};

} // namespace tessmoor
