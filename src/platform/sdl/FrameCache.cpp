/*
 * Turns each node's pixel-relevant state into a 64-bit key and compares keys, not pixels, to
 * decide what a frame must draw. A frame runs Begin, then bounds written through Nodes, then Plan,
 * then ChooseBase and BaseMade when a base is to be made, and last End; a repeated frame goes from
 * Begin straight to End. Begin fills current_, which the other steps read and mark, and End copies
 * it into last_ and lastByNode_ for the next comparison. The node pointers kept between frames
 * serve as identities and are compared, not followed.
 */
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
    // Hashes the value's raw bytes, so a type with padding must not be added: its unused bytes
    // would change the key at random. 0.0 and -0.0 hash differently, which costs at most a
    // needless redraw.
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

// The world matrix and colour come in already combined with the parents', so a moved or faded
// parent changes its children's keys too. A new Drawable field that affects the picture must be
// added here, or changes to it will not be redrawn.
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
    // The resize keeps old entries, so the loop has to set each field of Drawn anew.
    current_.resize(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        Drawn& d = current_[i];
        d.node = nodes[i];
        d.world = nodes[i]->WorldMatrix();
        d.color = nodes[i]->WorldColor();
        d.key = KeyOf(*nodes[i], d.world, d.color);
        const auto it = lastByNode_.find(d.node);
        // A node new in this frame gets 0, the next unchanged frame gives 1, and any change of key
        // starts again at 0. With kSteadyFrames at 60 a node can enter a base in its 61st equal
        // frame.
        d.stillFrames = it != lastByNode_.end() && it->second.first == d.key ? it->second.second + 1 : 0;
        d.bounds = {};
        d.fromBase = false;
    }
    viewKey_ = viewKey;
    makeBase_ = false;
    baseUsable_ = false;
    // The sizes are compared first because std::equal reads as many entries of current_ as last_
    // has.
    sameAsLast_ = drawnOnce_ && viewKey == lastViewKey_ && last_.size() == current_.size() &&
                  std::equal(last_.begin(), last_.end(), current_.begin(), SameNode);
}

bool FrameCache::SameAsDrawn() const { return sameAsLast_; }

void FrameCache::Plan(double outputPixels) {
    for (Drawn& d : current_)
        d.fromBase = false;
    // The base in use serves if each of its nodes is there as it was, in its order, and no
    // node drawn on top of the base before it in the order overlaps it.
    double baseArea = 0;
    if (!base_.empty() && baseViewKey_ == viewKey_) {
        std::size_t next = 0;
        bool sound = true;
        direct_.clear();
        // Walks the frame and the base side by side. For a base of A, C and a frame of A, B, C, B
        // goes to direct_ and C must not overlap it. If A is gone, next stays at 0, no later node
        // matches, and the base fails the length check below.
        for (Drawn& d : current_) {
            if (next < base_.size() && SameNode(base_[next], d)) {
                if (std::any_of(direct_.begin(), direct_.end(),
                                [&d](const Bounds& b) { return b.Overlaps(d.bounds); })) {
                    // Something moves under it: it stays out of the next bases for a while.
                    sound = false;
                    keptOut_[d.node] = frame_ + kKeptOutFrames;
                }
                d.fromBase = true;
                baseArea += d.bounds.Area();
                ++next;
            } else {
                direct_.push_back(d.bounds);
            }
        }
        baseUsable_ = sound && next == base_.size();
    }
    if (!baseUsable_)
        DropBase();
    // The marks made here are what ChooseBase applies, so it belongs after a Plan that asked for a
    // base.
    if (framesSinceBase_ >= kFramesBetweenBases) {
        const double candidates = MarkCandidates();
        // On an output of 1,000,000 pixels a new base needs 500,000, and against a base in use
        // that covers 600,000 it needs more than 650,000, so small gains do not cause a rebuild.
        makeBase_ = candidates >= kLeastBaseScreens * outputPixels && candidates > baseArea + 0.05 * outputPixels;
    }
}

double FrameCache::MarkCandidates() {
    candidate_.assign(current_.size(), 0);
    direct_.clear();
    double area = 0;
    for (std::size_t i = 0; i < current_.size(); ++i) {
        const Drawn& d = current_[i];
        const auto out = keptOut_.find(d.node);
        // A node left out is drawn on top, so later nodes that overlap it must stay out as well;
        // direct_ collects those bounds in drawing order. A node kept out until frame 400 may come
        // back in frame 401.
        const bool in = d.stillFrames >= kSteadyFrames && (out == keptOut_.end() || out->second < frame_) &&
                        std::none_of(direct_.begin(), direct_.end(),
                                     [&d](const Bounds& b) { return b.Overlaps(d.bounds); });
        if (in) {
            candidate_[i] = 1;
            area += d.bounds.Area();
        } else {
            direct_.push_back(d.bounds);
        }
    }
    return area;
}

void FrameCache::ChooseBase() {
    for (std::size_t i = 0; i < current_.size(); ++i)
        current_[i].fromBase = i < candidate_.size() && candidate_[i] != 0;
}

void FrameCache::BaseMade() {
    base_.clear();
    // The fromBase marks stay set after this, so the rest of the frame skips the nodes the base
    // holds.
    for (const Drawn& d : current_)
        if (d.fromBase)
            base_.emplace_back(d.node, d.key);
    baseViewKey_ = viewKey_;
    baseUsable_ = true;
    makeBase_ = false;
    framesSinceBase_ = 0;
}

// With the marks cleared, all nodes count as drawn directly. framesSinceBase_ is left alone, so
// dropping a base does not put off the next one.
void FrameCache::DropBase() {
    base_.clear();
    baseUsable_ = false;
    for (Drawn& d : current_)
        d.fromBase = false;
}

// Needed after a skipped frame too, since the still-frame counts and the frame number advance
// here.
void FrameCache::End() {
    last_.resize(current_.size());
    // Rebuilt from nothing, so nodes that left the draw list lose their count.
    lastByNode_.clear();
    for (std::size_t i = 0; i < current_.size(); ++i) {
        last_[i] = {current_[i].node, current_[i].key};
        lastByNode_[current_[i].node] = {current_[i].key, current_[i].stillFrames};
    }
    lastViewKey_ = viewKey_;
    drawnOnce_ = true;
    if (framesSinceBase_ < kFramesBetweenBases)
        ++framesSinceBase_;
    ++frame_;
    // Expired entries are swept once every 300 frames, which keeps the map from growing with nodes
    // that no longer exist.
    if (frame_ % kKeptOutFrames == 0)
        std::erase_if(keptOut_, [this](const auto& item) { return item.second < frame_; });
}

} // namespace tessmoor
