#pragma once
// What the renderer remembers of the frames it drew, so that it draws only what changed.
//
// Every node of a frame's draw list gets a key of everything that sets its pixels: its
// draw data, world transform, tint and place in the list; the view (camera, band, output
// size) gets one too. A frame whose keys all equal those of the last picture is that
// picture again, and is not drawn at all.
//
// Below what moves, the back of the draw list often stands still for many frames (the
// board's tiles and icons, the cards, the HUD's frames under the animated gods and the
// effects). The run of nodes at the back that stood still over the last few frames is
// drawn once into a texture of the output's size, the base; each later frame copies the
// base in one opaque pass and draws only the nodes in front of it. The base holds the
// band and the canvas, so the copy replaces the clear too. It is made again when one of
// its nodes changes or leaves, when the view changes, or when a longer run has stood
// still; at most once every few frames, so that a node that changes now and then near the
// back does not make one every frame.
//
// The picture stays the same: the base is drawn with the same calls into a target of the
// same 8-bit channels, its colours are blended without reading the target's alpha, and it
// is copied pixel for pixel without blending.
#include "platform/Math.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tessmoor {

class Node;

class FrameCache {
public:
    // A node of the frame with what the drawing needs of it, worked out once.
    struct Drawn {
        const Node* node = nullptr;
        Affine2 world;
        Color color;
        std::uint64_t key = 0;
    };

    // Frames a run must stand still before a base is made of it, and the fewest frames
    // between two bases.
    static constexpr int kSteadyFrames = 3;
    static constexpr int kFramesBetweenBases = 4;

    // Takes the frame's draw list (back to front) and the key of its view.
    void Begin(const std::vector<const Node*>& nodes, std::uint64_t viewKey);
    const std::vector<Drawn>& Nodes() const { return current_; }

    // The frame is the last picture drawn again.
    bool SameAsDrawn() const;
    // How many nodes at the back to draw into a new base now; 0 for no new base.
    std::size_t BaseToMake() const;
    // The base now holds the first `count` nodes of this frame.
    void BaseMade(std::size_t count);
    // How many nodes at the back the base draws in this frame (0: no usable base).
    std::size_t BaseLength() const { return baseUsable_; }
    // The base cannot be used (its texture is gone): the next frame draws everything.
    void DropBase();
    // Ends the frame: it was drawn (or was the last picture again).
    void End();

    // The key of a node's pixels; public for the tests of what it covers.
    static std::uint64_t KeyOf(const Node& node, const Affine2& world, const Color& color);
    // The key of a view from the numbers that make it.
    static std::uint64_t KeyOfView(std::initializer_list<double> values);

private:
    std::vector<Drawn> current_;
    std::uint64_t viewKey_ = 0;
    // The last frame's nodes and keys, and whether anything was drawn yet.
    std::vector<std::pair<const Node*, std::uint64_t>> last_;
    std::uint64_t lastViewKey_ = 0;
    bool drawnOnce_ = false;
    // How many nodes at the back of this frame are as they were in the last one.
    std::size_t still_ = 0;
    // How many nodes at the back stood still over each of the last frames (newest last).
    std::size_t steadyHistory_[kSteadyFrames] = {};
    int historyFilled_ = 0;
    std::size_t steady_ = 0;
    // The nodes and view the base was made of, and how much of it this frame can use.
    std::vector<std::pair<const Node*, std::uint64_t>> base_;
    std::uint64_t baseViewKey_ = 0;
    std::size_t baseUsable_ = 0;
    int framesSinceBase_ = kFramesBetweenBases;
};

} // namespace tessmoor
