/*
 * Polls the touch or mouse on each update and turns a press and a release on the same collider
 * into one call of the handler. The press is remembered between frames, and the pressed look is
 * tweened from a rest position noted at the first press.
 */
#include "ui/Button.h"

#include "audio/AudioManager.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/Physics2D.h"
#include "platform/Tween.h"

namespace tessmoor {

bool Button::IsUnder(float screenX, float screenY) const {
    // The first hit under the point, tried against this button's own collider before the
    // whole scene is cast: most touches are nowhere near most buttons.
    return Physics2D::HitsFirst(node(), Engine::Get().camera().ScreenToWorld({screenX, screenY}));
}

void Button::ShowPressed(bool pressed) {
    if (!pressLook)
        return;
    // Noted once, so that a new press during the tween back does not take a halfway position for
    // the rest.
    if (!restKnown_) {
        rest_ = node().localPosition;
        restKnown_ = true;
    }
    if (pressed) {
        DoLocalMove(node(), rest_ - Vec3{0, 10, 0}, 0.2f);
        DoScale(node(), 0.98f, 0.2f);
    } else {
        DoLocalMove(node(), rest_, 0.2f).SetEase(Ease::OutBack);
        DoScale(node(), 1.0f, 0.2f).SetEase(Ease::OutBack);
    }
}

void Button::Update(float /*deltaTime*/) {
    // A button that is switched off while held forgets the press, so the release that follows is
    // no click.
    if (!interactable || !node().collider || !node().collider->enabled) {
        pressed_ = false;
        return;
    }
    const Input& input = Engine::Get().input();
    bool down = false, up = false;
    Vec2 at{};
    if (input.TouchCount() == 1) {
        const Touch& t = input.GetTouch(0);
        at = t.position;
        down = t.phase == TouchPhase::Began;
        up = t.phase == TouchPhase::Ended;
    } else if (input.TouchCount() == 0) {
        // The mouse counts only without touches; with two or more, neither edge is seen.
        down = input.GetMouseButtonDown(0);
        up = input.GetMouseButtonUp(0);
        at = down ? input.MouseDownPosition() : input.MousePosition();
    }
    if (down && IsUnder(at.x, at.y)) {
        pressed_ = true;
        if (clickSound)
            AudioManager::PlaySoundEvent(SoundEvent::ButtonClick);
        ShowPressed(true);
    }
    if (up) {
        const bool release = pressed_ && IsUnder(at.x, at.y);
        if (pressed_)
            ShowPressed(false);
        // Cleared before the handler runs, so the press is over whatever the handler changes.
        pressed_ = false;
        if (release && onClick)
            onClick();
    }
}

} // namespace tessmoor
