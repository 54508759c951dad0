// The tutorial played headless through synthetic touches: its order of steps, the two
// hand-overs to the board, the flag, and input that must change nothing.
#include "core/BoardController.h"
#include "core/Card.h"
#include "core/DraftController.h"
#include "core/GameController.h"
#include "core/GamePool.h"
#include "core/HexTile.h"
#include "core/KingdomUIController.h"
#include "core/view/HexTileUI.h"
#include "core/view/UIController.h"
#include "persist/PersistentDataManager.h"
#include "persist/PersistentRecords.h"
#include "persist/PreferenceKeys.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Localization.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"
#include "platform/PreferenceStore.h"
#include "platform/TouchDriver.h"
#include "sim/SimGame.h"
#include "shell/PauseMenuController.h"
#include "shell/SettingsMenuController.h"
#include "shell/TextUtility.h"
#include "sim/SimTutorial.h"
#include "tutorial/TutorialController.h"
#include "tutorial/TutorialSeen.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessmoor {
namespace {

using sim::SimGame;

// The steps as the script lists them, topic by topic.
std::vector<std::string> ScriptOrder() {
    // Each pair is a topic and its number of steps: 3 + 5 + 8 + 11 + 9 + 6 + 5 + 4 = 51 steps,
    // from "intro / 1" to "gameend / 4". A step added to or taken from the script has to be
    // counted here too.
    const std::vector<std::pair<std::string, int>> topics{{"intro", 3},        {"powercrystals", 5}, {"cards", 8},
                                                          {"manabar", 11},     {"crystalscore", 9},  {"locking", 6},
                                                          {"refresh", 5},      {"gameend", 4}};
    std::vector<std::string> steps;
    for (const auto& [topic, count] : topics)
        for (int step = 1; step <= count; ++step)
            steps.push_back(topic + " / " + std::to_string(step));
    // The closing entry makes 52 in all. It is a marker and not a step, so the test of the texts
    // leaves it out.
    steps.push_back("the end");
    return steps;
}

class TutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences::Use(nullptr);
        Boot();
    }

    // The assertion is fatal. When the boot fails inside SetUp, gtest skips the test body, so the
    // tests use game_ without checking it themselves.
    void Boot() {
        sim::Options options;
        options.command = "tutorial";
        game_ = std::make_unique<SimGame>(options, 7);
        auto booted = game_->Boot();
        ASSERT_TRUE(booted.ok()) << booted.error();
    }

    // The controllers are looked up through game_ on every call and not kept. After a scene reload
    // or the end of the tutorial, the same helpers therefore read the controller the game has
    // then.
    GameController& gc() const { return game_->Controller(); }
    TutorialController& tutorial() const { return *gc().tutorialController; }
    Engine& engine() const { return game_->engine(); }
    TouchDriver touch() const { return TouchDriver(engine()); }
    Vec3 Neutral() const { return gc().boardAnchor->WorldPosition(); }

    // Taps until the script stands at (type, step) and waits for the player there.
    void TapUntil(TutorialType type, int step) {
        // Each round waits until the script accepts a tap, then sends one. The limit of 80 lies
        // above the 51 steps of the script, so a run that makes progress does not reach it. A
        // fatal failure in here only leaves this helper; the calling test goes on with its next
        // line.
        for (int i = 0; i < 80 && !(tutorial().IsAt(type, step) && tutorial().canContinue); ++i) {
            ASSERT_TRUE(engine().RunUntil([this] { return tutorial().canContinue; }, 20000))
                << "the script hangs at " << ToString(tutorial().currentTutorialType) << " / "
                << tutorial().currentTutorialStep;
            // The wait above may itself have ended at the wanted step. Leaving before the tap
            // keeps the script there, with canContinue already true.
            if (tutorial().IsAt(type, step))
                break;
            // After these two steps the script waits for a placed or a locked card, which taps on
            // the neutral point do not deliver. The check comes after the one for the target, so a
            // test may still stop at manabar 11 itself and start the hand-over on its own.
            ASSERT_FALSE(tutorial().IsAt(TutorialType::manabar, 11) || tutorial().IsAt(TutorialType::locking, 4))
                << "TapUntil does not cross a hand-over";
            touch().Tap(Neutral());
        }
        // The loop can also end because its 80 rounds are used up.
        ASSERT_TRUE(tutorial().IsAt(type, step));
    }

    std::unique_ptr<SimGame> game_;
};

TEST_F(TutorialTest, RunsEveryStepInOrderAndEndsInANewNormalGameWithTheFlagStored) {
    // Where the one placement went, seen when the script comes back from it.
    int godsAfterPlacement = -1;
    // The negative start values mean "not seen yet". If the script passed by crystalscore 1
    // unnoticed, the checks on both numbers would fail.
    float fireValue = -1;
    bool onFreeTile = false;
    // Called by PlayTutorial while the script runs. It has to take its samples then, because the
    // board is empty again once the new game has started. An empty result reports no fault.
    const auto look = [&](SimGame& g) -> std::optional<std::string> {
        GameController& c = g.Controller();
        // Only the first visit counts: once godsAfterPlacement is 0 or more, later calls leave the
        // three samples alone.
        if (c.tutorialController->IsAt(TutorialType::crystalscore, 1) && godsAfterPlacement < 0) {
            godsAfterPlacement = static_cast<int>(c.boardController->gameHexTiles.size());
            fireValue = c.boardController->CrystalOf(KingdomType::Fire)->kingdomValue;
            onFreeTile = c.boardController->TileAt(1, 4)->currentCreature != nullptr;
        }
        return std::nullopt;
    };
    const auto played = sim::PlayTutorial(*game_, {}, look);
    ASSERT_TRUE(played.ok()) << played.error();
    EXPECT_EQ(played.value().steps, ScriptOrder());
    EXPECT_TRUE(played.value().storedAsShown);
    EXPECT_TRUE(played.value().nextGameReady);

    // FireCreature3 (value 2, gains 3 per kingdom of its tile) on the tile no crystal points at.
    EXPECT_EQ(godsAfterPlacement, 1);
    EXPECT_TRUE(onFreeTile);
    // With no kingdom on the tile the gain is 3 x 0, so the Fire crystal receives the bare 2.
    EXPECT_FLOAT_EQ(fireValue, 2.0f);

    // From here on gc() is the controller of the game that followed the tutorial.
    EXPECT_FALSE(gc().isTutorial);
    EXPECT_EQ(gc().gameMode, GameMode::normal);
    EXPECT_TRUE(gc().boardController->gameHexTiles.empty()) << "the new game starts on an empty board";
    for (int i = 0; i < DraftController::kSlotCount; ++i)
        EXPECT_NE(gc().draftController->SlotCard(i), nullptr) << "slot " << i;
    // These pieces are hidden when the tutorial starts, so the game after it must have them all
    // back.
    for (Node* hud : {gc().uIController->lockButton, gc().uIController->refreshButton, gc().uIController->ScoreUI,
                      gc().uIController->manaBar, gc().uIController->deckUI})
        EXPECT_TRUE(hud->ActiveInHierarchy()) << hud->Name();
    // Removed bubbles and arrows go back to the pool once they have faded.
    engine().RunFor(2.0);
    ObjectPool& pool = GamePool();
    EXPECT_EQ(pool.TakenCount("TutorialBubble"), 0u);
    EXPECT_EQ(pool.TakenCount("TutorialArrow"), 0u);
}

TEST_F(TutorialTest, TheFlagIsStoredAtTheStartSoThatLeavingDoesNotRepeatIt) {
    EXPECT_TRUE(gc().isTutorial);
    // Nothing has been tapped yet, so booting into the tutorial was enough to store the flag.
    EXPECT_TRUE(IsTutorialStoredAsShown(Preferences::Get())) << "stored before the first tap";
    // Leaves the script in its third topic, far from its end. If the flag were stored only at the
    // end, the reload below would open the tutorial again.
    TapUntil(TutorialType::cards, 2);
    auto reloaded = game_->ReloadGameScene();
    ASSERT_TRUE(reloaded.ok()) << reloaded.error();
    EXPECT_FALSE(gc().isTutorial);
    EXPECT_TRUE(gc().IsReady());
}

TEST_F(TutorialTest, TheBoardIsBuiltPieceByPieceAndTheHudComesStepByStep) {
    UIController& ui = *gc().uIController;
    // Before the board is built: every tile and crystal at scale zero, the HUD hidden.
    for (HexTile* tile : gc().boardController->gridHexTiles)
        EXPECT_EQ(tile->node().localScale.x, 0.0f);
    for (Node* hud : {ui.lockButton, ui.refreshButton, ui.manaBar, ui.deckUI, ui.ScoreUI, ui.buttonFrameL,
                      ui.buttonFrameR})
        EXPECT_FALSE(hud->ActiveInHierarchy()) << hud->Name();
    EXPECT_TRUE(ui.pauseButton->ActiveInHierarchy()) << "the pause menu stays reachable";

    // The way here leads through intro 3, which builds the board: the tiles grow from scale 0 to 1
    // while their icons stay transparent.
    TapUntil(TutorialType::powercrystals, 1);
    for (HexTile* tile : gc().boardController->gridHexTiles) {
        EXPECT_FLOAT_EQ(tile->node().localScale.x, 1.0f);
        for (const auto& icons : tile->hexTileUI->kingdomIcons)
            for (Node* icon : icons)
                EXPECT_EQ(icon->color.a, 0.0f) << "icons wait for their crystal's reveal";
    }
    EXPECT_EQ(tutorial().arrowTargets.size(), 6u) << "one arrow above each crystal's value";
    for (int i = 0; i < DraftController::kSlotCount; ++i)
        EXPECT_EQ(gc().draftController->SlotCard(i), nullptr) << "the tutorial's draft deals no card";

    // By the last step of this topic every crystal has had its reveal, so the icons that were at
    // alpha 0 above must now be opaque.
    TapUntil(TutorialType::powercrystals, 5);
    for (HexTile* tile : gc().boardController->gridHexTiles)
        for (const auto& icons : tile->hexTileUI->kingdomIcons)
            for (Node* icon : icons) {
                // Icons that are inactive or have no sprite show nothing on the board, so their
                // alpha is not checked.
                if (!icon->drawable.sprite.empty() && icon->ActiveInHierarchy()) {
                    EXPECT_FLOAT_EQ(icon->color.a, 1.0f) << icon->drawable.sprite << " revealed";
                }
            }

    TapUntil(TutorialType::cards, 3);
    EXPECT_TRUE(ui.deckUI->ActiveInHierarchy());
    // Fatal, because the next line reads through the pointer.
    ASSERT_NE(gc().draftController->SlotCard(0), nullptr);
    EXPECT_EQ(gc().draftController->SlotCard(0)->cardName, CardName::FireCreature3);
    // Only the first slot is filled: the lesson works with a single known card.
    EXPECT_EQ(gc().draftController->SlotCard(1), nullptr);
    EXPECT_FALSE(ui.manaBar->ActiveInHierarchy());
    // The HUD arrives in the order deck, mana bar, lock button. Each stop checks a piece that has
    // come together with one that must still be hidden.
    TapUntil(TutorialType::manabar, 2);
    EXPECT_TRUE(ui.manaBar->ActiveInHierarchy());
    EXPECT_FALSE(ui.lockButton->ActiveInHierarchy());
}

TEST_F(TutorialTest, APressAloneOrTwoFingersNeverContinue) {
    ASSERT_TRUE(tutorial().IsAt(TutorialType::intro, 1));
    ASSERT_TRUE(tutorial().canContinue);
    // Press and release are sent apart, with half a second between them, to show which of the two
    // moves the script. A plain Tap could not tell.
    touch().Began(Neutral());
    engine().RunFor(0.5);
    EXPECT_TRUE(tutorial().IsAt(TutorialType::intro, 1)) << "a press is not enough";
    touch().Ended(Neutral());
    EXPECT_TRUE(tutorial().IsAt(TutorialType::intro, 2)) << "the release continues";

    // Without this wait the test would prove nothing: a step that is still running ignores a
    // single finger as well.
    ASSERT_TRUE(engine().RunUntil([this] { return tutorial().canContinue; }, 20000));
    const Vec2 at = engine().camera().WorldToScreen(Neutral());
    // Both touches begin in one frame and end in the next, 40 pixels apart, so at no time is one
    // finger alone on the screen. They are fed to the input directly, since each driver call used
    // here handles a single touch.
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Ended}) {
        engine().input().FeedTouches({Touch{0, at, phase}, Touch{1, Vec2{at.x + 40, at.y}, phase}});
        engine().RunFrame(engine().FixedStep());
    }
    engine().RunFor(0.5);
    EXPECT_TRUE(tutorial().IsAt(TutorialType::intro, 2)) << "two fingers do nothing";
}

TEST_F(TutorialTest, TapsWhileAStepRunsAreIgnoredAndRefreshTwoTakesItsTapAtOnce) {
    TapUntil(TutorialType::intro, 3);
    // This tap is the valid one that sets off the building of the board. The taps in the loop
    // below come while that runs.
    touch().Tap(Neutral());
    // intro 3 builds the board for several seconds; taps meanwhile change nothing.
    for (int i = 0; i < 10 && !tutorial().canTap; ++i) {
        // Up to ten taps with 0.4 seconds between them. The loop stops as soon as canTap is true,
        // because a tap from then on could rightly count.
        touch().Tap(Neutral());
        engine().RunFor(0.4);
    }
    ASSERT_TRUE(engine().RunUntil([this] { return tutorial().canContinue; }, 20000));
    // Exactly one step further: a tap that had been remembered during the building would have
    // carried the script past this one.
    EXPECT_TRUE(tutorial().IsAt(TutorialType::powercrystals, 1));

    // When each step began to wait for its tap: locking 2 waits a second after its text,
    // refresh 2 takes the tap as soon as its text changes.
    std::map<std::string, double> readyAt;
    const auto look = [&](SimGame& g) -> std::optional<std::string> {
        const TutorialController& t = *g.Controller().tutorialController;
        // The key joins topic and step, such as "locking2", and the value is the engine's time and
        // not the real clock. Steps that were not seen would read as 0, and a difference of 0
        // fails both checks below.
        readyAt[std::string(ToString(t.currentTutorialType)) + std::to_string(t.currentTutorialStep)] =
            g.engine().time().time;
        return std::nullopt;
    };
    const auto played = sim::PlayTutorial(*game_, {}, look);
    ASSERT_TRUE(played.ok()) << played.error();
    // One second before the text and one after it make 2.0. In refresh 2 the second wait is
    // missing, which leaves 1.0. The tolerance of 0.1 leaves room for the frames the tap itself
    // takes.
    EXPECT_NEAR(readyAt["locking2"] - readyAt["locking1"], 2.0, 0.1) << "wait, text, wait";
    EXPECT_NEAR(readyAt["refresh2"] - readyAt["refresh1"], 1.0, 0.1) << "wait, text, tap at once";
}

TEST_F(TutorialTest, TheLockLessonTakesOnlyALockAndGivesTheLockBackAfterwards) {
    sim::TutorialMischief none;
    // Findings are collected and judged after the run, so a fault at locking 5 does not keep
    // refresh 1 from being looked at.
    std::vector<std::string> faults;
    bool checkedFive = false, checkedRefresh = false;
    const auto look = [&](SimGame& g) -> std::optional<std::string> {
        GameController& c = g.Controller();
        TutorialController& t = *c.tutorialController;
        // Counts the locked cards over all slots; an empty slot gives a null card and is passed
        // over.
        int locked = 0;
        for (int i = 0; i < DraftController::kSlotCount; ++i)
            if (Card* card = c.draftController->SlotCard(i); card && card->isLocked)
                ++locked;
        // The flag limits the check to the first visit and also records that the step was reached.
        if (t.IsAt(TutorialType::locking, 5) && !checkedFive) {
            checkedFive = true;
            if (locked != 1)
                faults.push_back("locking 5: " + std::to_string(locked) + " cards locked");
            // The lock has been made by now, so the hand-over is finished and the board must be
            // closed again.
            if (c.canTap)
                faults.push_back("locking 5: the board still takes input");
        }
        if (t.IsAt(TutorialType::refresh, 1) && !checkedRefresh) {
            checkedRefresh = true;
            // Two things must hold: no card is still locked from the lesson, and the player is
            // allowed to lock one again.
            if (locked != 0 || !c.canLockCard)
                faults.push_back("refresh 1: the lock was not given back");
        }
        return std::nullopt;
    };
    const auto played = sim::PlayTutorial(*game_, none, look);
    ASSERT_TRUE(played.ok()) << played.error();
    // If the script did not reach one of the two steps, the list of faults would be empty for the
    // wrong reason.
    EXPECT_TRUE(checkedFive && checkedRefresh);
    // gtest evaluates the streamed message only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(faults.empty()) << faults.front();
}

// The name becomes part of the gtest name, so it may hold only letters, digits and underscores,
// and must differ from case to case.
struct MischiefCase {
    const char* name;
    sim::TutorialMischief mischief;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in ::testing::Test a
// second time, next to the one TutorialTest already derives from.
class TutorialBadInputTest : public TutorialTest, public ::testing::WithParamInterface<MischiefCase> {};

TEST_P(TutorialBadInputTest, NeitherSkipsAStepNorHangs) {
    const auto played = sim::PlayTutorial(*game_, GetParam().mischief);
    ASSERT_TRUE(played.ok()) << played.error();
    // Comparing the whole list catches a step that was skipped, repeated or taken out of order
    // because of the bad input.
    EXPECT_EQ(played.value().steps, ScriptOrder());
    EXPECT_TRUE(played.value().nextGameReady);
}

// Each case switches on exactly one of the three flags, so a failing name tells which kind of
// input broke the script. The first one runs as
// Mischief/TutorialBadInputTest.NeitherSkipsAStepNorHangs/TapsDuringSteps.
INSTANTIATE_TEST_SUITE_P(Mischief, TutorialBadInputTest,
                         ::testing::Values(MischiefCase{"TapsDuringSteps", {true, false, false}},
                                           MischiefCase{"DropOnATileThatRefuses", {false, true, false}},
                                           MischiefCase{"DragWhileALockIsAskedFor", {false, false, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TutorialTest, WhilePausedTapsDoNotContinueAndClosingDuringAHandOverGivesTheBoardBack) {
    Node& hud = *gc().uIController->node().Parent();
    // Opens the menu and lets 0.6 seconds pass before the test goes on. Every opening assigns the
    // pointer anew, so the test does not rely on the menu it closed before.
    const auto openPause = [&] {
        PauseMenuController& pause = PauseMenuController::Open(hud, gc());
        engine().RunFor(0.6);
        return &pause;
    };
    ASSERT_TRUE(tutorial().canContinue);
    PauseMenuController* pause = openPause();
    EXPECT_FALSE(tutorial().canContinue);
    EXPECT_FALSE(pause->abandonText->Parent()->ActiveSelf()) << "no abandon in the tutorial";
    touch().Tap({0, -1050, 0});
    engine().RunFor(0.5);
    EXPECT_TRUE(tutorial().IsAt(TutorialType::intro, 1)) << "taps while paused do not continue";
    pause->Back();
    engine().RunFor(0.6);
    // Back must restore what held before the pause. The script was waiting for a tap and the board
    // was closed, so it has to stay closed.
    EXPECT_FALSE(gc().canTap) << "Back gives the board no input outside a hand-over";
    touch().Tap(Neutral());
    EXPECT_TRUE(tutorial().IsAt(TutorialType::intro, 2)) << "the next release after Back continues";

    TapUntil(TutorialType::manabar, 11);
    // TapUntil stops at manabar 11 while the script still waits for a tap. This tap starts the
    // hand-over, and only then does the board take input.
    touch().Tap(Neutral());
    ASSERT_TRUE(engine().RunUntil([this] { return tutorial().IsInHandOver(); }, 20000));
    pause = openPause();
    EXPECT_FALSE(gc().canTap) << "the pause menu takes the board's input";
    pause->Back();
    engine().RunFor(1.0); // the menu slides away
    // The opposite of the first pause: here the board was open before the menu. If it stayed
    // closed, the card could not be placed and the script would wait forever.
    EXPECT_TRUE(gc().canTap) << "the hand-over goes on after the pause menu";
    EXPECT_FALSE(tutorial().canContinue) << "and the script still waits for the placement";

    // Paused while the placement runs: Back gives nothing early, the turn's end moves on.
    Card* card = gc().draftController->SlotCard(0);
    HexTile* tile = gc().boardController->TileAt(1, 4);
    ASSERT_TRUE(card && tile);
    // The drag starts the turn, which closes the board by itself. The pause that follows therefore
    // meets a board that is closed for another reason than the menu.
    game_->DragCardToTile(*card, *tile);
    ASSERT_FALSE(gc().canTap) << "the placement has begun";
    pause = openPause();
    pause->Back();
    // The turn may or may not have ended during the pause, so neither half is wrong alone. Open
    // input while the script still stands at manabar 11 would be the fault, since the player could
    // then place a second card.
    EXPECT_FALSE(gc().canTap && tutorial().IsAt(TutorialType::manabar, 11))
        << "no input handed out in the middle of the turn";
    // No tap is sent here: the end of the turn alone has to carry the script to the next topic.
    ASSERT_TRUE(engine().RunUntil([this] { return tutorial().IsAt(TutorialType::crystalscore, 1); }, 20000));
    EXPECT_FALSE(gc().canTap);
}

// Does not use the fixture, which boots straight into the tutorial. This one needs an ordinary
// game first, so that there is a saved game when the tutorial begins.
TEST(TutorialFromSettingsTest, WithAGameSavedTheEndLeadsToTheMainMenuAndKeepsTheGame) {
    Preferences::Use(nullptr);
    sim::Options options;
    options.command = "play";
    SimGame game(options, 5);
    auto booted = game.Boot();
    ASSERT_TRUE(booted.ok()) << booted.error();
    const auto& stored = PersistentDataManager::Instance()->generalSaveData.gameState;
    ASSERT_TRUE(stored && !stored->empty()) << "a new game is saved at its start";
    // A copy, because stored refers to the live save data. Compared with that reference at the
    // end, the state would only be compared with itself.
    const std::string saved = *stored;

    // The settings menu's tutorial button, pressed by a finger.
    SettingsMenuController& menu = SettingsMenuController::Build(*game.Controller().node().Parent());
    menu.Display();
    game.engine().RunFor(0.6);
    // The text is a child of the button, so the finger goes to the parent's position.
    TouchDriver(game.engine()).Tap(menu.tutorialButtonText->Parent()->WorldPosition());
    ASSERT_TRUE(game.engine().RunUntil(
        [] {
            // The instance is fetched anew on each call and may be null while one scene gives way
            // to the next.
            const GameController* gc = GameController::Instance();
            return gc && gc->isTutorial && gc->tutorialController->canContinue;
        },
        20000))
        << "the game scene opened again with the tutorial";

    const auto played = sim::PlayTutorial(game);
    ASSERT_TRUE(played.ok()) << played.error();
    EXPECT_EQ(played.value().steps, ScriptOrder());
    // Here the script ends in the main menu and no new game is started. Without a saved game it
    // goes on to a new one, as the first test of the fixture checks.
    EXPECT_TRUE(played.value().endedInMainMenu);
    EXPECT_FALSE(played.value().nextGameReady);
    const auto& after = PersistentDataManager::Instance()->generalSaveData.gameState;
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(*after, saved) << "the saved game waits, untouched";
    EXPECT_TRUE(IsTutorialStoredAsShown(Preferences::Get()));
}

TEST(TutorialTextsTest, EveryStepHasItsTextInBothLanguagesWithOnlyKnownIconTags) {
    Assets::SetRootFromEnvironment(TESSMOOR_ASSET_DIR);
    const auto loaded = Localization::Load();
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const std::vector<std::string> order = ScriptOrder();
    // The bound i + 1 leaves out the last entry, "the end", which has no text.
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        const std::string& step = order[i];
        const std::size_t slash = step.find(" / ");
        // The separator is three characters long, hence slash + 3. "intro / 1" has it at position
        // 5 and becomes "tutorial.intro.step.1".
        const std::string term = "tutorial." + step.substr(0, slash) + ".step." + step.substr(slash + 3);
        std::string english;
        for (const char* language : {"English", "German"}) {
            ASSERT_TRUE(Localization::SetCurrentLanguage(language));
            ASSERT_TRUE(Localization::Has(term)) << term << " in " << language;
            const std::string text = Localization::Get(term);
            // Guards against an entry that exists but holds only a placeholder or a stray word.
            EXPECT_GT(text.size(), 15u) << term << " in " << language;
            // Every tag is one the icon replacement knows: none is left behind.
            EXPECT_EQ(TextUtility::GetTextWithIcons(text, false).find('#'), std::string::npos)
                << term << " in " << language << ": " << text;
            // English comes first in the list, so the first pass keeps its text and the German
            // pass is compared with it.
            if (english.empty())
                english = text;
            else
                EXPECT_NE(text, english) << term << " is not translated";
        }
    }
    // The current language is shared by the whole process, so it is set back for the tests that
    // run later.
    Localization::SetCurrentLanguage("English");
}

TEST(TutorialSeenTest, MarksTheFlagAndKeepsTheOtherRecords) {
    MemoryPreferenceStore store;
    // The store is still empty, so this call has to create the whole record and not just change a
    // flag in one.
    ASSERT_TRUE(StoreTutorialAsShown(store).ok());
    PersistentData envelope;
    GeneralSaveData general;
    std::vector<std::string> faults;
    // The data is nested: the envelope holds each record as a string of its own. Reading the flag
    // therefore takes two steps, first the envelope, then the general record inside it.
    ReadPersistentData(store.GetString(prefs::persistenData), envelope, faults);
    ReadGeneralSaveData(envelope.generalSaveDataData, general, faults);
    EXPECT_TRUE(faults.empty());
    EXPECT_TRUE(general.hasShownTutorialIntroduction);
    EXPECT_TRUE(general.hasResetHighscore) << "a new player's store";

    general.totalGamesPlayed = 12;
    // The flag goes back to false while the other fields get values that stand out, so the next
    // call has one thing to change and several to preserve.
    general.hasShownTutorialIntroduction = false;
    // The quotes matter: this string is written into the general record and that one into the
    // envelope, so it comes back unchanged only if both layers escape it.
    general.gameState = "{\"saved\":1}";
    envelope.generalSaveDataData = WriteGeneralSaveData(general);
    envelope.highscoresData = "{\"bestGameHighscore\":321}";
    store.SetString(prefs::persistenData, WritePersistentData(envelope));
    ASSERT_TRUE(StoreTutorialAsShown(store).ok());
    PersistentData after;
    GeneralSaveData read;
    ReadPersistentData(store.GetString(prefs::persistenData), after, faults);
    ReadGeneralSaveData(after.generalSaveDataData, read, faults);
    EXPECT_TRUE(read.hasShownTutorialIntroduction);
    EXPECT_EQ(read.totalGamesPlayed, 12);
    EXPECT_EQ(read.gameState, general.gameState);
    EXPECT_EQ(after.highscoresData, envelope.highscoresData);

    store.SetString(prefs::persistenData, "not json");
    EXPECT_FALSE(StoreTutorialAsShown(store).ok()) << "unreadable data is not overwritten";
    // A failed call must leave the stored string as it was, since replacing it would throw away
    // whatever it held.
    EXPECT_EQ(store.GetString(prefs::persistenData), "not json");
}

} // namespace
} // namespace tessmoor
