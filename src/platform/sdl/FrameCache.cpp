/*
 * Compares the frame about to be drawn with the picture on screen, and picks still nodes that can
 * be kept together in a reusable base. `Begin` hashes each node into a key and matches it to the
 * shown picture; bounds and corners must be filled in before `ChangedBounds`, `Plan` or the drift
 * tests read them. `Hold` may then put a node back to its shown state. `Plan` decides whether the
 * old base still serves and whether a new one pays; for a new one, `ChooseBase` marks its nodes
 * and `BaseMade` records them. `End` closes the frame and makes it the next one's reference if it
 * was drawn.
 */
#include "platform/sdl/FrameCache.h"

#include "platform/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
    // Hashes the raw bytes, so 0.0 and -0.0 give different keys; that costs a redraw at most.
    // Strings have to be passed as a `string_view` to reach the overload below, since a
    // `std::string` fails the assertion here.
    template <class T> void Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        Bytes(bytes, sizeof(T));
    }
    // With its length, so that two texts in a row cannot run into each other.
    void Add(std::string_view text) {
        // Without the length, "ab" then "c" would hash like "a" then "bc".
        Add(text.size());
        Bytes(text.data(), text.size());
    }
    std::uint64_t Value() const { return value_; }

private:
    std::uint64_t value_ = 14695981039346656037ull;
};

// The address alone is not enough: the key must agree too, so a node that changed no longer counts
// as the one kept.
bool SameNode(const std::pair<const Node*, std::uint64_t>& kept, const FrameCache::Drawn& now) {
    return kept.first == now.node && kept.second == now.key;
}

} // namespace

// One pass gives two hashes. `look` is taken halfway, over what stays the same while a node
// drifts; the key goes on with place, colour and animation time. A node that just moves keeps its
// look and gets a new key.
std::uint64_t FrameCache::KeyOf(const Node& node, const Affine2& world, const Color& color, std::uint64_t* look) {
    const Drawable& d = node.drawable;
    KeyHash h;
    h.Add(node.sortingOrder);
    h.Add(d.kind);
    for (float f : {d.size.x, d.size.y, d.fontSize, d.fillAmount})
        h.Add(f);
    h.Add(d.align);
    h.Add(d.wrap);
    h.Add(d.shrinkToFit);
    h.Add(d.fillAmountUsed);
    h.Add(std::string_view(d.sprite));
    h.Add(std::string_view(d.text));
    h.Add(std::string_view(d.animation));
    if (look)
        *look = h.Value();
    for (float f :
         {world.a, world.b, world.tx, world.c, world.d, world.ty, color.r, color.g, color.b, color.a, d.animationTime})
        h.Add(f);
    return h.Value();
}

// Red is the lowest byte and alpha the highest, which `Begin` uses to find invisible nodes. The
// clamp keeps a channel above 1 from spilling into its neighbour; 0.5 becomes 128.
std::uint32_t FrameCache::Rgba(const Color& color) {
    const auto byte = [](float channel) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255));
    };
    return byte(color.r) | byte(color.g) << 8 | byte(color.b) << 16 | byte(color.a) << 24;
}

// The order of the values counts, so a view must list them the same way each frame.
std::uint64_t FrameCache::KeyOfView(std::initializer_list<double> values) {
    KeyHash h;
    for (double v : values)
        h.Add(v);
    return h.Value();
}

void FrameCache::Begin(const std::vector<const Node*>& nodes, std::uint64_t viewKey) {
    // What a node that draws nothing is keyed by, wherever it stands and whatever it holds.
    constexpr std::uint64_t kNothingDrawn = 0x9e3779b97f4a7c15ull;
    // Entries are reused from the last frame, so the loop has to set their fields afresh.
    current_.resize(nodes.size());
    corners_.clear();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        Drawn& d = current_[i];
        d.node = nodes[i];
        d.world = nodes[i]->WorldMatrix();
        d.color = nodes[i]->WorldColor();
        d.rgba = Rgba(d.color);
        // An alpha that rounds to 0 counts as invisible. With one fixed key, such a node can move
        // or change its text without causing a redraw.
        if ((d.rgba >> 24) == 0)
            d.key = d.look = kNothingDrawn;
        else
            d.key = KeyOf(*nodes[i], d.world, d.color, &d.look);
        const auto it = lastByNode_.find(d.node);
        // Counts the frames in a row with the same key, against the previous frame whether or not
        // it was drawn; the matching below compares with the picture on screen instead.
        d.stillFrames = it != lastByNode_.end() && it->second.first == d.key ? it->second.second + 1 : 0;
        d.bounds = {};
        d.fromBase = false;
        d.cornerBegin = d.cornerCount = 0;
        d.measured = false;
        d.animationTime = nodes[i]->drawable.animationTime;
    }
    viewKey_ = viewKey;
    makeBase_ = false;
    baseUsable_ = false;
    // Each node is matched to itself in the picture on screen, so that a node that comes or
    // goes (an effect spawned or retired) changes only the pixels it covers.
    match_.assign(current_.size(), kUnmatched);
    shownMatched_.assign(shown_.size(), 0);
    // After a change of view nothing is matched, so all the comparisons below answer no.
    const bool sameView = drawnOnce_ && viewKey == shownViewKey_;
    orderKept_ = sameView;
    std::size_t lastMatch = 0;
    bool anyMatch = false;
    for (std::size_t i = 0; i < current_.size() && sameView; ++i) {
        const auto it = shownIndex_.find(current_[i].node);
        if (it == shownIndex_.end())
            continue;
        match_[i] = it->second;
        shownMatched_[it->second] = 1;
        // The nodes both frames draw are drawn in the same order.
        if (anyMatch && it->second <= lastMatch)
            orderKept_ = false;
        lastMatch = it->second;
        anyMatch = true;
    }
    // Stricter than `orderKept_`: no node may have come or gone, and each stands at the same place
    // in the list.
    sameNodes_ = sameView && shown_.size() == current_.size();
    for (std::size_t i = 0; i < current_.size() && sameNodes_; ++i)
        sameNodes_ = match_[i] == i;
    onlyDrifted_ = sameNodes_;
    sameAsShown_ = sameNodes_;
    for (std::size_t i = 0; i < current_.size() && sameNodes_; ++i) {
        onlyDrifted_ = onlyDrifted_ && shown_[i].look == current_[i].look;
        sameAsShown_ = sameAsShown_ && shown_[i].key == current_[i].key;
    }
}

// Settled in `Begin`; a later `Hold` does not change this answer.
bool FrameCache::SameAsDrawn() const { return sameAsShown_; }

// True when all nodes kept their look, so that place, colour and animation time are all that may
// differ.
bool FrameCache::OnlyDriftedFromDrawn() const { return onlyDrifted_; }

bool FrameCache::SameNodesAsDrawn() const { return sameNodes_; }

// Reads the key as it is now, so a node put back by `Hold` counts as drawn.
bool FrameCache::AsDrawn(std::size_t i) const {
    return i < match_.size() && match_[i] != kUnmatched && shown_[match_[i]].key == current_[i].key;
}

bool FrameCache::SameLook(std::size_t i) const {
    return i < match_.size() && match_[i] != kUnmatched && shown_[match_[i]].look == current_[i].look;
}

// What both drift tests need first: the same look, corners measured this frame and as many as in
// the picture, and colours close together. Each channel may differ by `levels` at most: with 3, a
// red of 200 against 203 passes and 204 fails.
bool FrameCache::ComparableWithin(std::size_t i, int levels) const {
    if (!SameLook(i) || !current_[i].measured || current_[i].cornerCount != shown_[match_[i]].cornerCount)
        return false;
    const std::uint32_t now = current_[i].rgba, then = shown_[match_[i]].rgba;
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((now >> shift) & 255), b = static_cast<int>((then >> shift) & 255);
        if (std::abs(a - b) > levels)
            return false;
    }
    return true;
}

// Compares corner by corner, so a turn counts as movement even if the outline stays in place.
bool FrameCache::WithinDrift(std::size_t i, float pixels, int levels) const {
    if (!ComparableWithin(i, levels))
        return false;
    const Drawn& now = current_[i];
    const Shown& then = shown_[match_[i]];
    for (std::size_t k = 0; k < now.cornerCount; ++k) {
        const Vec2 a = corners_[now.cornerBegin + k], b = shownCorners_[then.cornerBegin + k];
        // Written as a negated "less than" so that a coordinate that is not a number fails the
        // test.
        if (!(std::fabs(a.x - b.x) < pixels && std::fabs(a.y - b.y) < pixels))
            return false;
    }
    return true;
}

// Looser than `WithinDrift`: just the edges of the surrounding box are compared. A square turned
// by 90 degrees has the same box but its corners have changed places, so it passes here and fails
// there.
bool FrameCache::BoxWithin(std::size_t i, float pixels, int levels) const {
    if (!ComparableWithin(i, levels))
        return false;
    const Drawn& now = current_[i];
    const Shown& then = shown_[match_[i]];
    // The box starts from the first corner, so a node without corners has to leave before it.
    if (now.cornerCount == 0)
        return true;
    const auto box = [](const Vec2* corners, std::size_t count) {
        Bounds b{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
        for (std::size_t k = 1; k < count; ++k) {
            b.left = std::min(b.left, corners[k].x);
            b.top = std::min(b.top, corners[k].y);
            b.right = std::max(b.right, corners[k].x);
            b.bottom = std::max(b.bottom, corners[k].y);
        }
        return b;
    };
    const Bounds a = box(&corners_[now.cornerBegin], now.cornerCount);
    const Bounds b = box(&shownCorners_[then.cornerBegin], then.cornerCount);
    return std::fabs(a.left - b.left) < pixels && std::fabs(a.top - b.top) < pixels &&
           std::fabs(a.right - b.right) < pixels && std::fabs(a.bottom - b.bottom) < pixels;
}

void FrameCache::Hold(std::size_t i) {
    if (!SameLook(i))
        return;
    Drawn& d = current_[i];
    const Shown& then = shown_[match_[i]];
    d.world = then.world;
    d.color = then.color;
    d.rgba = then.rgba;
    d.key = then.key;
    d.animationTime = then.animationTime;
    d.bounds = then.bounds;
    // The shown corners are added at the end of `corners_`; corners measured earlier for this node
    // stay there unused until the next `Begin`.
    d.cornerBegin = corners_.size();
    d.cornerCount = then.cornerCount;
    corners_.insert(corners_.end(), shownCorners_.begin() + static_cast<std::ptrdiff_t>(then.cornerBegin),
                    shownCorners_.begin() + static_cast<std::ptrdiff_t>(then.cornerBegin + then.cornerCount));
    d.measured = true;
    // The key has changed back, so stillness is counted again: a held node counts as still and can
    // enter a base.
    const auto it = lastByNode_.find(d.node);
    d.stillFrames = it != lastByNode_.end() && it->second.first == d.key ? it->second.second + 1 : 0;
}

bool FrameCache::OverPicture() const { return orderKept_; }

// An empty result may also mean that the order changed and no list of areas would do, so
// `OverPicture` must be asked as well.
void FrameCache::ChangedBounds(std::vector<Bounds>& out) const {
    out.clear();
    if (!OverPicture())
        return;
    const auto add = [&out](const Bounds& b) {
        if (!b.Empty())
            out.push_back(b);
    };
    for (std::size_t i = 0; i < current_.size(); ++i) {
        if (AsDrawn(i))
            continue;
        // Both places are needed: the new one to draw the node, the old one to repaint what it
        // uncovers.
        add(current_[i].bounds);
        if (match_[i] != kUnmatched)
            add(shown_[match_[i]].bounds);
    }
    // What the picture drew and this frame does not.
    for (std::size_t j = 0; j < shown_.size(); ++j)
        if (!shownMatched_[j])
            add(shown_[j].bounds);
}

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
        for (Drawn& d : current_) {
            // `next` waits at the first base node that is missing or changed. The ones after it
            // then fail to match, and the base is dropped.
            if (next < base_.size() && SameNode(base_[next], d)) {
                // The base lies under all nodes drawn directly, so a node that belongs below this
                // one would wrongly come out on top of it. The loop goes on after a hit to find
                // the other nodes to keep out.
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
    // Also clears the `fromBase` marks set in the walk above, so that all nodes are drawn
    // directly.
    if (!baseUsable_)
        DropBase();
    if (framesSinceBase_ >= kFramesBetweenBases) {
        const double candidates = MarkCandidates();
        // A new base must cover enough of the output and beat the old one by 5% of it: for
        // 1,000,000 pixels and an old base of 400,000, more than 450,000. Areas are summed by
        // node, so overlapping nodes count more than once.
        makeBase_ = candidates >= kLeastBaseScreens * outputPixels && candidates > baseArea + 0.05 * outputPixels;
    }
}

// A node qualifies if it has been still long enough, is not being kept out and overlaps no refused
// node before it. A refused node joins `direct_` and so also rules out later ones that lie over
// it.
double FrameCache::MarkCandidates() {
    candidate_.assign(current_.size(), 0);
    direct_.clear();
    double area = 0;
    for (std::size_t i = 0; i < current_.size(); ++i) {
        const Drawn& d = current_[i];
        const auto out = keptOut_.find(d.node);
        const bool in =
            d.stillFrames >= kSteadyFrames && (out == keptOut_.end() || out->second < frame_) &&
            std::none_of(direct_.begin(), direct_.end(), [&d](const Bounds& b) { return b.Overlaps(d.bounds); });
        if (in) {
            candidate_[i] = 1;
            area += d.bounds.Area();
        } else {
            direct_.push_back(d.bounds);
        }
    }
    return area;
}

// Replaces the marks of the old base with the candidates from the last `MarkCandidates`.
void FrameCache::ChooseBase() {
    for (std::size_t i = 0; i < current_.size(); ++i)
        current_[i].fromBase = i < candidate_.size() && candidate_[i] != 0;
}

// Call it while the `fromBase` marks of `ChooseBase` still stand. The nodes are stored in drawing
// order, which the walk in `Plan` depends on.
void FrameCache::BaseMade() {
    base_.clear();
    for (const Drawn& d : current_)
        if (d.fromBase)
            base_.emplace_back(d.node, d.key);
    baseViewKey_ = viewKey_;
    baseUsable_ = true;
    makeBase_ = false;
    framesSinceBase_ = 0;
}

void FrameCache::DropBase() {
    base_.clear();
    baseUsable_ = false;
    for (Drawn& d : current_)
        d.fromBase = false;
}

// With `drawn` false the picture on screen stays the reference, while the count of still frames
// goes on. Stored node pointers serve as keys and are not followed here, so a node may be gone by
// the next frame.
void FrameCache::End(bool drawn) {
    lastByNode_.clear();
    for (const Drawn& d : current_)
        lastByNode_[d.node] = {d.key, d.stillFrames};
    if (drawn) {
        shown_.resize(current_.size());
        for (std::size_t i = 0; i < current_.size(); ++i) {
            const Drawn& d = current_[i];
            shown_[i] = {d.node,  d.key,   d.look,          d.rgba,  d.cornerBegin, d.measured ? d.cornerCount : 0,
                         d.world, d.color, d.animationTime, d.bounds};
        }
        // The swap keeps the `cornerBegin` positions just stored valid, and leaves the old memory
        // for `Begin` to clear and reuse.
        shownCorners_.swap(corners_);
        shownIndex_.clear();
        for (std::size_t i = 0; i < shown_.size(); ++i)
            shownIndex_.emplace(shown_[i].node, i);
        shownViewKey_ = viewKey_;
        drawnOnce_ = true;
    }
    // Stops counting at the limit, which is all that `Plan` asks for.
    if (framesSinceBase_ < kFramesBetweenBases)
        ++framesSinceBase_;
    ++frame_;
    // Clears out expired entries now and then, so that nodes long gone do not pile up in the map.
    if (frame_ % kKeptOutFrames == 0)
        std::erase_if(keptOut_, [this](const auto& item) { return item.second < frame_; });
}

} // namespace tessmoor
