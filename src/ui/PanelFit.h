#pragma once
// Fits a menu panel to a landscape window. Such a window shows the canvas' whole height in
// few pixels and has width to spare, so a panel drawn at its portrait size would have texts
// too small to read: there the panel is drawn larger, as large as the window's height (and
// width) leave room for, and a panel with a landscape arrangement of its own takes it first
// (a tall panel spreads its parts side by side). In a portrait window the panel keeps its
// portrait places and size. It follows every resize, and keeps the panel where it stood on
// the screen while the layout behind it moves its parent (the result screen hangs under the
// board, which a resize moves and scales).
#include "platform/Component.h"
#include "platform/Math.h"

#include <functional>
#include <optional>
#include <vector>

namespace tessmoor {

class Node;

class PanelFit : public Component {
public:
    // How far from the window's edges a fitted panel stays, and the most it is enlarged.
    static constexpr float kMargin = 40;
    static constexpr float kLargestScale = 1.7f;

    // One part of the panel and the place it takes in the landscape arrangement.
    struct Move {
        Node* node = nullptr;
        Vec3 position;
        // Above 0: the part's drawn size there (a text's box).
        Vec2 size{};
    };
    struct Arrangement {
        // The card's size in the arrangement; the parts' places are relative to its middle.
        Vec2 frameSize;
        std::vector<Move> moves;
    };

    // Fits the panel by the size of its card `frame` (a child of the panel).
    static PanelFit& Attach(Node& panel, Node& frame);

    // Gives the panel a landscape arrangement, taken whenever the window is landscape.
    void SetLandscape(Arrangement arrangement);

    // The scale the panel is drawn at for a card of that size in the visible world.
    static float ScaleFor(Vec2 frameSize, float worldWidth, float worldHeight, bool landscape);

    // Where the arrangement now in force puts a part of the panel; `otherwise` for a part it
    // does not move. An animation that ends where a part belongs asks this at its end, so that
    // a window turned meanwhile does not leave the part at the other arrangement's place.
    Vec3 PlaceOf(const Node& part, Vec3 otherwise) const;

    void OnStart() override { Fit(); }
    void Update(float) override { Fit(); }
    void Fit();

    Node* frame = nullptr;

private:
    struct Placement {
        Node* node;
        Vec3 position;
        Vec2 size;
    };
    // Frames after a resize in which the panel is held at its place on the screen.
    static constexpr int kHoldFrames = 10;
    int holdFrames_ = 0;
    int screenWidth_ = -1, screenHeight_ = -1;
    Vec3 held_;
    bool landscape_ = false;
    bool fitted_ = false;
    Vec2 portraitFrameSize_;
    std::vector<Placement> portrait_;
    std::optional<Arrangement> landscapeArrangement_;
};

} // namespace tessmoor
