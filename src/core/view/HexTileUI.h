#pragma once

// The look of one hex tile, made of child nodes of the tile's node:
//
//   hexTileShadow      the god's shadow (gods only)
//   boardHex           the hexagon, sprite "boardTile0" .. "boardTile2" (board tiles only)
//   boardHexHighlight  the hexagon's highlight, shown by fading its alpha
//   godFigure          the god's animated figure (currentGodAnimation), gods only
//   hexTileValueBg     the badge behind the god's value
//   kingdomIconSlots   one icon group per number of kingdom types: group k - 1 has k icons
//   hexTileIcon        the god's kingdom icon (gods only)
//   valueText          the god's value (gods only)
//   priceBadge         the tile's price for the god being carried, with priceText on it
//
// The touch collider sits on the tile's node itself. The look draws what it is told and
// decides nothing about the game.

#include "core/GameTypes.h"
#include "platform/Component.h"
#include "platform/Math.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace tessmoor {

class HexTile;
class Node;

class HexTileUI : public Component {
public:
    static constexpr Vec2 kHexSize{250, 288};
    // Inside the hexagon, so that a touch between two tiles finds neither.
    static constexpr float kColliderRadius = 122;
    static constexpr int kDefaultLayer = 10;

    HexTile* hexTile = nullptr; // on the same node

    Node* hexTileShadow = nullptr;
    Node* boardHex = nullptr;
    Node* boardHexHighlight = nullptr;
    Node* godFigure = nullptr;
    Node* hexTileValueBg = nullptr;
    Node* hexTileIcon = nullptr;
    Node* valueText = nullptr;
    Node* priceBadge = nullptr;
    Node* priceText = nullptr;
    std::vector<Node*> kingdomIconSlots;
    std::vector<std::vector<Node*>> kingdomIcons; // kingdomIcons[k - 1] belong to group k - 1
    int currentLayer = kDefaultLayer;

    // The god's animated figure and the kingdom it was made for.
    Node* currentGodAnimation = nullptr;
    KingdomType currentGodAnimationGodType = KingdomType::Fire;
    bool hasGodAnimation = false;
    bool canDisplayGodAnimation = true;

    static constexpr float kIdleSeconds = 3.0f;
    // The figure's skeleton for a kingdom ("ForrestGodsAnimation" for Wood).
    static std::string GodAnimationTemplate(KingdomType kingdom);
    // The idle loop a god plays: its look's, or look 0 of its kingdom when an ability gave
    // it a kingdom its look does not belong to.
    static std::string GodIdleAnimation(KingdomType kingdom, GodName look);

    // Makes the parts and the touch collider; called once when the tile is made.
    void BuildParts();

    // A board tile: a hexagon of a random look, with the icons of its kingdom types in order.
    void SetupBoardTile(const std::vector<KingdomType>& kingdomTypes);
    // A god: its figure, kingdom icon and value.
    void SetupGod(KingdomType kingdom, GodName look, int32_t value);
    void SetValue(int32_t value);
    // Makes the animated figure for the god's kingdom and look and starts its idle loop at a
    // random point.
    void SetupGodAnimation(KingdomType kingdom, GodName look);

    // Fades the hexagon's highlight in or out; at once for 0 seconds.
    void ShowHighlight(float seconds = 0);
    void HideHighlight(float seconds = 0);
    // On: the kingdom icons of `kingdom` turn light over `seconds`; off: every kingdom icon
    // turns back to its resting colour.
    void ToggleKingdomHighlight(bool isActive, KingdomType kingdom, float seconds);
    // Tints the tile's main sprite (the hexagon, or the god's figure), keeping its alpha.
    void SetTint(Color tint);

    // Over `seconds`: the tint of the tile's main sprite, and the opacity of its kingdom icons.
    void TintTo(Color tint, float seconds);
    // The tile's price for the god being carried, on a badge at the hexagon's top: blue when
    // the current gem pays it, grey when not. Hidden again when the god is put down.
    void ShowPrice(int32_t price, bool payable, float seconds);
    void HidePrice(float seconds);
    void FadeIcons(float alpha, float seconds);
    // The shadow slides to `offset` under the tile.
    void MoveShadow(Vec3 offset, float seconds);
    // The lifted look of a god being dragged: drawn above everything, a little bigger, with a
    // soft shadow; off returns it to its resting look.
    void ToggleDrag(bool isActive, float speed);

    // Sets the drawing order of the tile and its parts. Nothing else writes the parts' orders,
    // so moving to the layer they already have is skipped: the board re-sorts every tile each
    // time one god's figure changes.
    void MoveToLayer(int layer);

private:
    void FadeHighlight(float alpha, float seconds);

    // The layer the parts' orders were last set for; none before the parts are built.
    int appliedLayer = std::numeric_limits<int>::min();
};

} // namespace tessmoor
