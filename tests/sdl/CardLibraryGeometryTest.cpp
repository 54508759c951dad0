// The card library and the chaos selection at the window sizes players use, portrait and
// landscape, in both languages, measured with the window's own text renderer: the header's
// parts (headline, close button, tabs, god places, play button) and the list's window lie
// inside the view and apart; the cards of the list stay inside the list's window across and
// the first row wholly inside it; every text seen fits its box and its frame, the cards'
// texts of a landscape window at one size; and from 800 x 600 up every text is at least 12
// real pixels high. Turned to another shape, a screen lays itself out as if it had been
// opened in it. The main menu's tall and broad adjustments
// follow the window too.
#include "GeometryCheck.h"
#include "chaos/CardsMenuController.h"
#include "chaos/ChaosInteractionController.h"
#include "chaos/ChaosMenuController.h"
#include "core/Card.h"
#include "core/HexTile.h"
#include "core/SceneNames.h"
#include "core/view/CardUI.h"
#include "core/view/HexTileUI.h"
#include "persist/PersistentDataManager.h"
#include "platform/TouchDriver.h"
#include "shell/MainController.h"
#include "ui/ScreenShape.h"
#include "ui/ScrollView.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tessmoor {
namespace {

using namespace geometry;

struct ScreenCase {
    const char* name;
    int width, height;
    const char* language;
    bool readable; // 800 x 600 and above
    // The shape it is turned to and back from.
    int otherWidth, otherHeight;
};

// A box and what it is, for the messages.
struct Part {
    std::string name;
    Box box;
};

// What a card screen shows, gathered from either screen.
struct Shown {
    const Node* panel = nullptr;
    const Node* headline = nullptr;
    const Node* close = nullptr;
    const Node* play = nullptr;
    std::array<Node*, kingdomTypeCount> tabs{};
    std::vector<const HexTile*> freeGods;
    const ScrollView* scroll = nullptr;
    std::vector<const Card*> cards;
};

Shown Gather(const CardsMenuController& library) {
    Shown s{&library.node(), library.headlineText, library.closeButton, nullptr, library.buttonFrames, {},
            library.scrollUI, {}};
    for (const Handle<HexTile>& god : library.currentDisplayedGods)
        s.freeGods.push_back(god.Get());
    for (const Handle<Card>& card : library.currentDisplayedCards)
        s.cards.push_back(card.Get());
    return s;
}

Shown Gather(const ChaosMenuController& chaos) {
    Shown s{&chaos.node(), chaos.headlineText, chaos.closeButton, chaos.playButton, chaos.buttonFrames, {},
            chaos.scrollUI, {}};
    for (const GodSelectionInfo& place : chaos.godSelectionList)
        if (place.hexTile && place.hexTile->node().ActiveInHierarchy() && !place.currentCard)
            s.freeGods.push_back(place.hexTile.Get());
    for (const Handle<Card>& card : chaos.currentDisplayedCards)
        s.cards.push_back(card.Get());
    return s;
}

Box ListWindow(const ScrollView& scroll) {
    return WorldBox(scroll.node(), {(scroll.viewLeft + scroll.viewRight) / 2, (scroll.viewTop + scroll.viewBottom) / 2},
                    {scroll.viewRight - scroll.viewLeft, scroll.viewTop - scroll.viewBottom});
}

bool InScrollList(const Node& node, const ScrollView& scroll) {
    for (const Node* p = &node; p; p = p->Parent())
        if (p == scroll.content)
            return true;
    return false;
}

// Checks the screen as it stands in a window of that size; `firstRowWhole`: the list is at
// its top, where the first row must show whole. Returns how many texts were seen.
int CheckScreen(const Shown& s, int width, int height, bool readable, bool firstRowWhole) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const Box visible = ShownBy(width, height);
    const Box list = ListWindow(*s.scroll);

    std::vector<Part> header;
    for (const MenuText& text : MenuTexts(*s.headline, width, height))
        header.push_back({"headline", text.letters});
    header.push_back({"close button", WorldBox(*s.close, {}, s.close->drawable.size)});
    if (s.play)
        header.push_back({"play button", WorldBox(*s.play, {}, s.play->drawable.size)});
    for (const Node* tab : s.tabs)
        header.push_back({tab->Name(), WorldBox(*tab, {}, tab->drawable.size)});
    for (const HexTile* god : s.freeGods)
        header.push_back({"god " + god->node().Parent()->Name(), WorldBox(god->node(), {}, HexTileUI::kHexSize)});
    header.push_back({"list window", list});
    EXPECT_GE(header.size(), 15u);
    for (std::size_t i = 0; i < header.size(); ++i) {
        EXPECT_TRUE(header[i].box.Inside(visible))
            << header[i].name << " " << header[i].box.Text() << " leaves the view " << visible.Text();
        for (std::size_t j = i + 1; j < header.size(); ++j)
            EXPECT_FALSE(header[i].box.Overlaps(header[j].box))
                << header[i].name << " " << header[i].box.Text() << " overlaps " << header[j].name << " "
                << header[j].box.Text();
    }

    // The cards of the rows shown keep to the list's width; at the top the first row shows whole.
    for (std::size_t n = 0; n < s.cards.size(); ++n) {
        const Node& card = s.cards[n]->node();
        if (!card.ActiveInHierarchy())
            continue;
        const Box face = Drawn(card);
        EXPECT_TRUE(face.left >= list.left - kSlack && face.right <= list.right + kSlack)
            << "card " << n << " " << face.Text() << " leaves the list " << list.Text();
        if (firstRowWhole && n < 3) {
            EXPECT_TRUE(face.Inside(list)) << "card " << n << " " << face.Text() << " is cut by the list's edge "
                                           << list.Text();
        }
    }

    // Every text the player sees: on the list only those wholly in its window (the plates
    // cover the rest).
    int seen = 0;
    std::vector<float> abilitySizes;
    const float pixelsPerUnit = PixelsPerUnit(width, height);
    for (const MenuText& text : MenuTexts(*s.panel, width, height)) {
        if (InScrollList(*text.node, *s.scroll) && !text.letters.Inside(list))
            continue;
        ++seen;
        const Drawable& d = text.node->drawable;
        const float size = DrawnFontSize(d);
        if (text.node->Name() == "AbilityText")
            abilitySizes.push_back(size);
        EXPECT_TRUE(text.letters.Inside(visible)) << text.path << " \"" << text.text << "\" leaves the view";
        if (d.wrap || d.shrinkToFit) {
            const Vec2 needed = TextMeasure::PreferredSize(d.text, size, d.wrap ? d.size.x : 0);
            EXPECT_TRUE(needed.x <= d.size.x + kSlack && needed.y <= d.size.y + kSlack)
                << text.path << " \"" << text.text << "\" needs " << needed.x << " x " << needed.y << " in "
                << d.size.x << " x " << d.size.y;
        }
        if (const Node* frame = FrameOf(*text.node)) {
            const Box held = WorldBox(*frame, {}, frame->drawable.size);
            const Box own = d.wrap || d.shrinkToFit ? WorldBox(*text.node, {}, d.size) : text.letters;
            EXPECT_TRUE(own.Inside(held)) << text.path << " \"" << text.text << "\" at " << own.Text()
                                          << " leaves its frame " << held.Text();
        }
        if (readable) {
            EXPECT_GE(size * VerticalScale(*text.node) * pixelsPerUnit, kMinTextPixels)
                << text.path << " \"" << text.text << "\"";
        }
    }
    // In landscape the cards' texts are drawn at one size.
    if (ClassifyScreen(width, height) == ScreenShape::Landscape) {
        for (float size : abilitySizes) {
            EXPECT_EQ(size, abilitySizes.front()) << "the cards' texts differ in size";
        }
    }
    return seen;
}

class CardLibraryGeometryTest : public OffscreenTextTest<::testing::TestWithParam<ScreenCase>> {
protected:
    // A main menu past the tutorial in the case's window and language.
    void OpenMainMenu(const ScreenCase& screen) {
        game_ = std::make_unique<sim::SimGame>(
            WindowOptions("play", screen.width, screen.height, screen.language), 5);
        auto booted = game_->Boot();
        ASSERT_TRUE(booted.ok()) << booted.error();
        ASSERT_TRUE(Localization::SetCurrentLanguage(screen.language));
        ASSERT_NE(PersistentDataManager::Instance(), nullptr);
        PersistentDataManager::Instance()->generalSaveData.hasShownTutorialIntroduction = true;
        engine().scenes().LoadSceneNow(kMainScene);
        engine().RunFor(1.0);
        menu_ = engine().scenes().SceneRoot().FindChild("MainMenu");
        ASSERT_NE(menu_, nullptr);
    }
    Engine& engine() { return game_->engine(); }

    std::unique_ptr<sim::SimGame> game_;
    Node* menu_ = nullptr;
};

// Where a screen's parts stand in the world, to compare a screen turned to a shape with
// one opened in it.
std::vector<Vec3> Places(const Shown& s) {
    std::vector<Vec3> at{s.headline->WorldPosition(), s.close->WorldPosition()};
    for (const Node* tab : s.tabs)
        at.push_back(tab->WorldPosition());
    for (const HexTile* god : s.freeGods)
        at.push_back(god->node().WorldPosition());
    for (std::size_t n = 0; n < s.cards.size() && n < 6; ++n)
        at.push_back(s.cards[n]->node().WorldPosition() + Vec3{0, 0, VerticalScale(s.cards[n]->node())});
    return at;
}

void ExpectSamePlaces(const std::vector<Vec3>& turned, const std::vector<Vec3>& opened) {
    ASSERT_EQ(turned.size(), opened.size());
    for (std::size_t i = 0; i < turned.size(); ++i) {
        EXPECT_NEAR(turned[i].x, opened[i].x, 0.5f) << "part " << i;
        EXPECT_NEAR(turned[i].y, opened[i].y, 0.5f) << "part " << i;
        EXPECT_NEAR(turned[i].z, opened[i].z, 0.01f) << "part " << i;
    }
}

// Checks the screen down its list a row at a time, so that every card's texts are seen in
// the list's window; returns how many texts were seen, and leaves the list at its top.
template <class Menu> int CheckDownTheList(Menu& menu, const ScreenCase& screen) {
    int seen = 0;
    for (float at = 0;; at += 2 * menu.scrollUI->rowHalfHeight) {
        menu.scrollUI->SetScrollPosition(at);
        seen += CheckScreen(Gather(menu), screen.width, screen.height, screen.readable, at == 0);
        if (at >= menu.scrollUI->MaxScroll())
            break;
    }
    menu.scrollUI->SetScrollPosition(0);
    return seen;
}

// Turned to the other shape and back, the screen is whole and stands as one opened in that
// window on the same tab.
template <class Menu> void CheckTurnedAndBack(Menu& menu, Node& parent, Engine& engine, const ScreenCase& screen) {
    const Shown shown = Gather(menu);
    for (const auto& [w, h] : {std::pair{screen.otherWidth, screen.otherHeight}, std::pair{screen.width, screen.height}}) {
        Resize(engine, w, h);
        CheckScreen(shown, w, h, screen.readable, true);
        Menu& opened = Menu::Build(parent);
        opened.Display();
        opened.UpdateGodsWithIndex(menu.currentGodIndex);
        engine.RunFor(1.0);
        ExpectSamePlaces(Places(shown), Places(Gather(opened)));
        opened.Close();
        engine.RunFor(1.0);
    }
}

TEST_P(CardLibraryGeometryTest, TheLibraryIsWholeApartAndReadableOnEveryTab) {
    const ScreenCase screen = GetParam();
    OpenMainMenu(screen);
    CardsMenuController& library = CardsMenuController::Build(*menu_);
    library.Display();
    engine().RunFor(1.0);
    TouchDriver finger(engine());
    for (int tab = 0; tab < kingdomTypeCount; ++tab) {
        SCOPED_TRACE("tab " + std::to_string(tab));
        // Tapped as a player taps it: once the press is over the tab is as large as it was.
        const Node& pressed = *library.buttonFrames[static_cast<std::size_t>(tab)];
        const Box before = WorldBox(pressed, {}, pressed.drawable.size);
        finger.Tap(pressed.WorldPosition());
        engine().RunFor(0.5);
        ASSERT_EQ(library.currentGodIndex, tab);
        const Box after = WorldBox(pressed, {}, pressed.drawable.size);
        EXPECT_NEAR(after.right - after.left, before.right - before.left, 0.5f) << "the tab changed its size";
        EXPECT_NEAR(after.top, before.top, 0.5f) << "the tab moved";
        // The headline, the cross, and each card's ability, value and pack.
        EXPECT_GE(CheckDownTheList(library, screen), 2 + 3 * 10);
    }
    CheckTurnedAndBack(library, *menu_, engine(), screen);
}

TEST_P(CardLibraryGeometryTest, TheChaosSelectionIsWholeApartAndReadable) {
    const ScreenCase screen = GetParam();
    OpenMainMenu(screen);
    ChaosMenuController& chaos = ChaosMenuController::Build(*menu_);
    chaos.Display();
    engine().RunFor(1.0);
    // The Desert tab's free gods over the whole list.
    chaos.UpdateGodsWithIndex(3);
    engine().RunFor(0.3);
    // The headline, the cross, the play text and every card's ability and value.
    EXPECT_GE(CheckDownTheList(chaos, screen), 3 + 2 * 63);
    CheckTurnedAndBack(chaos, *menu_, engine(), screen);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, CardLibraryGeometryTest,
    ::testing::Values(ScreenCase{"Landscape800x600", 800, 600, "English", true, 1080, 1920},
                      ScreenCase{"Landscape800x600German", 800, 600, "German", true, 1080, 1920},
                      ScreenCase{"Landscape1280x720", 1280, 720, "English", true, 800, 600},
                      ScreenCase{"Landscape1280x720German", 1280, 720, "German", true, 1080, 1920},
                      ScreenCase{"Landscape1600x900", 1600, 900, "English", true, 1080, 1920},
                      ScreenCase{"Landscape1600x900German", 1600, 900, "German", true, 1000, 900},
                      ScreenCase{"Portrait1080x1920", 1080, 1920, "English", true, 1600, 900},
                      ScreenCase{"Portrait1080x1920German", 1080, 1920, "German", true, 800, 600},
                      // Bad sizes: scaled down or spread wide, still whole and apart.
                      ScreenCase{"Tiny200x300", 200, 300, "English", false, 4000, 800},
                      ScreenCase{"VeryWide4000x800German", 4000, 800, "German", false, 200, 300}),
    [](const auto& info) { return std::string(info.param.name); });

// A god carried while the window turns and dropped on nothing goes back to its place where the
// new layout puts it.
TEST_P(CardLibraryGeometryTest, AGodDroppedAfterTheWindowTurnedGoesToItsNewPlace) {
    const ScreenCase screen = GetParam();
    OpenMainMenu(screen);
    ChaosMenuController& chaos = ChaosMenuController::Build(*menu_);
    chaos.Display();
    engine().RunFor(1.0);
    HexTile& god = *chaos.godSelectionList[0].hexTile;
    const Vec3 home = god.node().WorldPosition();
    TouchDriver finger(engine());
    finger.Began(home);
    finger.Moved(home + Vec3{40, -40});
    ASSERT_TRUE(chaos.interaction->isDraggingGod);
    Resize(engine(), screen.otherWidth, screen.otherHeight);
    const Vec3 moved = chaos.godSlots[0]->WorldPosition();
    ASSERT_GT(std::fabs(moved.x - home.x) + std::fabs(moved.y - home.y), 50) << "the place moved";
    // Released over the header's empty room, off every card.
    finger.Ended(moved + Vec3{0, 1});
    engine().RunFor(0.6);
    EXPECT_EQ(god.node().Parent(), chaos.godSlots[0]);
    EXPECT_NEAR(god.node().WorldPosition().x, moved.x, 0.5f);
    EXPECT_NEAR(god.node().WorldPosition().y, moved.y, 0.5f);
    EXPECT_FALSE(chaos.godSelectionList[0].currentCard);
}

// The main menu turned from a phone's shape to a tall one, to a broad one and back takes each
// shape's adjustments as a menu built in it: on a tall window the title rises by 80, the
// buttons sink by 120 and the task panel by 0.3 of the extra height; on a broad one the
// buttons' frame is 150 wider and the task panel 300.
class MainMenuShapeTest : public OffscreenTextTest<::testing::Test> {};

TEST_F(MainMenuShapeTest, TheTallAndBroadAdjustmentsFollowTheWindow) {
    sim::SimGame game(WindowOptions("play", 1080, 1920, "English"), 5);
    ASSERT_TRUE(game.Boot().ok());
    PersistentDataManager::Instance()->generalSaveData.hasShownTutorialIntroduction = true;
    Engine& engine = game.engine();
    engine.scenes().LoadSceneNow(kMainScene);
    engine.RunFor(1.0);
    Node& menu = *engine.scenes().SceneRoot().FindChild("MainMenu");
    const auto y = [&](const char* name) { return menu.FindChild(name)->localPosition.y; };
    const auto width = [&](const char* parent, const char* name) {
        return menu.FindChild(parent)->FindChild(name)->drawable.size.x;
    };

    struct Expected {
        int width, height;
        float title, buttons, tasks, frame, taskFrame;
    };
    // 1080 x 2340 shows 1536 x 3328 units: 1056 more than the canvas' height, 316.8 of it
    // under the task panel.
    for (const Expected& e : {Expected{1080, 1920, 860, -40, -800, 1180, 1180},
                              Expected{1080, 2340, 940, -160, -1116.8f, 1180, 1180},
                              Expected{1536, 2048, 860, -40, -800, 1330, 1480},
                              Expected{1080, 1920, 860, -40, -800, 1180, 1180}}) {
        SCOPED_TRACE(std::to_string(e.width) + " x " + std::to_string(e.height));
        Resize(engine, e.width, e.height);
        EXPECT_FLOAT_EQ(y("titleUI"), e.title);
        EXPECT_FLOAT_EQ(y("mainUI"), e.buttons);
        EXPECT_NEAR(y("taskUI"), e.tasks, 0.01f);
        EXPECT_FLOAT_EQ(width("mainUI", "frame"), e.frame);
        EXPECT_FLOAT_EQ(width("taskUI", "smallFrameTask"), e.taskFrame);
    }
}

} // namespace
} // namespace tessmoor
