// Every panel of the menus, opened in a window of each size players use, portrait and
// landscape, in both languages, and measured with the window's own text renderer: every
// text lies inside the window and inside its frame (the plate it stands on, else the
// panel's card); no two texts and no two controls cover each other; from 800 x 600 up every
// text is drawn at least 12 real pixels high. Too small and too wide windows keep every
// panel whole and apart.
#include "GeometryCheck.h"
#include "cloud/HighscoreMenuController.h"
#include "cloud/SignInMenuController.h"
#include "core/GameController.h"
#include "core/SceneNames.h"
#include "persist/PersistentDataManager.h"
#include "shell/CrossPromoUIController.h"
#include "shell/LanguageMenuController.h"
#include "shell/PauseMenuController.h"
#include "shell/PlayMenuController.h"
#include "shell/ResultMenuController.h"
#include "shell/SaveLoadMenuController.h"
#include "shell/SettingsMenuController.h"
#include "support/TableHttp.h"
#include "ui/AlertDialogController.h"
#include "protocol/WeeklyLimits.h"
#include "weekly/InternetUtility.h"
#include "weekly/PlayerIdentity.h"
#include "weekly/UsernameMenuController.h"
#include "weekly/WeeklyChallengeLeaderboardMenuController.h"
#include "weekly/WeeklyChallengeResultMenuController.h"
#include "weekly/WeeklyRankedListController.h"

#include <functional>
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
};

void PrintTo(const ScreenCase& screen, std::ostream* out) {
    *out << screen.name;
}

// A panel: how it is opened over the scene's root, and the card that frames it.
struct PanelEntry {
    const char* name;
    std::function<Node&(Node& root)> open;
    const char* card = "menuFrame";
};

bool IsVeil(const Node& node) {
    return node.Name() == "veil" || node.Name() == "bottomBg" || node.Name() == "WaitOverlay";
}

bool IsUnder(const Node& node, const Node& ancestor) {
    for (const Node* p = &node; p; p = p->Parent())
        if (p == &ancestor)
            return true;
    return false;
}

// The sprite a text stands on inside the panel, else the panel's card. A caption that stands
// wholly beside its sprite (the result screen's "Set average" over its slot) is not on it: it
// must stay inside the card.
const Node& FrameWithin(const Node& text, const Box& letters, const Node& card) {
    if (const Node* frame = FrameOf(text); frame && !IsVeil(*frame)) {
        const Box on = WorldBox(*frame, {}, frame->drawable.size);
        if (letters.Overlaps(on))
            return *frame;
    }
    return card;
}

void CollectControls(const Node& node, std::vector<const Node*>& out) {
    if (!node.ActiveInHierarchy())
        return;
    if (node.collider && node.collider->enabled && !IsVeil(node))
        out.push_back(&node);
    for (const auto& child : node.Children())
        CollectControls(*child, out);
}

// Measures one open panel in a window of the case's size.
void CheckPanel(const Node& panel, const Node& card, const ScreenCase& screen) {
    const Box visible = ShownBy(screen.width, screen.height);
    const Box cardBox = WorldBox(card, {}, card.drawable.size);
    EXPECT_TRUE(cardBox.Inside(visible)) << "the card " << cardBox.Text() << " leaves the window " << visible.Text();

    std::vector<const Node*> parts;
    Collect(panel, parts);
    for (const Node* part : parts)
        if (part->drawable.kind == DrawKind::Sprite && !IsVeil(*part)) {
            const Box box = WorldBox(*part, {}, part->drawable.size);
            EXPECT_TRUE(box.Inside(visible)) << PathOf(*part) << " at " << box.Text() << " leaves the window";
        }

    const std::vector<MenuText> texts = MenuTexts(panel, screen.width, screen.height);
    EXPECT_GE(texts.size(), 2u) << "the panel shows no texts";
    for (const MenuText& text : texts) {
        const std::string what = text.path + " \"" + text.text + "\"";
        EXPECT_TRUE(text.letters.Inside(visible)) << what << " at " << text.letters.Text() << " leaves the window";
        const Node& frame = FrameWithin(*text.node, text.letters, card);
        const Box held = WorldBox(frame, {}, frame.drawable.size);
        EXPECT_TRUE(text.letters.Inside(held))
            << what << " at " << text.letters.Text() << " leaves its frame " << frame.Name() << " " << held.Text();
        if (screen.readable) {
            EXPECT_GE(text.pixels, kMinTextPixels) << what << " is " << text.pixels << " pixels high";
        }
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(texts[i].letters.Overlaps(texts[j].letters))
                << texts[i].path << " \"" << texts[i].text << "\" " << texts[i].letters.Text() << " covers "
                << texts[j].path << " \"" << texts[j].text << "\" " << texts[j].letters.Text();

    std::vector<const Node*> controls;
    CollectControls(panel, controls);
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const Node &a = *controls[i], &b = *controls[j];
            if (IsUnder(a, b) || IsUnder(b, a))
                continue;
            const Box boxA = WorldBox(a, a.collider->offset, a.collider->size);
            const Box boxB = WorldBox(b, b.collider->offset, b.collider->size);
            EXPECT_FALSE(boxA.Overlaps(boxB)) << PathOf(a) << " " << boxA.Text() << " covers " << PathOf(b) << " "
                                              << boxB.Text();
        }
}

// A board of two pages with the player's own entry on the second one: short and
// longest names, confirmed and unconfirmed scores, and six day scores for the week's board.
std::vector<WeeklyChallengeHighscoreData> BoardEntries() {
    std::vector<WeeklyChallengeHighscoreData> entries;
    for (int i = 0; i < 14; ++i) {
        WeeklyChallengeHighscoreData e;
        e.userid = i == 12 ? PlayerIdentity::Current().userID() : "other" + std::to_string(i);
        e.username = i % 3 == 0 ? std::string(protocol::maxUserNameLength, 'W') : "Player_" + std::to_string(1000 + i);
        e.score = std::to_string(9999 - 37 * i);
        e.weekdayIndex = "3";
        e.weeklyScores = "1520,1710,1390,1600,1480,1550";
        e.checked = i % 2 == 0 ? "1" : "0";
        entries.push_back(std::move(e));
    }
    return entries;
}

// A weekly board: of a day or of the week, waiting for its entries or showing them.
Node& OpenBoard(Node& root, int day, bool week, bool filled) {
    WeeklyChallengeLeaderboardMenuController& menu = WeeklyChallengeLeaderboardMenuController::Build(root);
    menu.Setup(day, week);
    if (filled) {
        menu.loadText->SetActive(false);
        menu.scrollUI->Show(BoardEntries(), PlayerIdentity::Current().userID(), week);
    }
    return menu.node();
}

class MenuScreensGeometryTest : public OffscreenTextTest<::testing::TestWithParam<ScreenCase>> {
protected:
    // Opens each panel in turn, lets it slide in and its contents settle, measures it and
    // takes it away again.
    void CheckEach(Engine& engine, const std::vector<PanelEntry>& panels, const ScreenCase& screen,
                   double settle = 1.2) {
        for (const PanelEntry& entry : panels) {
            SCOPED_TRACE(entry.name);
            Node& panel = entry.open(engine.scenes().SceneRoot());
            engine.RunFor(settle);
            const Node* card = panel.FindChild(entry.card);
            if (!card) {
                ADD_FAILURE() << "the panel has no card " << entry.card;
                continue;
            }
            CheckPanel(panel, *card, screen);
            if (screen.width > screen.height && screen.readable) {
                // Turned portrait, the open panel takes its portrait size and places again;
                // turned back, its landscape ones.
                const ScreenCase portrait{"turned portrait", 1080, 1920, screen.language, true};
                Resize(engine, portrait.width, portrait.height);
                EXPECT_FLOAT_EQ(VerticalScale(*card), 1) << "turned portrait";
                CheckPanel(panel, *card, portrait);
                Resize(engine, screen.width, screen.height);
                CheckPanel(panel, *card, screen);
            }
            panel.Destroy();
            engine.RunFor(0.1);
        }
    }
};

Node& MainMenu(Node& root) {
    Node* menu = root.FindChild("MainMenu");
    EXPECT_NE(menu, nullptr);
    return menu ? *menu : root;
}

TEST_P(MenuScreensGeometryTest, EveryPanelInsideTheWindowApartAndReadable) {
    const ScreenCase screen = GetParam();
    const sim::Options options = WindowOptions("play", screen.width, screen.height, screen.language);
    sim::SimGame game(options, 5);
    auto booted = game.Boot();
    ASSERT_TRUE(booted.ok()) << booted.error();
    ASSERT_TRUE(Localization::SetCurrentLanguage(screen.language));
    // The promoted games' list comes from the service at once, so that the cross promotion
    // panel shows its entries.
    Http::SetBackend(std::make_unique<TableHttp>(std::map<std::string, std::string>{
        {CrossPromoUIController::kListPath, ReadSource("server/data/CrossPromoGameDataJson.txt")}}));
    Engine& engine = game.engine();
    engine.RunFor(1.0);

    // Over the board.
    GameController& gc = game.Controller();
    CheckEach(engine,
              {{"pause", [&gc](Node& root) -> Node& { return PauseMenuController::Open(root, gc).node(); }},
               {"weekly result",
                [](Node& root) -> Node& {
                    WeeklyChallengeResultMenuController& menu = WeeklyChallengeResultMenuController::Build(root);
                    menu.Setup(1234, false);
                    menu.loadText->SetActive(false);
                    menu.scrollUI->Show(BoardEntries(), PlayerIdentity::Current().userID(), false);
                    return menu.node();
                },
                "Canvas"}},
              screen);
    // The result screen counts its scores in over a few seconds: once for a first game, once
    // for the game that fills the set, whose scores show their drop buttons. That one is still
    // counting its slots in when the window turns: each slot must land where the turned
    // window's arrangement puts it.
    const auto result = [&gc](Node&) -> Node& { return ResultMenuController::Open(gc).node(); };
    CheckEach(engine, {{"result", result}}, screen, 6.0);
    ASSERT_NE(PersistentDataManager::Instance(), nullptr);
    std::vector<HighscoreData>& scores = PersistentDataManager::Instance()->highscores.highscoreList;
    scores.assign(5, HighscoreData{GameMode::normal, 150});
    CheckEach(engine, {{"result filling the set", result}}, screen, 6.0);

    // Over the main menu, past the tutorial, so that every button and panel is there.
    PersistentDataManager::Instance()->generalSaveData.hasShownTutorialIntroduction = true;
    engine.scenes().LoadSceneNow(kMainScene);
    engine.RunFor(2.0);
    Node& net = engine.scenes().SceneRoot().CreateChild("net");
    InternetUtility& internet = net.AddComponent<InternetUtility>();
    CheckEach(
        engine,
        {{"modes", [](Node& root) -> Node& { return PlayMenuController::Open(MainMenu(root)).node(); }},
         {"save and load", [](Node& root) -> Node& { return SaveLoadMenuController::Open(MainMenu(root)).node(); }},
         {"settings",
          [](Node& root) -> Node& {
              SettingsMenuController& menu = SettingsMenuController::Build(MainMenu(root));
              menu.Display();
              return menu.node();
          }},
         {"language",
          [](Node& root) -> Node& {
              LanguageMenuController& menu = LanguageMenuController::Build(MainMenu(root));
              menu.Display();
              return menu.node();
          }},
         {"highscores",
          [](Node& root) -> Node& {
              HighscoreMenuController& menu = HighscoreMenuController::Build(MainMenu(root));
              menu.Display();
              return menu.node();
          }},
         {"highscores, filled",
          [](Node& root) -> Node& {
              HighscoreMenuController& menu = HighscoreMenuController::Build(MainMenu(root));
              menu.Display();
              // A board of short and longest names, more lines than the list shows at once.
              for (int i = 0; i < 16; ++i)
                  menu.currentScores.push_back({i + 1, i % 3 == 0 ? std::string(32, 'W') : "Player_" + std::to_string(i),
                                                99999 - 512 * i});
              menu.DisplayHighscore();
              return menu.node();
          }},
         {"cross promotion",
          [](Node& root) -> Node& {
              CrossPromoUIController& menu = CrossPromoUIController::Build(MainMenu(root));
              menu.Display();
              return menu.node();
          },
          "border"},
         {"username",
          [&internet](Node& root) -> Node& {
              UsernameMenuController& menu = UsernameMenuController::Build(root, internet);
              menu.Display(UserNameMenuType::setup);
              return menu.node();
          },
          "Canvas"},
         {"weekly day board", [](Node& root) -> Node& { return OpenBoard(root, 3, false, false); }, "Canvas"},
         {"weekly day board, filled", [](Node& root) -> Node& { return OpenBoard(root, 3, false, true); }, "Canvas"},
         {"weekly week board, filled", [](Node& root) -> Node& { return OpenBoard(root, 0, true, true); }, "Canvas"},
         {"sign-in", [](Node&) -> Node& { return SignInMenuController::Open([](ServiceResult<AccountData>) {}).node(); }},
         {"alert",
          [](Node&) -> Node& {
              return AlertDialogController::Show(Localization::Get("account.headline"),
                                                 Localization::Get("error.authFailed"),
                                                 {{Localization::Get("button.ok"), {}}, {Localization::Get("button.quit"), {}}})
                  .node();
          }}},
        screen);
    Http::SetBackend(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuScreensGeometryTest,
                         ::testing::Values(ScreenCase{"Landscape800x600", 800, 600, "English", true},
                                           ScreenCase{"Landscape1280x720", 1280, 720, "English", true},
                                           ScreenCase{"Landscape1600x900", 1600, 900, "English", true},
                                           ScreenCase{"Phone1080x1920", 1080, 1920, "English", true},
                                           // The German texts are the longer ones.
                                           ScreenCase{"Landscape800x600German", 800, 600, "German", true},
                                           ScreenCase{"Landscape1280x720German", 1280, 720, "German", true},
                                           ScreenCase{"Landscape1600x900German", 1600, 900, "German", true},
                                           ScreenCase{"Phone1080x1920German", 1080, 1920, "German", true},
                                           // Bad sizes: scaled down, still whole and apart.
                                           ScreenCase{"Tiny200x300", 200, 300, "English", false},
                                           ScreenCase{"VeryWide4000x800German", 4000, 800, "German", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tessmoor
