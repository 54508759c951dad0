/*
 * Builds a draggable slider from a root node, which carries the touch area, and three sprite
 * children, and keeps its value and the place of those sprites in step. Input runs from Update
 * through ValueAt, which turns a screen point into a value, to SetValue, which cleans it, redraws
 * the parts and tells the listener. The drawing is worked out from the bounds and the length only
 * when a value is set, so after changing minValue or maxValue the value has to be set again for
 * the handle to move.
 */
#include "ui/Slider.h"

#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/Physics2D.h"
#include "ui/UIUtility.h"

#include <algorithm>
#include <cmath>

namespace tessmoor {
namespace {
Node& MakePart(Node& parent, const std::string& name, const std::string& sprite, Vec2 size) {
    Node& n = parent.CreateChild(name);
    n.drawable.kind = DrawKind::Sprite;
    n.drawable.sprite = sprite;
    n.drawable.size = size;
    return n;
}
} // namespace

Slider& Slider::Build(Node& parent, const std::string& name, Vec3 position, float length, int layer) {
    Node& root = parent.CreateChild(name);
    root.localPosition = position;
    // A control of the panel it stands on: the menu transition, which turns off the controls
    // behind a panel, leaves it on.
    root.SetTag(UIUtility::kPanelButtonTag);
    // The touch area is taller than the track, so a finger need not hit the thin groove.
    root.collider = Collider2D{};
    // One handle diameter more than the length covers the half of the handle that stands out at
    // each end: a length of 600 gives an area of 684 by 117.6.
    root.collider->size = {length + kHandleDiameter, kHandleDiameter * 1.4f};
    Slider& slider = root.AddComponent<Slider>();
    slider.length_ = length;
    slider.track = &MakePart(root, "track", "sliderTrack", {length + kTrackHeight, kTrackHeight});
    slider.fill = &MakePart(root, "fill", "sliderFill", {kTrackHeight, kTrackHeight});
    slider.handle = &MakePart(root, "handle", "sliderHandle", {kHandleDiameter, kHandleDiameter});
    slider.MoveToLayer(layer);
    slider.ShowValue();
    return slider;
}

// Takes three layers in a row, so that the fill covers the track and the handle covers both;
// whatever is drawn above the slider needs at least layer + 3.
void Slider::MoveToLayer(int layer) {
    node().sortingOrder = layer;
    if (track)
        track->sortingOrder = layer;
    if (fill)
        fill->sortingOrder = layer + 1;
    if (handle)
        handle->sortingOrder = layer + 2;
}

float Slider::Clean(float value) const {
    // NaN would pass through the clamp, as it compares false with both bounds. Either infinity
    // also ends at minValue.
    if (!std::isfinite(value))
        value = minValue;
    // std::clamp requires its low bound first, so the bounds are put in order here.
    value = std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers)
        value = std::round(value);
    return value;
}

void Slider::SetValueWithoutNotify(float value) {
    value_ = Clean(value);
    ShowValue();
}

void Slider::SetValue(float value) {
    const float before = value_;
    SetValueWithoutNotify(value);
    // Compares cleaned values: with wholeNumbers, a drag from 2.1 to 2.4 stays at 2 and calls
    // nobody. The new value is already stored and drawn when the listener runs.
    if (value_ != before && onValueChanged)
        onValueChanged(value_);
}

void Slider::ShowValue() {
    const float span = maxValue - minValue;
    // An empty range has no place to work out, so the handle rests at the left end and nothing is
    // divided by zero.
    const float t = span > 0 ? (value_ - minValue) / span : 0;
    const float x = (t - 0.5f) * length_;
    if (handle)
        handle->localPosition = {x, 0, 0};
    if (fill) {
        // The fill runs from the track's left end to the handle, round at both ends.
        const float width = t * length_ + kTrackHeight;
        // With a length of 600 and t at 0.5 the width is 328 and the centre -150, so the fill runs
        // from -314 to 14: half a track height past each end.
        fill->drawable.size = {width, kTrackHeight};
        fill->localPosition = {-length_ / 2 - kTrackHeight / 2 + width / 2, 0, 0};
    }
}

float Slider::ValueAt(Vec2 screen) const {
    const Vec3 world = Engine::Get().camera().ScreenToWorld(screen);
    Affine2 inverse;
    // Without an inverse there is no local point; giving back the present value makes the SetValue
    // that follows change nothing.
    if (!node().WorldMatrix().Invert(inverse))
        return value_;
    const Vec2 local = inverse.Apply({world.x, world.y});
    const float t = length_ > 0 ? local.x / length_ + 0.5f : 0;
    // The clamp lets a finger run past the track's end while the value holds at the bound. On a
    // length of 600, a local x of 150 gives t = 0.75.
    return minValue + std::clamp(t, 0.0f, 1.0f) * (maxValue - minValue);
}

bool Slider::IsUnder(Vec2 screen) const {
    auto hit = Physics2D::Raycast(Engine::Get().camera().ScreenToWorld(screen));
    // Only a hit on this very node counts, so a press that lands on another collider does not take
    // the handle.
    return hit && hit->node == &node();
}

void Slider::Update(float /*deltaTime*/) {
    // Being switched off in the middle of a drag, by the flag or by the collider, lets the handle
    // go.
    if (!interactable || !node().collider || !node().collider->enabled) {
        dragging_ = false;
        return;
    }
    const Input& input = Engine::Get().input();
    // A running drag is handled before new presses and without IsUnder, so the finger may leave
    // the touch area and still move the handle.
    if (dragging_ && fingerId_ >= 0) {
        // The finger that holds the handle; when it is gone without a last phase, let go.
        const Touch* held = nullptr;
        for (int i = 0; i < input.TouchCount(); ++i)
            if (input.GetTouch(i).fingerId == fingerId_)
                held = &input.GetTouch(i);
        if (!held) {
            dragging_ = false;
            return;
        }
        // A canceled touch leaves the value alone, while an ended one still sets it from its last
        // position.
        if (held->phase != TouchPhase::Canceled)
            SetValue(ValueAt(held->position));
        if (held->phase == TouchPhase::Ended || held->phase == TouchPhase::Canceled)
            dragging_ = false;
        return;
    }
    if (dragging_) {
        SetValue(ValueAt(input.MousePosition()));
        if (!input.GetMouseButton(0))
            dragging_ = false;
        return;
    }
    for (int i = 0; i < input.TouchCount(); ++i) {
        const Touch& t = input.GetTouch(i);
        if (t.phase == TouchPhase::Began && IsUnder(t.position)) {
            dragging_ = true;
            fingerId_ = t.fingerId;
            SetValue(ValueAt(t.position));
            return;
        }
    }
    if (input.TouchCount() == 0 && input.GetMouseButtonDown(0) && IsUnder(input.MousePosition())) {
        dragging_ = true;
        // Marks the mouse as the holder, which sends the next Update to the mouse branch instead
        // of the search for a finger.
        fingerId_ = -1;
        SetValue(ValueAt(input.MousePosition()));
    }
}

} // namespace tessmoor
