/*
 * Plays the tutorial script from its first position to its end through synthetic touches and fails
 * at the first thing out of order. Each round of the loop in PlayTutorial waits until the script
 * asks for something, checks that nothing has moved meanwhile, makes one action (a tap, the
 * placement or the lock) and compares the position reached with the one Next computes. The
 * variable at holds the position the round started from and here() reads the present one, so
 * comparing the two tells whether the script moved.
 */
#include "sim/SimTutorial.h"

#include "core/BoardController.h"
#include "core/Card.h"
#include "core/DraftController.h"
#include "core/GameController.h"
#include "core/HexTile.h"
#include "core/SceneNames.h"
#include "core/view/UIController.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/PreferenceStore.h"
#include "platform/TouchDriver.h"
#include "sim/SimGame.h"
#include "tutorial/TutorialController.h"
#include "tutorial/TutorialSeen.h"

namespace tessmoor::sim {
namespace {
constexpr int kMaxActions = 200;
constexpr int kMaxFramesPerWait = 20000;

// The defaulted comparison includes ended, so the last step while it runs and the same step after
// the end are different positions.
struct Position {
    TutorialType type = TutorialType::intro;
    int step = 1;
    bool ended = false;
    bool operator==(const Position&) const = default;
};

std::string Describe(const Position& p) {
    return p.ended ? std::string("the end") : std::string(ToString(p.type)) + " / " + std::to_string(p.step);
}

// Where a tap (or the game's check after a hand-over) takes the script from p.
Position Next(const Position& p) {
    // The end keeps the last topic and step and only sets the flag, which is also how here()
    // reports it, so the two compare equal.
    if (p.type == TutorialType::gameend && p.step == TutorialStepCount(p.type))
        return {p.type, p.step, true};
    if (p.step < TutorialStepCount(p.type))
        return {p.type, p.step + 1};
    // Topics follow each other in the order of the enumerators: after the last step of one comes
    // step 1 of the next, so reordering the enum changes the expected script.
    return {static_cast<TutorialType>(static_cast<int>(p.type) + 1), 1};
}

} // namespace

Result<TutorialReport> PlayTutorial(SimGame& game, const TutorialMischief& mischief, const TutorialStepCheck& check) {
    Engine& engine = game.engine();
    // The end may leave the game scene: the scene's objects are held by handles.
    Handle<GameController> gc(&game.Controller());
    Handle<TutorialController> tutorial(gc->tutorialController);
    if (!tutorial || !gc->isTutorial)
        return Error{"the game scene did not start the tutorial"};
    TouchDriver touch(engine);
    TutorialReport report;
    const auto ended = [&] { return !gc || !tutorial || !gc->isTutorial; };
    Position last;
    // Once the scene is gone there is nothing to read, so the position last seen is kept and only
    // marked as ended.
    const auto here = [&] {
        if (gc && tutorial)
            last = Position{tutorial->currentTutorialType, tutorial->currentTutorialStep, !gc->isTutorial};
        else
            last.ended = true;
        return last;
    };
    const auto waitForScript = [&] {
        return engine.RunUntil(
            [&] { return ended() || (tutorial->canTap && tutorial->canContinue) || tutorial->IsInHandOver(); },
            kMaxFramesPerWait);
    };
    // A place on the screen that is no control: taps there only continue the script.
    const auto neutral = [&gc] { return gc->boardAnchor->WorldPosition(); };

    Position at = here();
    report.steps.push_back(Describe(at));
    for (int action = 0; action < kMaxActions && !ended(); ++action) {
        // The stray tap is limited to running steps: in a hand-over the script waits for the
        // board, not for a tap.
        if (mischief.tapDuringSteps && !tutorial->canTap && !tutorial->IsInHandOver()) {
            touch.Tap(neutral());
            if (here() != at)
                return Error{"a tap while " + Describe(at) + " was running moved the script"};
        }
        if (!waitForScript())
            return Error{"the tutorial hangs at " + Describe(here())};
        if (ended())
            break;
        if (auto fault = game.CheckInvariants())
            return Error{"at " + Describe(here()) + ": " + *fault};
        if (here() != at)
            return Error{"the script moved from " + Describe(at) + " to " + Describe(here()) + " without a tap"};
        if (check)
            if (auto fault = check(game))
                return Error{"at " + Describe(at) + ": " + *fault};

        DraftController& draft = *gc->draftController;
        // Read before the tap, while the script is known to stand at this position. These two
        // positions take two rounds: the first taps and gets the hand-over, the second finds
        // IsInHandOver true and places or locks. The step is still listed once in the report,
        // since steps are added only when the position changes.
        const bool handOverNext = tutorial->IsAt(TutorialType::manabar, 11) || tutorial->IsAt(TutorialType::locking, 4);
        if (!tutorial->IsInHandOver()) {
            touch.Tap(neutral());
            ++report.taps;
            if (handOverNext) {
                // The script gives the board to the player and waits for the game.
                if (!engine.RunUntil([&] { return tutorial->IsInHandOver(); }, kMaxFramesPerWait))
                    return Error{"the tap at " + Describe(at) + " did not hand the board over"};
                if (here() != at)
                    return Error{"the hand-over at " + Describe(at) + " moved the script"};
                continue;
            }
        } else if (tutorial->IsAt(TutorialType::manabar, 11)) {
            Card* card = draft.SlotCard(0);
            HexTile* tile = gc->boardController->TileAt(1, 4);
            if (!card || !tile)
                return Error{"the placement has no card in slot 0 or no tile (1, 4)"};
            if (mischief.dropOnRefusingTile) {
                HexTile* refusing = nullptr;
                for (HexTile* other : gc->boardController->gridHexTiles)
                    if (!refusing && !gc->TileAcceptsCard(*other, *card->cardData))
                        refusing = other;
                if (!refusing)
                    return Error{"no tile of this board refuses the god: the drop cannot be tried"};
                game.DragCardToTile(*card, *refusing);
                // Undone means all of these: input is open again, the tile has no creature, the
                // script stands still and the card shows again.
                if (!engine.RunUntil([&] { return gc->canTap; }, kMaxFramesPerWait) || refusing->currentCreature ||
                    here() != at || !card->cardIsVisible)
                    return Error{"a drop on a tile that refuses the god was not undone"};
            }
            game.DragCardToTile(*card, *tile);
        } else {
            Card* card = draft.SlotCard(0);
            if (!card)
                return Error{"the lock has no card in slot 0"};
            // The attempted drag comes before the real lock, so the lock that follows also shows
            // that the game still takes input.
            if (mischief.dragDuringLock) {
                const Vec3 from = card->node().WorldPosition();
                touch.DragAlong({from, from + Vec3{0, 400, 0}}, 6, 6);
                engine.RunFor(0.5);
                if (!card->cardIsVisible || here() != at)
                    return Error{"a card was dragged while the script waited for a lock"};
            }
            // The button comes first and the card after a short pause; it takes both taps to make
            // the lock.
            touch.Tap(gc->uIController->lockButton->WorldPosition());
            engine.RunFor(0.3);
            touch.Tap(card->node().WorldPosition());
        }
        // The script is past this position once it runs the next step (or has ended).
        const Position expected = Next(at);
        if (!engine.RunUntil([&] { return ended() || here() != at; }, kMaxFramesPerWait))
            return Error{"the action at " + Describe(at) + " did not move the script on"};
        // Any change of position ends the wait above, so a skipped or wrongly ordered step is
        // caught here by the exact comparison.
        if (here() != expected)
            return Error{"the script went from " + Describe(at) + " to " + Describe(here()) + ", not to " +
                         Describe(expected)};
        at = here();
        report.steps.push_back(Describe(at));
    }
    if (!ended())
        return Error{"the tutorial did not end within " + std::to_string(kMaxActions) + " actions"};
    report.storedAsShown = IsTutorialStoredAsShown(Preferences::Get());
    // Then either a new game in this scene, or the main menu behind the load overlay.
    engine.RunUntil([&] { return (gc && gc->IsReady()) || engine.scenes().ActiveSceneName() == kMainScene; },
                    kMaxFramesPerWait);
    // The handle is tested first because leaving for the main menu takes the controller away with
    // its scene.
    report.nextGameReady = gc && gc->IsReady();
    report.endedInMainMenu = engine.scenes().ActiveSceneName() == kMainScene;
    if (report.nextGameReady)
        if (auto fault = game.CheckInvariants())
            return Error{"the game after the tutorial: " + *fault};
    return report;
}

} // namespace tessmoor::sim
