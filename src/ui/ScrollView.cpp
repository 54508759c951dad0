#include "ui/ScrollView.h"

#include "platform/Engine.h"
#include "platform/Node.h"

#include <algorithm>
#include <cmath>

namespace tessmoor {
namespace {
// Below this speed a swipe has stopped.
constexpr float kRestSpeed = 5;
// How much of a new drag speed replaces the one measured before, per frame.
constexpr float kSpeedSmoothing = 0.5f;
// How far a whole row may stand over the window's edge and still count as inside (rounding).
constexpr float kRowSlack = 0.5f;
} // namespace

float ScrollView::MaxScroll() const {
    return std::max(0.0f, contentHeight - (viewTop - viewBottom));
}

void ScrollView::SetScrollPosition(float position) {
    scroll_ = std::clamp(position, 0.0f, MaxScroll());
    Apply();
}

void ScrollView::SetRestPosition(float y) {
    restY_ = y;
    restKnown_ = true;
    Apply();
}

void ScrollView::StopMovement() {
    velocity_ = 0;
    tracking_ = false;
    dragging_ = false;
}

void ScrollView::Apply() {
    if (!content)
        return;
    if (!restKnown_) {
        restY_ = content->localPosition.y;
        restKnown_ = true;
    }
    content->localPosition.y = restY_ + scroll_;
    if (rowHalfHeight <= 0)
        return;
    for (const auto& row : content->Children()) {
        const float y = content->localPosition.y + row->localPosition.y;
        row->SetActive(wholeRowsOnly ? y + rowHalfHeight <= viewTop + kRowSlack && y - rowHalfHeight >= viewBottom - kRowSlack
                                     : y - rowHalfHeight < viewTop && y + rowHalfHeight > viewBottom);
    }
}

bool ScrollView::InsideView(Vec2 screen) const {
    const Vec3 world = Engine::Get().camera().ScreenToWorld(screen);
    Affine2 toLocal;
    if (!node().WorldMatrix().Invert(toLocal))
        return false;
    const Vec2 local = toLocal.Apply({world.x, world.y});
    return local.x >= viewLeft && local.x <= viewRight && local.y <= viewTop && local.y >= viewBottom;
}

void ScrollView::Update(float deltaTime) {
    if (!content)
        return;
    const Input& input = Engine::Get().input();
    const float pixelsPerUnit = Engine::Get().camera().PixelsPerUnit();

    bool began = false, held = false, ended = false;
    Vec2 at{};
    if (input.TouchCount() == 1) {
        const Touch& touch = input.GetTouch(0);
        at = touch.position;
        began = touch.phase == TouchPhase::Began;
        held = touch.phase == TouchPhase::Moved || touch.phase == TouchPhase::Stationary;
        ended = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
    } else if (input.TouchCount() == 0) {
        began = input.GetMouseButtonDown(0);
        at = began ? input.MouseDownPosition() : input.MousePosition();
        held = input.GetMouseButton(0) && !began;
        ended = input.GetMouseButtonUp(0);
    } else {
        // A second finger ends what the first one did.
        ended = tracking_;
    }

    if (!vertical) {
        StopMovement();
    } else if (began && InsideView(at)) {
        tracking_ = true;
        dragging_ = false;
        pressDragged_ = false;
        velocity_ = 0;
        pressY_ = lastY_ = at.y;
    } else if (held && tracking_) {
        if (!dragging_ && std::abs(at.y - pressY_) > dragThreshold) {
            dragging_ = true;
            pressDragged_ = true;
            lastY_ = at.y;
        }
        if (dragging_) {
            // Screen y grows downwards: a finger moving up pulls the content up, scrolling down.
            const float moved = (lastY_ - at.y) / pixelsPerUnit;
            lastY_ = at.y;
            const float before = scroll_;
            SetScrollPosition(scroll_ + moved);
            if (deltaTime > 0) {
                const float speed = (scroll_ - before) / deltaTime;
                velocity_ += (speed - velocity_) * kSpeedSmoothing;
            }
        }
    } else if (ended && tracking_) {
        // A swipe goes on at the speed of its last moves; a drag that stopped before lifting
        // has slowed its measured speed down to nothing meanwhile.
        if (!dragging_)
            velocity_ = 0;
        tracking_ = false;
        dragging_ = false;
    }

    if (!tracking_ && velocity_ != 0) {
        const float before = scroll_;
        SetScrollPosition(scroll_ + velocity_ * deltaTime);
        velocity_ *= std::pow(decelerationRate, deltaTime);
        if (std::abs(velocity_) < kRestSpeed || scroll_ == before)
            velocity_ = 0;
    }

    const float wheel = input.MouseWheel();
    if (vertical && wheel != 0 && input.TouchCount() == 0 && InsideView(input.MousePosition())) {
        velocity_ = 0;
        // Turned away from the user, the wheel shows what is above: the list scrolls up.
        SetScrollPosition(scroll_ - wheel * wheelStep);
    }
}

} // namespace tessmoor
