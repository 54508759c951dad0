#pragma once
// What the renderer remembers of the frames it drew, so that it draws only what changed.
//
// Every node of a frame's draw list gets a key of everything that sets its pixels: its
// draw data, world transform, tint and drawing order; the view (camera, band, output size)
// gets one too. A frame whose nodes and keys all equal those of the last picture, in the
// same order, is that picture again, and is not drawn at all.
//
// Much of a frame stands still while some of it moves: the board's tiles float, the gods
// play their idle animation, effects fly, but the cards, the HUD's frames, the badges and
// shadows stay where they are. The nodes that stood still over the last few frames are
// drawn once into a texture of the output's size, the base; each later frame copies the
// base in one opaque pass and draws only the other nodes on top, in their order. That
// gives the same picture as long as no node drawn on top comes before a node of the base
// in the drawing order and covers any of its pixels: a node that stands still behind one
// that moves over it is therefore drawn every frame too. The base holds the canvas and
// the bands as well, so its copy replaces the clear.
//
// Each frame the base is checked: every node in it still there, unchanged and in its
// order, and no node drawn on top before one of them overlapping it; otherwise it goes.
// A new base is made when the nodes that could be in one cover more than the base in use,
// at most once every few frames, and only when it covers enough pixels to be worth its
// copy. A node that broke a base (something came to move under it) is kept out of the
// next ones for a while, so that a stream of effects under a panel does not break base
// after base.
//
// What only drifts is held back: a frame whose nodes, looks and order are those of the
// picture on screen, and whose nodes have each moved less than half an output pixel (every
// corner of what they draw) and changed their tint by at most two levels of 255 since that
// picture was drawn, is not drawn either. The ambient motion of a waiting screen (tiles
// that float a few pixels over seconds, figures that breathe) is then drawn in steps of
// about half a pixel, a few times a second, instead of sixty sub-pixel frames a second;
// anything that moves faster than half a pixel a frame, and every change of sprite, text,
// order or view, is drawn in the frame it happens. A node that draws nothing (its alpha
// rounds to 0) changes nothing, wherever it stands.
//
// The renderer gives each node its bounds in pixels (what it may touch) before planning,
// and the corners of what it draws, which the drift is measured by.
#include "platform/Math.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessmoor {

class Node;

class FrameCache {
public:
    // The pixels a node may touch, as a rectangle of the output.
    struct Bounds {
        float left = 0, top = 0, right = 0, bottom = 0;
        bool Empty() const { return !(right > left && bottom > top); }
        bool Overlaps(const Bounds& o) const {
            return !Empty() && !o.Empty() && left < o.right && o.left < right && top < o.bottom && o.top < bottom;
        }
        double Area() const { return Empty() ? 0.0 : static_cast<double>(right - left) * (bottom - top); }
    };
    // A node of the frame with what the drawing needs of it, worked out once.
    struct Drawn {
        const Node* node = nullptr;
        Affine2 world;
        Color color;
        std::uint64_t key = 0;
        // Frames in a row the node has been as it is now (0: new or changed in this one).
        int stillFrames = 0;
        Bounds bounds;
        // Drawn from the base in this frame.
        bool fromBase = false;
        // The key of what it draws leaving out where it stands, its tint and the time of its
        // animation; the tint as drawn (RGBA, 8 bits each).
        std::uint64_t look = 0;
        std::uint32_t rgba = 0;
        // Its corners in pixels: Corners()[cornerBegin, cornerBegin + cornerCount).
        std::size_t cornerBegin = 0, cornerCount = 0;
        bool measured = false;
        // The time its animation is drawn at.
        float animationTime = 0;
    };

    // Frames a node must stand still before it goes into a base, the fewest frames between
    // two bases, and the least a base must cover (in screens of pixels) to be worth its copy.
    static constexpr int kSteadyFrames = 60;
    static constexpr int kFramesBetweenBases = 4;
    static constexpr double kLeastBaseScreens = 0.5;
    // Frames a node is kept out of new bases after something moved under it in one.
    static constexpr std::uint64_t kKeptOutFrames = 300;

    // How far a node may drift, in output pixels and in levels of a colour channel, before
    // the picture shows it.
    static constexpr float kDriftPixels = 0.5f;
    static constexpr int kDriftLevels = 2;
    // In a frame drawn anyway, nodes that drifted this far are drawn where they stand too.
    // Nothing is drawn early at the full rate: in a busy frame (effects in flight) every frame
    // is drawn anyway, and bringing along the figures that drifted a quarter pixel drew about
    // a fifth more pixels a frame for no step anyone sees.
    static constexpr float kDrawnAlongPixels = kDriftPixels;
    static constexpr int kDrawnAlongLevels = kDriftLevels;
    // The same on a calm screen (a window running few frames a second while nothing but
    // ambient motion goes on): there a step of half a pixel comes due about every frame, and
    // drawing the slow drift in whole pixels halves what is drawn for a change no one sees.
    // Nothing is drawn along there: the breathing figures bring a frame about every time
    // anyway, so drawing a node early only draws it more often.
    static constexpr float kCalmDriftPixels = 1.0f;
    static constexpr int kCalmDriftLevels = 4;
    static constexpr float kCalmDrawnAlongPixels = kCalmDriftPixels;
    static constexpr int kCalmDrawnAlongLevels = kCalmDriftLevels;

    // A calm screen (nothing but slow motion for a while) begins: whatever moved under the
    // nodes kept out of bases has settled, and they may go into the next base again. (Kept
    // out for a number of frames, they would stay out for long at a calm screen's rate.)
    void Settle() { keptOut_.clear(); }

    // Takes the frame's draw list (back to front) and the key of its view.
    void Begin(const std::vector<const Node*>& nodes, std::uint64_t viewKey);
    // The frame's nodes; the renderer fills in their bounds before Plan.
    std::vector<Drawn>& Nodes() { return current_; }
    const std::vector<Drawn>& Nodes() const { return current_; }

    // The frame is the last picture drawn again.
    bool SameAsDrawn() const;
    // The frame differs from the picture on screen only where its nodes stand, how they are
    // tinted and where their animations are.
    bool OnlyDriftedFromDrawn() const;
    // The frame has the nodes of the picture on screen in their order, in its view.
    bool SameNodesAsDrawn() const;
    // Node i is in the picture on screen with the key it was drawn with there (its corners
    // are those of the picture).
    bool AsDrawn(std::size_t i) const;
    // Node i draws what it drew in the picture on screen, perhaps elsewhere, tinted or posed
    // otherwise.
    bool SameLook(std::size_t i) const;
    // With node i's corners measured: it drifted too little to be drawn anew.
    bool WithinDrift(std::size_t i, float pixels = kDriftPixels, int levels = kDriftLevels) const;
    // With node i's corners measured: it draws what it drew then, its tint changed by at
    // most `levels`, and the box around all its corners moved less than `pixels` on each
    // side. Motion inside that box (a figure's blink) does not count: only the node's own.
    bool BoxWithin(std::size_t i, float pixels, int levels) const;
    // Node i, which drifted too little, is drawn as the picture shows it: where it stood,
    // tinted and posed as then. What stays as it was needs no drawing anew.
    void Hold(std::size_t i);
    // The corners the renderer measures, for every node in Nodes().
    std::vector<Vec2>& Corners() { return corners_; }
    // The frame has the view of the picture on screen, and the nodes both draw keep their
    // order: it can be drawn over that picture where it differs.
    bool OverPicture() const;
    // With every node measured: the bounds, old and new, of each node that differs from the
    // picture on screen, of each new one and of each the picture drew that is gone.
    void ChangedBounds(std::vector<Bounds>& out) const;
    // With the bounds known: which nodes the base in use draws this frame, and whether a
    // new base should be made. `outputPixels` is the output's area.
    void Plan(double outputPixels);
    bool ShouldMakeBase() const { return makeBase_; }
    // Marks the nodes a new base holds; then BaseMade once it is drawn (or DropBase).
    void ChooseBase();
    void BaseMade();
    // The base cannot be used (its texture is gone): the frame draws everything.
    void DropBase();
    // How many nodes the base draws in this frame (0: no usable base).
    std::size_t BaseLength() const { return baseUsable_ ? base_.size() : 0; }
    // Ends the frame; `drawn`: it is the picture on screen now (its corners measured).
    void End(bool drawn);

    // The key of a node's pixels, and of its look (`look`, if given); public for the tests
    // of what it covers.
    static std::uint64_t KeyOf(const Node& node, const Affine2& world, const Color& color,
                               std::uint64_t* look = nullptr);
    // A colour as drawn: each channel clamped and rounded to 8 bits, R in the low byte.
    static std::uint32_t Rgba(const Color& color);
    // The key of a view from the numbers that make it.
    static std::uint64_t KeyOfView(std::initializer_list<double> values);

private:
    // Node i draws what it drew in the picture on screen, is measured, has as many corners
    // as then, and its tint is within `levels` of the picture's in every channel.
    bool ComparableWithin(std::size_t i, int levels) const;
    // Marks which nodes could go into a base now and returns the pixels they cover.
    double MarkCandidates();

    std::vector<Drawn> current_;
    std::uint64_t viewKey_ = 0;
    // The last frame's keys, and how long each node had stood still.
    std::unordered_map<const Node*, std::pair<std::uint64_t, int>> lastByNode_;
    // The picture on screen: its nodes as they were drawn, their corners, and its view.
    struct Shown {
        const Node* node;
        std::uint64_t key, look;
        std::uint32_t rgba;
        std::size_t cornerBegin, cornerCount;
        Affine2 world;
        Color color;
        float animationTime;
        Bounds bounds;
    };
    std::vector<Shown> shown_;
    std::unordered_map<const Node*, std::size_t> shownIndex_;
    // For each node of the frame, its place in the picture on screen (kUnmatched: new), and
    // for each of the picture's, whether the frame still draws it.
    static constexpr std::size_t kUnmatched = static_cast<std::size_t>(-1);
    std::vector<std::size_t> match_;
    std::vector<char> shownMatched_;
    // The frame's view is the picture's and the nodes both draw keep their order.
    bool orderKept_ = false;
    std::vector<Vec2> shownCorners_;
    std::uint64_t shownViewKey_ = 0;
    std::vector<Vec2> corners_;
    bool drawnOnce_ = false;
    bool sameAsShown_ = false;
    bool onlyDrifted_ = false;
    bool sameNodes_ = false;
    // The nodes and view the base was made of, and whether it serves this frame.
    std::vector<std::pair<const Node*, std::uint64_t>> base_;
    std::uint64_t baseViewKey_ = 0;
    bool baseUsable_ = false;
    bool makeBase_ = false;
    std::vector<char> candidate_;
    int framesSinceBase_ = kFramesBetweenBases;
    std::vector<Bounds> direct_;
    // Nodes that broke a base, kept out of new ones until the frame given.
    std::unordered_map<const Node*, std::uint64_t> keptOut_;
    std::uint64_t frame_ = 0;
};

} // namespace tessmoor
