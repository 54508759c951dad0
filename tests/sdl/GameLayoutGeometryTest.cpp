// The game scene's layout and the main menu's at the window sizes players use, portrait and landscape, in both
// languages, measured with the window's own text renderer: every piece of the HUD, the draft,
// the mana bar and the board lies inside the view; the board overlaps none of the rest;
// every text fits its box and its box its frame; from 800 x 600 up every text is at least
// 12 real pixels high, and so would every ability text be on these cards; and tall windows
// leave no wide empty band across the view.
#include "GeometryCheck.h"
#include "core/BoardController.h"
#include "core/Card.h"
#include "core/DraftController.h"
#include "core/GameController.h"
#include "core/HexTile.h"
#include "core/ManaGemController.h"
#include "core/SceneNames.h"
#include "core/view/CardUI.h"
#include "core/view/HexTileUI.h"
#include "core/view/UIController.h"
#include "persist/PersistentDataManager.h"

#include <algorithm>
#include <cmath>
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
    // Above 0: no band across the view, from edge to edge, that holds none of the pieces is
    // taller than this share of the window's height (tall windows).
    float largestEmptyBand = 0;
};

class GameLayoutGeometryTest : public OffscreenTextTest<::testing::TestWithParam<ScreenCase>> {
protected:
    static sim::Options OptionsFor(const ScreenCase& screen) {
        return WindowOptions("play", screen.width, screen.height, screen.language);
    }
};

TEST_P(GameLayoutGeometryTest, EverythingOnScreenInsideItsFrameAndReadable) {
    const ScreenCase screen = GetParam();
    const sim::Options options = OptionsFor(screen);
    ASSERT_TRUE(Localization::SetCurrentLanguage(screen.language));
    sim::SimGame game(options, 5);
    auto booted = game.Boot();
    ASSERT_TRUE(booted.ok()) << booted.error();
    // The start settles the stored language; the case's is put in place after it.
    ASSERT_TRUE(Localization::SetCurrentLanguage(screen.language));

    const float h = static_cast<float>(screen.height);
    const float pixelsPerUnit = PixelsPerUnit(screen.width, screen.height);
    const Box visible = ShownBy(screen.width, screen.height);

    for (int turn = 0; turn < 3; ++turn) {
        // The deal and the board's pop-in are over within 4 s.
        game.engine().RunFor(4.0);
        const GameController& gc = game.Controller();
        // The first turn is seen as while a card is carried: every tile shows a price.
        if (turn == 0) {
            for (HexTile* tile : gc.boardController->gridHexTiles)
                tile->hexTileUI->ShowPrice(3, false, 0);
            game.engine().RunFor(0.1);
        }
        ASSERT_TRUE(gc.uIController && gc.uIController->layoutApplied);
        SCOPED_TRACE("turn " + std::to_string(turn + 1) + ", " + ToString(gc.uIController->appliedShape));
        const Node& hud = gc.uIController->node();
        const Node& draft = gc.draftController->node();
        const Node& mana = gc.manaGemController->node();
        const Node& board = *gc.gameAnchor;

        std::vector<const Node*> pieces;
        for (const Node* root : {&hud, &draft, &mana, &board})
            Collect(*root, pieces);
        int texts = 0;
        // The heights the pieces cover, the table's frame aside (it stands behind the cards
        // and the mana bar, and empty room on it is still empty).
        std::vector<std::pair<float, float>> covered;
        for (const Node* piece : pieces) {
            // A text without a box of its own takes the room of its letters.
            const bool boxed = piece->drawable.wrap || piece->drawable.shrinkToFit;
            const Box box = piece->drawable.kind == DrawKind::Text && !boxed ? LettersBox(*piece)
                                                                              : WorldBox(*piece, {}, piece->drawable.size);
            // Glows and shadows may reach past the edge; what they belong to may not.
            const std::string& name = piece->Name();
            const bool soft = name.find("Glow") != std::string::npos || name.find("Shadow") != std::string::npos ||
                              name.find("light") != std::string::npos;
            if (!soft) {
                EXPECT_TRUE(box.Inside(visible)) << PathOf(*piece) << " at " << box.Text() << " leaves the view "
                                                 << visible.Text();
                if (piece != gc.uIController->frame)
                    covered.emplace_back(box.bottom, box.top);
            }
            if (piece->drawable.kind != DrawKind::Text)
                continue;
            ++texts;
            const Drawable& d = piece->drawable;
            const Box letters = LettersBox(*piece);
            if (d.wrap || d.shrinkToFit) {
                const Vec2 needed = TextMeasure::PreferredSize(d.text, d.fontSize, d.wrap ? d.size.x : 0);
                EXPECT_LE(needed.x, d.size.x + kSlack) << PathOf(*piece) << " \"" << d.text << "\" is too wide";
                EXPECT_LE(needed.y, d.size.y + kSlack) << PathOf(*piece) << " \"" << d.text << "\" is too tall";
            }
            if (const Node* frame = FrameOf(*piece)) {
                const Box held = WorldBox(*frame, {}, frame->drawable.size);
                const Box own = d.wrap || d.shrinkToFit ? WorldBox(*piece, {}, d.size) : letters;
                EXPECT_TRUE(own.Inside(held)) << PathOf(*piece) << " \"" << d.text << "\" at " << own.Text()
                                              << " leaves its frame " << held.Text();
            }
            if (screen.readable) {
                const float pixels = d.fontSize * VerticalScale(*piece) * pixelsPerUnit;
                EXPECT_GE(pixels, kMinTextPixels) << PathOf(*piece) << " \"" << d.text << "\" is " << pixels
                                                  << " pixels high";
            }
        }
        EXPECT_GT(texts, 10);

        if (screen.largestEmptyBand > 0) {
            // From the top edge down: the tallest stretch that no piece reaches into.
            std::sort(covered.begin(), covered.end(), [](auto a, auto b) { return a.second > b.second; });
            float reached = visible.top, band = 0;
            for (const auto& [bottom, top] : covered) {
                band = std::max(band, reached - top);
                reached = std::min(reached, bottom);
            }
            band = std::max(band, reached - visible.bottom);
            EXPECT_LE(band * pixelsPerUnit, screen.largestEmptyBand * h)
                << "a band " << band * pixelsPerUnit << " pixels high holds nothing";
        }
        EXPECT_EQ(gc.uIController->ScoreUI->FindChild("scoreCaption")->drawable.text,
                  std::string(screen.language) == "German" ? "Punkte" : "Score");

        // The three cards' texts share one size, and stay clear of the rivets in the card's
        // bottom corners (the frame's art puts them 28 units in from the frame's corners, 6
        // across, however tall the card is).
        std::vector<float> sizes;
        for (int k = 0; k < DraftController::kSlotCount; ++k)
            if (Card* card = gc.draftController->SlotCard(k)) {
                const Node& text = *card->cardUI->abilityDescText;
                const Node& frame = *card->cardUI->cardFrame;
                sizes.push_back(text.drawable.fontSize);
                const Vec2 half{text.drawable.size.x / 2, text.drawable.size.y / 2};
                const Vec3 at = text.localPosition;
                const float rivetX = frame.drawable.size.x / 2 - 28;
                const float rivetY = frame.localPosition.y - frame.drawable.size.y / 2 + 28;
                for (float side : {-1.0f, 1.0f}) {
                    const float dx = side * rivetX - (at.x + side * half.x), dy = rivetY - (at.y - half.y);
                    EXPECT_GT(std::sqrt(dx * dx + dy * dy), 6.0f) << "the ability text's corner touches a rivet";
                }
            }
        ASSERT_FALSE(sizes.empty());
        for (float size : sizes)
            EXPECT_EQ(size, sizes.front()) << "the draft's texts differ in size";

        if (screen.readable && turn == 0) {
            // Not only the three dealt: every ability text of the language fits this layout's
            // ability box at a size drawn 12 pixels high, so that any draft can be shown so.
            const Node& text = *gc.draftController->SlotCard(0)->cardUI->abilityDescText;
            const float perUnit = VerticalScale(text) * pixelsPerUnit;
            const float needed = std::ceil(kMinTextPixels / perUnit * 2) / 2;
            EXPECT_LE(needed, CardUI::LargestAbilityFontSize(gc.draftController->SlotCard(0)->cardUI->ExtraHeight()));
            for (int a = 0; a < cardAbilityCount; ++a) {
                const std::string ability = CardUI::AbilityText(static_cast<CardAblilty>(a), 0);
                const Vec2 size = TextMeasure::PreferredSize(ability, needed, text.drawable.size.x);
                EXPECT_TRUE(size.x <= text.drawable.size.x && size.y <= text.drawable.size.y)
                    << "\"" << ability << "\" needs " << size.x << " x " << size.y << " at " << needed
                    << " units, in a box of " << text.drawable.size.x << " x " << text.drawable.size.y;
            }
        }

        // The board overlaps nothing of the rest.
        Box boardBox;
        for (HexTile* tile : gc.boardController->gridHexTiles)
            boardBox.Include(WorldBox(tile->node(), {}, {250, 288}));
        for (const Node* other : {gc.uIController->ScoreUI, gc.uIController->pauseButton, gc.uIController->frame,
                                  gc.uIController->buttonFrameL, gc.uIController->buttonFrameR})
            EXPECT_FALSE(boardBox.Overlaps(Drawn(*other)))
                << "the board " << boardBox.Text() << " overlaps " << other->Name() << " " << Drawn(*other).Text();
        for (int k = 0; k < DraftController::kSlotCount; ++k)
            if (Card* card = gc.draftController->SlotCard(k)) {
                EXPECT_FALSE(boardBox.Overlaps(Drawn(*card->cardUI->cardBg))) << "the board overlaps card " << k;
            }

        sim::GameReport report;
        if (!game.Step(report))
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, GameLayoutGeometryTest,
    ::testing::Values(ScreenCase{"Phone1080x1920", 1080, 1920, "English", true, 0.07f},
                      ScreenCase{"TallPhone1080x2340", 1080, 2340, "English", true, 0.07f},
                      ScreenCase{"Tablet1536x2048", 1536, 2048, "English", true},
                      ScreenCase{"Landscape1600x900", 1600, 900, "English", true},
                      ScreenCase{"Landscape1920x1080", 1920, 1080, "English", true},
                      ScreenCase{"Landscape1280x720", 1280, 720, "English", true},
                      ScreenCase{"Landscape800x600", 800, 600, "English", true},
                      // The German texts are the longer ones.
                      ScreenCase{"Phone1080x1920German", 1080, 1920, "German", true, 0.07f},
                      ScreenCase{"TallPhone1080x2340German", 1080, 2340, "German", true, 0.07f},
                      ScreenCase{"Tablet1536x2048German", 1536, 2048, "German", true},
                      ScreenCase{"Landscape1600x900German", 1600, 900, "German", true},
                      ScreenCase{"Landscape1920x1080German", 1920, 1080, "German", true},
                      ScreenCase{"Landscape1280x720German", 1280, 720, "German", true},
                      ScreenCase{"Landscape800x600German", 800, 600, "German", true},
                      // Bad sizes: scaled down, still whole and apart.
                      ScreenCase{"Tiny200x300", 200, 300, "English", false},
                      ScreenCase{"VeryWide4000x800", 4000, 800, "German", false}),
    [](const auto& info) { return std::string(info.param.name); });


// The main menu, past the tutorial, with every button and both panels: every text lies
// inside the window and, from 800 x 600 up, is drawn at least 12 real pixels high. A
// landscape window turned portrait gets the portrait column back, and turned back the
// landscape arrangement.
class MainMenuGeometryTest : public GameLayoutGeometryTest {};

TEST_P(MainMenuGeometryTest, EveryTextInsideTheWindowAndReadable) {
    const ScreenCase screen = GetParam();
    const sim::Options options = OptionsFor(screen);
    sim::SimGame game(options, 5);
    auto booted = game.Boot();
    ASSERT_TRUE(booted.ok()) << booted.error();
    ASSERT_TRUE(Localization::SetCurrentLanguage(screen.language));
    // Past the tutorial the menu shows the weekly panel, the task panel and every button.
    ASSERT_NE(PersistentDataManager::Instance(), nullptr);
    PersistentDataManager::Instance()->generalSaveData.hasShownTutorialIntroduction = true;
    Engine& engine = game.engine();
    engine.scenes().LoadSceneNow(kMainScene);
    engine.RunFor(2.0);
    Node* menu = engine.scenes().SceneRoot().FindChild("MainMenu");
    ASSERT_NE(menu, nullptr);

    const auto check = [&](int width, int height) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const Box visible = ShownBy(width, height);
        const std::vector<MenuText> texts = MenuTexts(*menu, width, height);
        // The title, its line, seven button labels, the weekly headline with its message (no
        // service here, so no day names), and the task's three lines.
        EXPECT_GE(texts.size(), 14u);
        for (const MenuText& text : texts) {
            EXPECT_TRUE(text.letters.Inside(visible))
                << text.path << " \"" << text.text << "\" at " << text.letters.Text() << " leaves the window "
                << visible.Text();
            if (const Node* frame = FrameOf(*text.node)) {
                const Box held = WorldBox(*frame, {}, frame->drawable.size);
                EXPECT_TRUE(text.letters.Inside(held)) << text.path << " \"" << text.text << "\" at "
                                                       << text.letters.Text() << " leaves its frame " << held.Text();
            }
            if (screen.readable) {
                EXPECT_GE(text.pixels, kMinTextPixels) << text.path << " \"" << text.text << "\" is " << text.pixels
                                                       << " pixels high";
            }
        }
    };
    check(screen.width, screen.height);

    // Turned portrait, the menu is the portrait column again: the same places as a menu
    // built in a portrait window.
    const Vec3 titleAt = menu->FindChild("titleUI")->localPosition;
    const Vec3 buttonsAt = menu->FindChild("mainUI")->localPosition;
    Resize(engine, 1080, 1920);
    EXPECT_EQ(menu->FindChild("mainUI")->localPosition.x, 0);
    EXPECT_EQ(menu->FindChild("mainUI")->localPosition.y, -40);
    EXPECT_EQ(menu->FindChild("mainUI")->localScale.x, 1);
    EXPECT_EQ(menu->FindChild("weeklyUI")->localPosition.y, 470);
    EXPECT_EQ(menu->FindChild("weeklyUI")->localScale.x, 1);
    EXPECT_EQ(menu->FindChild("titleUI")->localPosition.y, 860);
    EXPECT_EQ(menu->FindChild("taskUI")->localPosition.y, -800);
    check(1080, 1920);
    Resize(engine, screen.width, screen.height);
    EXPECT_EQ(menu->FindChild("titleUI")->localPosition.y, titleAt.y);
    EXPECT_EQ(menu->FindChild("mainUI")->localPosition.x, buttonsAt.x);
    check(screen.width, screen.height);
}

INSTANTIATE_TEST_SUITE_P(Screens, MainMenuGeometryTest,
                         ::testing::Values(ScreenCase{"Landscape800x600", 800, 600, "English", true},
                                           ScreenCase{"Landscape800x600German", 800, 600, "German", true},
                                           ScreenCase{"Landscape1600x900", 1600, 900, "English", true},
                                           ScreenCase{"Landscape1600x900German", 1600, 900, "German", true},
                                           ScreenCase{"Landscape1280x720German", 1280, 720, "German", true},
                                           // Nearly square, and far wider than tall.
                                           ScreenCase{"Landscape1000x900German", 1000, 900, "German", true},
                                           ScreenCase{"VeryWide4000x800", 4000, 800, "German", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tessmoor
