#pragma once
// A horizontal slider: a track with a filled part and a handle. A touch (or the mouse) that
// goes down on the track or the handle takes the handle, which then follows it along the
// track until it comes up; a touch that only taps the track jumps the handle there. It reads
// the same input as Button, so a bot drags it exactly as a player does.
//
// The value runs from `minValue` to `maxValue`; with `wholeNumbers` it snaps to whole
// numbers (the language slider picks an index). `onValueChanged` hears every change made by
// the player or by SetValue, never the same value twice in a row.
#include "platform/Component.h"
#include "platform/Math.h"

#include <functional>
#include <string>

namespace tessmoor {

class Node;

class Slider : public Component {
public:
    static constexpr float kTrackHeight = 28;
    static constexpr float kHandleDiameter = 84;

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    std::function<void(float)> onValueChanged;

    // Makes the track, fill and handle under `parent`, `length` units long, centred at
    // `position`, drawn from `layer` on. The node carries the touch area.
    static Slider& Build(Node& parent, const std::string& name, Vec3 position, float length, int layer);

    float Value() const { return value_; }
    // Clamps (and snaps) the value, moves the handle and tells the listener when it changed.
    void SetValue(float value);
    // The same without telling the listener: a menu showing the stored value.
    void SetValueWithoutNotify(float value);
    // Draws the parts from `layer` on.
    void MoveToLayer(int layer);

    bool IsDragging() const { return dragging_; }
    float Length() const { return length_; }

    Node* track = nullptr;
    Node* fill = nullptr;
    Node* handle = nullptr;

    void Update(float deltaTime) override;

private:
    // The value under a screen point, from its place along the track.
    float ValueAt(Vec2 screen) const;
    bool IsUnder(Vec2 screen) const;
    float Clean(float value) const;
    void ShowValue();
    float value_ = 0;
    float length_ = 600;
    bool dragging_ = false;
    // The finger that holds the handle; -1 while the mouse holds it.
    int fingerId_ = -1;
};

} // namespace tessmoor
