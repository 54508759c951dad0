#include "platform/sdl/FrameCache.h"

#include "platform/Node.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace tessmoor {
namespace {

// FNV-1a over the bytes of what sets a node's pixels.
class KeyHash {
public:
    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            value_ ^= p[i];
            value_ *= 1099511628211ull;
        }
    }
    template <class T> void Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        Bytes(bytes, sizeof(T));
    }
    // With its length, so that two texts in a row cannot run into each other.
    void Add(std::string_view text) {
        Add(text.size());
        Bytes(text.data(), text.size());
    }
    std::uint64_t Value() const { return value_; }

private:
    std::uint64_t value_ = 14695981039346656037ull;
};

bool SameNode(const std::pair<const Node*, std::uint64_t>& kept, const FrameCache::Drawn& now) {
    return kept.first == now.node && kept.second == now.key;
}

} // namespace

std::uint64_t FrameCache::KeyOf(const Node& node, const Affine2& world, const Color& color) {
    const Drawable& d = node.drawable;
    KeyHash h;
    h.Add(node.sortingOrder);
    h.Add(d.kind);
    for (float f : {world.a, world.b, world.tx, world.c, world.d, world.ty, color.r, color.g, color.b, color.a,
                    d.size.x, d.size.y, d.fontSize, d.animationTime, d.fillAmount})
        h.Add(f);
    h.Add(d.align);
    h.Add(d.wrap);
    h.Add(d.shrinkToFit);
    h.Add(d.fillAmountUsed);
    h.Add(std::string_view(d.sprite));
    h.Add(std::string_view(d.text));
    h.Add(std::string_view(d.animation));
    return h.Value();
}

std::uint64_t FrameCache::KeyOfView(std::initializer_list<double> values) {
    KeyHash h;
    for (double v : values)
        h.Add(v);
    return h.Value();
}

void FrameCache::Begin(const std::vector<const Node*>& nodes, std::uint64_t viewKey) {
    current_.resize(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        Drawn& d = current_[i];
        d.node = nodes[i];
        d.world = nodes[i]->WorldMatrix();
        d.color = nodes[i]->WorldColor();
        d.key = KeyOf(*nodes[i], d.world, d.color);
    }
    viewKey_ = viewKey;

    // The run at the back that is as it was in the last frame.
    still_ = 0;
    if (drawnOnce_ && viewKey == lastViewKey_) {
        const std::size_t n = std::min(last_.size(), current_.size());
        while (still_ < n && SameNode(last_[still_], current_[still_]))
            ++still_;
    }
    std::rotate(std::begin(steadyHistory_), std::begin(steadyHistory_) + 1, std::end(steadyHistory_));
    steadyHistory_[kSteadyFrames - 1] = still_;
    historyFilled_ = std::min(historyFilled_ + 1, kSteadyFrames);
    steady_ =
        historyFilled_ < kSteadyFrames ? 0 : *std::min_element(std::begin(steadyHistory_), std::end(steadyHistory_));

    // The base serves only while every node in it is still there, unchanged, in its place.
    baseUsable_ = 0;
    if (!base_.empty() && baseViewKey_ == viewKey && base_.size() <= current_.size() &&
        std::equal(base_.begin(), base_.end(), current_.begin(), SameNode))
        baseUsable_ = base_.size();
    else
        base_.clear();
}

bool FrameCache::SameAsDrawn() const {
    return drawnOnce_ && viewKey_ == lastViewKey_ && last_.size() == current_.size() && still_ == current_.size();
}

std::size_t FrameCache::BaseToMake() const {
    if (framesSinceBase_ < kFramesBetweenBases || steady_ <= baseUsable_)
        return 0;
    return steady_;
}

void FrameCache::BaseMade(std::size_t count) {
    base_.clear();
    for (std::size_t i = 0; i < count && i < current_.size(); ++i)
        base_.emplace_back(current_[i].node, current_[i].key);
    baseViewKey_ = viewKey_;
    baseUsable_ = base_.size();
    framesSinceBase_ = 0;
}

void FrameCache::DropBase() {
    base_.clear();
    baseUsable_ = 0;
}

void FrameCache::End() {
    last_.resize(current_.size());
    for (std::size_t i = 0; i < current_.size(); ++i)
        last_[i] = {current_[i].node, current_[i].key};
    lastViewKey_ = viewKey_;
    drawnOnce_ = true;
    if (framesSinceBase_ < kFramesBetweenBases)
        ++framesSinceBase_;
}

} // namespace tessmoor
