#pragma once
// Fits a menu panel to a landscape window. Such a window shows the canvas' whole height in
// few pixels and has width to spare, so a panel drawn at its portrait size would have texts
// too small to read: there the panel is drawn larger, as large as the window's height (and
// width) leave room for, and a panel with a landscape arrangement of its own takes it first
// (a tall panel spreads its parts side by side). In a portrait window the panel keeps its
// portrait places and size. It follows every resize.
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

    void OnStart() override { Fit(); }
    void Update(float) override { Fit(); }
    void Fit();

    Node* frame = nullptr;

private:
    struct Placement {
        Node* node;
        Vec3 position;
    };
    bool landscape_ = false;
    bool fitted_ = false;
    Vec2 portraitFrameSize_;
    std::vector<Placement> portrait_;
    std::optional<Arrangement> landscapeArrangement_;
};

} // namespace tessmoor
