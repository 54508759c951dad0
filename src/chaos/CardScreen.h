#pragma once
// The pieces both card screens of the main menu are made of: a full-screen panel that slides
// in from above and out again, the six kingdom tabs and the plates that cover a scroll list
// above and below its window (built from the menus' parts in ui/Widgets).
//
// Drawing layers of the panels, low to high: background, list cards (their parts up to +13
// above), gods riding on list cards, the plates over the list, header controls, free gods,
// a god being dragged. All of them lie below the load overlay (350).
#include "core/CardData.h"
#include "core/GameTypes.h"
#include "platform/Co.h"
#include "platform/Math.h"
#include "platform/Node.h"
#include "ui/UIUtility.h"

#include <array>
#include <functional>
#include <string>

namespace tessmoor {
class Card;
class HexTile;
class Node;
class ObjectPool;
class ScrollView;
} // namespace tessmoor

namespace tessmoor::card_screen {

namespace menu_layer {
inline constexpr int kBackground = 200;
inline constexpr int kCard = 210;
inline constexpr int kGodOnCard = 215;
inline constexpr int kPlate = 240;
inline constexpr int kHeader = 250;
inline constexpr int kFreeGod = 260;
inline constexpr int kDraggedGod = 300;
} // namespace menu_layer

// The y of the top and bottom edge of the screen in a panel at the origin: the canvas' half
// height plus half of a tall screen's extra height.
float PanelTop();
float PanelBottom();

// The six kingdom tabs in kingdom index order (Fire, Water, Stone, Desert, Snow, Wood): a
// plate each with the kingdom's icon; `frames` are the plates, `icons` the icons.
struct KingdomTabs {
    std::array<Node*, kingdomTypeCount> frames{};
    std::array<Node*, kingdomTypeCount> icons{};
};
KingdomTabs MakeKingdomTabs(Node& parent, float y, std::function<void(int)> onTab);
// The x of the i-th of six places in a row across the canvas.
float RowX(int i);

// The pool "Game" with the card and god templates, which the main scene registers here.
ObjectPool& CardPool();

// What both screens share: the background, the plates over the list's edges, the headline,
// the close button, the kingdom tabs, six god places in a row and the scroll list between
// `listTop` and `listBottom` (whose content hangs from the list's top).
struct ScreenFrame {
    Node* headline = nullptr;
    Node* closeButton = nullptr;
    KingdomTabs tabs;
    std::array<Node*, kingdomTypeCount> godSlots{};
    ScrollView* scroll = nullptr;
};
ScreenFrame MakeScreenFrame(Node& panel, float listTop, float listBottom, float headlineFont,
                            std::function<void()> onClose, std::function<void(int)> onTab);

// Makes a card screen's panel `Menu::kPanelName` under `parent`, parked above the screen,
// with its menu component and its frame, whose list runs from `listDrop` below the top edge
// to `listRise` above the bottom edge; the frame's parts are handed to the menu's fields.
template <class Menu> Menu& BuildScreen(Node& parent, float listDrop, float listRise, float headlineFont) {
    Node& panel = parent.CreateChild(Menu::kPanelName);
    panel.localPosition = {0, UIUtility::kMenuParkedY, 0};
    Menu& menu = panel.template AddComponent<Menu>();
    const ScreenFrame frame = MakeScreenFrame(
        panel, PanelTop() - listDrop, PanelBottom() + listRise, headlineFont, [&menu] { menu.Close(); },
        [&menu](int index) { menu.UpdateGodsWithIndex(index); });
    menu.headlineText = frame.headline;
    menu.closeButton = frame.closeButton;
    menu.buttonIcons = frame.tabs.icons;
    menu.buttonFrames = frame.tabs.frames;
    menu.godSlots = frame.godSlots;
    menu.scrollUI = frame.scroll;
    return menu;
}

// Which parts of a god a screen shows; a pooled god may come back from another screen's use,
// so every part is set; after the god's look is set up, which shows its usual parts.
void ShowGodParts(HexTile& god, bool figure, bool kingdomIcon, bool value);

// A card of a list under `row`: a pooled card showing the record, its god only its value,
// drawn on the list's layer and not touchable.
Card& MakeListCard(Node& row, const CardRef& record, Vec3 localPosition);

// Starts loading the game scene.
void LoadGameScene();

} // namespace tessmoor::card_screen
