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
#include "platform/Object.h"
#include "ui/ScreenShape.h"
#include "ui/UIUtility.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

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
KingdomTabs MakeKingdomTabs(Node& parent, std::function<void(int)> onTab);

// The pool "Game" with the card and god templates, which the main scene registers here.
ObjectPool& CardPool();

// How a card screen is measured: the portrait places of its list (the canvas' own shape) and
// what the landscape arrangement must make room for.
struct ScreenMeasures {
    float listDrop = 740;    // portrait: the list's top below the top edge
    float listRise = 70;     // portrait: the list's bottom above the bottom edge
    float rowHeight = 570;   // portrait: the height of a row of cards
    float cardY = 0;         // portrait: the cards' height in their row
    float headlineFont = 64;
    // Landscape: the height of the headline's box beside the close button (a long text wraps
    // in it), and whether a play button stands under the god places.
    float headlineHeight = 200;
    bool packLabels = false;
    bool playButton = false;
};

// Where the parts of a card screen stand and how large they are drawn, in the panel's space.
// Portrait: the headline, the tabs and the god places across the top, the list below, as
// the canvas is laid out. Landscape (a window wider than tall, which shows the canvas' whole
// height in few pixels): the headline, the tabs and the god places in a column on the left,
// each kind three to a row, and the list on the right with its cards drawn larger and a
// little taller, so that their texts stay readable.
struct ScreenLayout {
    bool landscape = false;
    // The panel's edges: the screen's top and bottom, and the width of the window's view.
    float top = 0, bottom = 0, left = 0, right = 0;
    // The list's window.
    float listTop = 0, listBottom = 0, listLeft = 0, listRight = 0;
    // The scale of the header's parts: headline, close button, tabs, god places, play button.
    float headerScale = 1;
    Vec3 headline;
    Vec2 headlineBox;
    Vec3 close;
    std::array<Vec3, kingdomTypeCount> tabs{};
    std::array<Vec3, kingdomTypeCount> gods{};
    Vec3 play;
    // The cards: their scale, the distance between the three of a row, the height of a row,
    // a card's height in its row, and how much taller than its own shape a card is made.
    float cardScale = 1;
    float cardSpacing = 0;
    float rowHeight = 0;
    float cardY = 0;
    float cardExtraHeight = 0;
    // The list's content at scroll position 0: its middle across and its top.
    float ListMiddle() const { return (listLeft + listRight) / 2; }
};
ScreenLayout PlanScreen(const ScreenMeasures& measures, ScreenShape shape, float worldWidth, float panelTop);
// The layout for the window shown now.
ScreenLayout CurrentScreenLayout(const ScreenMeasures& measures);

// What both screens share: the background, the plates over the list's edges, the headline,
// the close button, the kingdom tabs, six god places and the scroll list (whose content
// hangs from the list's top).
struct ScreenFrame {
    Node* background = nullptr;
    Node* headerPlate = nullptr;
    Node* footerPlate = nullptr;
    Node* headline = nullptr;
    Node* closeButton = nullptr;
    KingdomTabs tabs;
    std::array<Node*, kingdomTypeCount> godSlots{};
    ScrollView* scroll = nullptr;
};
ScreenFrame MakeScreenFrame(Node& panel, float headlineFont, std::function<void()> onClose,
                            std::function<void(int)> onTab);
// Puts the frame's parts where the layout says.
void PlaceFrame(const ScreenFrame& frame, const ScreenLayout& layout);

// A button of a screen's header, drawn on the header's layer. It stands in a place of its own
// (a node named after it with "Place" appended), which the layout moves and scales, so that a
// pressed button comes back to where and how large it is in the layout.
Node& MakeHeaderButton(Node& panel, const std::string& name, const std::string& sprite, Vec2 size,
                       std::function<void()> onClick);
void PlaceHeaderButton(Node& button, Vec3 at, float scale);

// Lays the list's cards out three to a row (card n in row n / 3), gives every card the
// layout's shape and the rows their heights, and keeps the list scrolled to the same row.
// In landscape the ability texts of all the cards share the largest size at which every one
// fits; in portrait each card has its own text size, as its card was made.
void PlaceListCards(ScrollView& scroll, const std::vector<Node*>& rows, const std::vector<Handle<Card>>& cards,
                    const ScreenLayout& layout);

// Tells when the window's view has changed since the last call that said so: a card screen
// then lays itself out again.
class ViewWatch {
public:
    bool Changed();

private:
    bool known_ = false;
    VisibleWorld world_;
    float offset_ = 0;
    ScreenShape shape_ = ScreenShape::Phone;
};

// Makes a card screen's panel `Menu::kPanelName` under `parent`, parked above the screen,
// with its menu component and its frame laid out for the window shown now; the frame's
// parts are handed to the menu's fields.
template <class Menu> Menu& BuildScreen(Node& parent, const ScreenMeasures& measures) {
    Node& panel = parent.CreateChild(Menu::kPanelName);
    panel.localPosition = {0, UIUtility::kMenuParkedY, 0};
    Menu& menu = panel.template AddComponent<Menu>();
    const ScreenFrame frame = MakeScreenFrame(
        panel, measures.headlineFont, [&menu] { menu.Close(); }, [&menu](int index) { menu.UpdateGodsWithIndex(index); });
    PlaceFrame(frame, CurrentScreenLayout(measures));
    menu.frame = frame;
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
// drawn on the list's layer and not touchable; PlaceListCards puts it in its place.
Card& MakeListCard(Node& row, const CardRef& record);
// The height, local to a card `cardExtraHeight` taller than its own shape, of the middle of
// the label that hangs below it.
float PackLabelY(float cardExtraHeight);

// Starts loading the game scene.
void LoadGameScene();

} // namespace tessmoor::card_screen
