/*
 * Scales a panel to the visible world and, where a landscape arrangement is set, moves and resizes
 * its parts when the screen changes shape. Fit does the work in order: arrange the parts, scale by
 * the resulting frame size, then hold the panel's position for some fits after a change of screen
 * size.
 */
#include "ui/PanelFit.h"

#include "platform/Device.h"
#include "platform/Node.h"
#include "ui/ScreenShape.h"

#include <algorithm>
#include <cmath>

namespace tessmoor {

PanelFit& PanelFit::Attach(Node& panel, Node& frame) {
    PanelFit& fit = panel.AddComponent<PanelFit>();
    fit.frame = &frame;
    return fit;
}

void PanelFit::SetLandscape(Arrangement arrangement) {
    landscapeArrangement_ = std::move(arrangement);
    // Taken again at the next fit, with the portrait places noted first.
    fitted_ = false;
}

// Answers with the arranged place, not with where the part stands now. Before the first fit, or
// for a part that is not in the arrangement, it gives back otherwise.
Vec3 PanelFit::PlaceOf(const Node& part, Vec3 otherwise) const {
    if (!landscapeArrangement_ || !fitted_)
        return otherwise;
    if (landscape_) {
        for (const Move& move : landscapeArrangement_->moves)
            if (move.node == &part)
                return move.position;
    } else {
        for (const Placement& placement : portrait_)
            if (placement.node == &part)
                return placement.position;
    }
    return otherwise;
}

// The smallest of three limits wins, so the frame fits both ways and never grows past
// kLargestScale. Portrait screens and frames without a size keep scale 1.
float PanelFit::ScaleFor(Vec2 frameSize, float worldWidth, float worldHeight, bool landscape) {
    if (!landscape || frameSize.x <= 0 || frameSize.y <= 0)
        return 1;
    return std::min({kLargestScale, (worldHeight - 2 * kMargin) / frameSize.y, (worldWidth - 2 * kMargin) / frameSize.x});
}

namespace {
// A part drawn at another size; a control's touch area is its drawn size and follows it.
void Resize(Node& node, Vec2 size) {
    // Compared before the drawn size changes; a touch area of a different size is left as it is.
    if (node.collider && node.collider->size.x == node.drawable.size.x && node.collider->size.y == node.drawable.size.y)
        node.collider->size = size;
    node.drawable.size = size;
}
} // namespace

void PanelFit::Fit() {
    if (!frame)
        return;
    const Device::Screen screen = Device::CurrentScreen();
    const bool landscape = ClassifyScreen(screen.width, screen.height) == ScreenShape::Landscape;
    if (landscapeArrangement_ && (!fitted_ || landscape != landscape_)) {
        // Noted once, while the parts still have their portrait places; noting them again after a
        // landscape fit would store the landscape places as portrait ones.
        if (portrait_.empty()) {
            portraitFrameSize_ = frame->drawable.size;
            for (const Move& move : landscapeArrangement_->moves)
                portrait_.push_back({move.node, move.node->localPosition, move.node->drawable.size});
        }
        if (landscape) {
            frame->drawable.size = landscapeArrangement_->frameSize;
            for (const Move& move : landscapeArrangement_->moves) {
                move.node->localPosition = move.position;
                // A move without a width changes only the position.
                if (move.size.x > 0)
                    Resize(*move.node, move.size);
            }
        } else {
            frame->drawable.size = portraitFrameSize_;
            for (const Placement& placement : portrait_) {
                placement.node->localPosition = placement.position;
                Resize(*placement.node, placement.size);
            }
        }
    }
    landscape_ = landscape;
    fitted_ = true;
    const VisibleWorld world = CurrentVisibleWorld();
    const float scale = ScaleFor(frame->drawable.size, world.width, world.height, landscape);
    // The panel may hang under a scaled node (the result screen moves under the board).
    float parentScale = 1;
    if (const Node* parent = node().Parent()) {
        const Affine2 m = parent->WorldMatrix();
        parentScale = std::sqrt(m.b * m.b + m.d * m.d);
    }
    // Divides the parent's scale out: to appear at 1.2 under a parent of 0.8, the panel needs 1.5.
    // A parent scale of zero is not divided by.
    const float local = parentScale > 0 ? scale / parentScale : scale;
    node().localScale = {local, local, 1};

    if (screen.width != screenWidth_ || screen.height != screenHeight_) {
        // A negative width means no screen was noted yet, so the first fit starts no hold.
        if (screenWidth_ >= 0)
            holdFrames_ = kHoldFrames;
        screenWidth_ = screen.width;
        screenHeight_ = screen.height;
    }
    if (holdFrames_ > 0) {
        --holdFrames_;
        // While the hold lasts, the panel is put back at the last position noted before it; only
        // its depth stays current.
        node().SetWorldPosition({held_.x, held_.y, node().WorldPosition().z});
    } else {
        held_ = node().WorldPosition();
    }
}

} // namespace tessmoor
