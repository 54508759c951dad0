/*
 * Plays the tutorial as a script whose place is the pair currentTutorialType and
 * currentTutorialStep. CoNextTutorialStep closes input and runs the step, and Tap opens input
 * again at its end; Update then passes touches to CoHandleTouch, and a release leads to
 * CoContinueTutorial, which moves the place on and runs the next step. At two places HandOver
 * gives input to the board instead, and ResumeAfterPlacement or CoLockCardAndResume takes it back.
 * Bubbles and arrows are kept in lists and outlive the step that made them until a later one
 * removes them.
 */
#include "tutorial/TutorialController.h"

#include "audio/AudioManager.h"
#include "core/BoardController.h"
#include "core/Card.h"
#include "core/DraftController.h"
#include "core/DraftSlotController.h"
#include "core/Feedback.h"
#include "core/GameController.h"
#include "core/GamePool.h"
#include "core/HexTile.h"
#include "core/InteractionController.h"
#include "core/KingdomUIController.h"
#include "core/ManaGemController.h"
#include "core/ManaGemItemController.h"
#include "core/SceneNames.h"
#include "core/view/CardUI.h"
#include "core/view/HexTileUI.h"
#include "core/view/UIController.h"
#include "persist/GameSaveManager.h"
#include "persist/PersistentDataManager.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"
#include "platform/Physics2D.h"
#include "platform/Tween.h"
#include "shell/LoadManager.h"
#include "shell/TextUtility.h"
#include "tutorial/TutorialArrowController.h"
#include "tutorial/TutorialBubbleController.h"
#include "tutorial/TutorialTemplates.h"
#include "ui/UIUtility.h"

#include <array>
#include <cstdio>

namespace tessmoor {
namespace {
// Indexed by the enumeration's value, so the order must follow it. The names are also part of the
// localization keys, so renaming one here changes which texts are looked up.
constexpr std::array<const char*, kTutorialTypeCount> kTypeNames{
    "intro", "powercrystals", "cards", "manabar", "crystalscore", "locking", "refresh", "gameend"};
// Steps count from 1, so each number is also the last step of its chapter. CoContinueTutorial
// compares against the same numbers written out by hand; a chapter that grows or shrinks needs
// both changed, and its branch in CoRunStep too.
constexpr std::array<int, kTutorialTypeCount> kStepCounts{3, 5, 8, 11, 9, 6, 5, 4};

// The game's pool, with the tutorial's templates (a scene built without them gets them now).
ObjectPool& TutorialPool() {
    ObjectPool& pool = GamePool();
    if (!pool.HasTemplate(kTutorialBubbleTemplate))
        RegisterTutorialTemplates(pool);
    return pool;
}

std::string Number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", v);
    return buffer;
}

// The tile the mana bar lesson points at: the grid must hold it (the board layout has a
// tile there that no crystal points at, so it costs nothing).
constexpr int kFreeTileX = 1;
constexpr int kFreeTileY = 4;
// An icon hidden for the board's build-up comes back in the colour its tile gave it (the
// icons are drawn white and take their look from that tint, so none is forced here).
void RevealIcon(Node& icon) {
    DoFade(icon, 1, 0.2f).SetEase(Ease::InOutSine);
}

// The HUD's round buttons are 190 across: their arrows stand 50 above the rim, not the
// middle, since an arrow's tip is its node's origin.
constexpr float kButtonRadius = 95;

// How far below the deck counters the arrow's tip stands on screens that are not tall.
constexpr float kDeckArrowBelow = 90;
} // namespace

// A value past the table gives "intro" here, while TutorialStepCount gives 0 for it, so neither
// reads outside its array.
std::string_view ToString(TutorialType type) {
    const auto i = static_cast<std::size_t>(type);
    return i < kTypeNames.size() ? kTypeNames[i] : "intro";
}

int TutorialStepCount(TutorialType type) {
    const auto i = static_cast<std::size_t>(type);
    return i < kStepCounts.size() ? kStepCounts[i] : 0;
}

// For manabar and step 5 this gives "tutorial.manabar.step.5".
std::string TutorialTerm(TutorialType type, int step) {
    return "tutorial." + std::string(ToString(type)) + ".step." + std::to_string(step);
}

// The place alone is not enough: at these two steps the text is first shown and waits for a tap,
// with canTap set. The hand-over begins when that tap has cleared canTap and the board has its
// input.
bool TutorialController::IsInHandOver() const {
    return (IsAt(TutorialType::manabar, 11) || IsAt(TutorialType::locking, 4)) && !canTap && GC && GC->canTap;
}

// --- Bubbles and arrows -------------------------------------------------------------------

void TutorialController::DisplayTutorialBubble(const std::string& text, Vec3 position, Node* parent) {
    Node& anchor = parent ? *parent : *GC->gameAnchor;
    Node& n = TutorialPool().Take(kTutorialBubbleTemplate, anchor);
    AudioManager::PlaySoundEvent(SoundEvent::MenuTutorial);
    // With a parent the position is local to it; without one it is a world position and the bubble
    // hangs under gameAnchor.
    if (parent)
        n.localPosition = position;
    else
        n.SetWorldPosition(position);
    auto* bubble = n.GetComponent<TutorialBubbleController>();
    bubble->Start(bubble->CoDisplay(TextUtility::GetTextWithIcons(text, false)));
    tutorialBubbles.emplace_back(bubble);
}

// Changes the words of bubbles already in the list and makes none. A step that calls this
// therefore relies on an earlier one having put up a bubble, and the bubble stays where that step
// placed it.
void TutorialController::UpdateTutorialBubbleText(const std::string& text) {
    AudioManager::PlaySoundEvent(SoundEvent::MenuTutorialChange);
    const std::string converted = TextUtility::GetTextWithIcons(text, false);
    for (const auto& bubble : tutorialBubbles)
        if (bubble)
            bubble->Start(bubble->CoUpdateText(converted));
}

void TutorialController::RemoveTutorialBubbles() {
    for (const auto& bubble : tutorialBubbles)
        if (bubble)
            bubble->Start(bubble->CoRemove());
    // The list is emptied at once, while the bubbles are still fading. A bubble made right
    // afterwards is then the one that later text changes reach, and those on their way out keep
    // their old words.
    tutorialBubbles.clear();
}

void TutorialController::DisplayTutorialArrow(Vec3 position, Node* parent, TutorialArrowDirection direction,
                                              Node* target) {
    Node& anchor = parent ? *parent : *GC->gameAnchor;
    Node& n = TutorialPool().Take(kTutorialArrowTemplate, anchor);
    // A pooled arrow keeps the turn and the mirroring of its last use, so both are reset before
    // the direction is applied. The tip lies at the node's origin, so turning the node swings the
    // body round it and leaves the tip at the given position.
    n.localRotation = 0;
    n.localScale = {1, 1, 1};
    switch (direction) {
    case TutorialArrowDirection::bottom: n.localRotation = 180; break;
    case TutorialArrowDirection::left: n.localRotation = 90; break;
    case TutorialArrowDirection::right:
        n.localScale = {-1, 1, 1};
        n.localRotation = -90;
        break;
    case TutorialArrowDirection::up: break;
    }
    if (parent)
        n.localPosition = position;
    else
        n.SetWorldPosition(position);
    // The position is set before this start because the arrow's swing measures from where the node
    // stands.
    auto* arrow = n.GetComponent<TutorialArrowController>();
    arrow->Start(arrow->CoDisplay(direction));
    tutorialArrows.emplace_back(arrow);
    // Kept in step with tutorialArrows: both lists gain an entry here and are cleared together in
    // RemoveTutorialArrows. The target may be null, in which case the log writes "-" and repeats
    // the tip's own place.
    arrowTargets.push_back({Handle<TutorialArrowController>(arrow), Handle<Node>(target), direction});
    const Vec3 tip = n.WorldPosition();
    const Vec3 at = target ? target->WorldPosition() : tip;
    // Indexed by the direction's value, so the names must stand in the enumeration's order.
    static constexpr const char* kDirections[] = {"bottom", "left", "right", "up"};
    Log::Write("Tutorial arrow: " + std::string(kDirections[static_cast<int>(direction)]) + " at " + Number(tip.x) +
               " " + Number(tip.y) + " to " + (target ? target->Name() : std::string("-")) + " at " + Number(at.x) +
               " " + Number(at.y));
}

void TutorialController::RemoveTutorialArrows() {
    for (const auto& arrow : tutorialArrows)
        if (arrow)
            arrow->Start(arrow->CoRemove());
    tutorialArrows.clear();
    arrowTargets.clear();
}

// Reads the place as it is now, so type and step must be set before a step's text is asked for.
std::string TutorialController::StepText() const {
    return Localization::Get(TutorialTerm(currentTutorialType, currentTutorialStep));
}

void TutorialController::NewBubble() {
    DisplayTutorialBubble(StepText(), GC->boardAnchor->WorldPosition(), nullptr);
}

// The place is worked out once, in world units, and the arrow is not made a child of the target,
// so it does not follow a target that moves later.
void TutorialController::ArrowAbove(Node& target, float raise) {
    DisplayTutorialArrow(target.WorldPosition() + Vec3{0, raise, 0}, nullptr, TutorialArrowDirection::bottom, &target);
}

// canTap means that the step has finished; canContinue means that a tap may also move on. If the
// pause menu is open when a step ends, the first is set alone and OnPauseMenuClosed sets the
// second.
void TutorialController::Tap() {
    canTap = true;
    canContinue = !pauseMenuOpen;
    Log::Write("Tutorial waits for a tap: " + std::string(ToString(currentTutorialType)) + " / " +
               std::to_string(currentTutorialStep));
}

void TutorialController::SetHudShown(Node* node, bool shown) {
    if (node)
        node->SetActive(shown);
}

// --- Start and the script -----------------------------------------------------------------

Co TutorialController::CoStartTutorial() {
    GC->canTap = false;
    GC->isTutorial = true;
    // The tutorial teaches the normal game, whatever mode was chosen last.
    GC->gameMode = GameMode::normal;
    // A tutorial left halfway is not offered again on the next start.
    if (PersistentDataManager* data = PersistentDataManager::Instance()) {
        data->generalSaveData.hasShownTutorialIntroduction = true;
        data->Save();
    }
    currentTutorialType = TutorialType::intro;
    currentTutorialStep = 1;
    canTap = true;
    canContinue = false;

    BoardController& board = *GC->boardController;
    board.Setup();
    // Shrunk to nothing rather than hidden, so that CoBoardBuildUp can grow them into view in step
    // 3 of the intro.
    for (HexTile* tile : board.gridHexTiles)
        tile->node().localScale = {0, 0, 1};
    for (KingdomUIController* crystal : board.kingdomUIs)
        crystal->node().localScale = {0, 0, 1};

    // Each part comes back in its own lesson: the deck counters in cards 3, the mana bar in
    // manabar 1, the lock button and left frame in locking 2, the refresh button and right frame
    // in refresh 2, the score in gameend 1.
    if (UIController* ui = GC->uIController) {
        for (Node* n : {ui->buttonFrameR, ui->buttonFrameL, ui->refreshButton, ui->lockButton, ui->manaBar,
                        ui->deckUI, ui->ScoreUI})
            SetHudShown(n, false);
    }
    co_await Wait(1.0f);
    co_await CoNextTutorialStep();
}

Co TutorialController::CoNextTutorialStep() {
    Log::Write("Tutorial Step: " + std::string(ToString(currentTutorialType)) + " / " +
               std::to_string(currentTutorialStep));
    // Both flags are closed before the step runs, so taps during its waits and animations do
    // nothing. The step opens them itself through Tap.
    canTap = false;
    canContinue = false;
    co_await CoRunStep();
}

// Most branches leave the switch for the shared ending, a second's wait and then Tap. Intro 3 and
// refresh 2 call Tap themselves and return; a new branch that returns early must do the same, or
// the script would wait for a tap it cannot receive.
Co TutorialController::CoRunStep() {
    BoardController& board = *GC->boardController;
    DraftController& draft = *GC->draftController;
    UIController* ui = GC->uIController;
    const int step = currentTutorialStep;
    const auto text = [this] { UpdateTutorialBubbleText(StepText()); };
    const auto slot0 = [&draft] { return draft.SlotCard(0); };

    switch (currentTutorialType) {
    case TutorialType::intro:
        if (step == 1) {
            NewBubble();
        } else if (step == 2) {
            text();
        } else {
            // The old bubble goes before the board is built and a new one comes a second after it
            // is done, so this step takes as long as the whole build-up.
            RemoveTutorialBubbles();
            AudioManager::PlaySoundEvent(SoundEvent::TileAppears);
            co_await CoBoardBuildUp();
            co_await Wait(1.0f);
            NewBubble();
            Tap();
            co_return;
        }
        break;

    case TutorialType::powercrystals:
        if (step == 1) {
            text();
            for (KingdomUIController* crystal : board.kingdomUIs)
                ArrowAbove(*crystal->valueIcon, 120);
        } else if (step == 2) {
            // The bubble is made anew at the second draft slot instead of the board's anchor. The
            // later steps of this chapter change its words alone, so it stays there until cards 1
            // replaces it.
            RemoveTutorialBubbles();
            RemoveTutorialArrows();
            for (KingdomUIController* crystal : board.kingdomUIs)
                if (crystal->kingdomType == KingdomType::Fire)
                    co_await CoIconReveal(*crystal, "Fire");
            DisplayTutorialBubble(StepText(), draft.draftSlots[1]->node().WorldPosition(), nullptr);
        } else if (step == 3) {
            for (KingdomUIController* crystal : board.kingdomUIs)
                if (crystal->kingdomType == KingdomType::Water)
                    co_await CoIconReveal(*crystal, "Water");
            text();
        } else if (step == 4) {
            // Each crystal of these four kingdoms is followed by a second's pause, so with one of
            // each the text changes after about four seconds. The arrows of steps 2 to 4 add up
            // and are taken away together in step 5.
            for (KingdomUIController* crystal : board.kingdomUIs) {
                const KingdomType k = crystal->kingdomType;
                if (k == KingdomType::Stone || k == KingdomType::Desert || k == KingdomType::Snow ||
                    k == KingdomType::Wood) {
                    co_await CoIconReveal(*crystal, ToString(k));
                    co_await Wait(1.0f);
                }
            }
            text();
        } else {
            RemoveTutorialArrows();
            if (GC->interactionController)
                GC->interactionController->ResetBoardTileHighlight();
            text();
        }
        break;

    case TutorialType::cards:
        if (step == 1) {
            for (HexTile* tile : board.gridHexTiles)
                tile->hexTileUI->HideHighlight(0);
            RemoveTutorialBubbles();
            NewBubble();
        } else if (step == 2) {
            // Runs on the draft controller and is not awaited; the text follows after a fixed
            // second. Later steps point at the card in this slot and leave out their arrow if it
            // is empty.
            draft.Start(draft.CoDisplayCardInDraftSlot(0));
            co_await Wait(1.0f);
            text();
        } else if (step == 3) {
            if (ui && ui->deckUI) {
                SetHudShown(ui->deckUI, true);
                // With the counters at y -600, the tip stands at -600 pointing down on a tall
                // screen, and at -690 pointing up on the others.
                const Vec3 at = ui->deckUI->WorldPosition();
                // Tall screens have room above the counters; on the others the arrow comes
                // from below, just under the counters, so that it stays above the screen's
                // bottom edge, where the mana bar will stand.
                if (UIUtility::GetScreenRatio() >= 1.9f)
                    DisplayTutorialArrow(at, nullptr, TutorialArrowDirection::bottom, ui->deckUI);
                else
                    DisplayTutorialArrow(at - Vec3{0, kDeckArrowBelow, 0}, nullptr, TutorialArrowDirection::up,
                                         ui->deckUI);
            }
            co_await Wait(1.0f);
            text();
        } else if (step == 5 || step == 6) {
            // Step 5 points at the card's icon and step 6 at its ability text, with the tip 50 and
            // 100 above the part's own position. The arrow of the step before is removed first, so
            // one is left standing.
            RemoveTutorialArrows();
            if (Card* card = slot0()) {
                Node* part = step == 5 ? card->cardUI->cardIcon : card->cardUI->abilityDescText;
                ArrowAbove(*part, step == 5 ? 50 : 100);
            }
            co_await Wait(1.0f);
            text();
        } else {
            // Steps 4, 7 and 8 come here. The deck arrow from step 3 stays through step 4, and the
            // one on the ability text goes at step 7.
            if (step == 7)
                RemoveTutorialArrows();
            text();
        }
        break;

    case TutorialType::manabar:
        if (step == 1) {
            text();
            co_await Wait(1.0f);
            if (ui && ui->manaBar) {
                SetHudShown(ui->manaBar, true);
                DisplayTutorialArrow(ui->manaBar->WorldPosition() - Vec3{375, 0, 0}, nullptr,
                                     TutorialArrowDirection::bottom, ui->manaBar);
            }
        } else if (step == 2) {
            RemoveTutorialArrows();
            // The gems are set up one step before step 3 looks for the current one; without a
            // current gem that step shows its text and no arrow.
            GC->manaGemController->Setup();
            co_await Wait(1.0f);
            text();
        } else if (step == 3) {
            RemoveTutorialArrows();
            if (ManaGemItemController* gem = GC->manaGemController->currentManaGem.Get())
                ArrowAbove(gem->node(), 100);
            text();
        } else if (step == 5) {
            if (HexTile* tile = board.TileAt(kFreeTileX, kFreeTileY)) {
                ArrowAbove(tile->node(), 160);
                for (KingdomUIController* crystal : board.kingdomUIs) {
                    const auto& targets = crystal->targetHextiles;
                    if (std::find(targets.begin(), targets.end(), tile) == targets.end())
                        continue;
                    const std::string_view name = ToString(crystal->kingdomType);
                    // An icon belongs to a kingdom when its sprite's name contains the kingdom's
                    // name, letter case included. A sprite renamed without it would stay invisible
                    // here and in CoIconReveal. Matching icons come up one by one, 0.2 seconds
                    // apart.
                    for (const auto& icons : tile->hexTileUI->kingdomIcons)
                        for (Node* icon : icons)
                            if (icon->drawable.sprite.find(name) != std::string::npos) {
                                RevealIcon(*icon);
                                co_await Wait(0.2f);
                            }
                }
            }
            text();
        } else if (step == 8) {
            for (HexTile* tile : board.gridHexTiles)
                tile->hexTileUI->HideHighlight(0);
            // Takes away the arrows of steps 3 and 5, which have stayed until now, before pointing
            // at the affinity icon of the first card.
            RemoveTutorialArrows();
            if (GC->interactionController)
                GC->interactionController->ResetBoardTileHighlight();
            if (Card* card = slot0())
                ArrowAbove(*card->cardUI->cardAffinityIcon, 50);
            text();
        } else {
            text();
        }
        break;

    case TutorialType::crystalscore:
        if (step == 1) {
            // The hand-over before this chapter removed every bubble, so a new one is needed;
            // changing the text would show nothing. Step 5 of locking begins the same way.
            NewBubble();
        } else if (step == 4) {
            // The bonus values were hidden by CoBoardBuildUp and appear here one after another, so
            // six crystals would take 3.6 seconds before the text changes. The Fire crystal alone
            // gets an arrow, which stays until the locking chapter starts.
            for (KingdomUIController* crystal : board.kingdomUIs) {
                Node* scoreUI = crystal->bonusValueText;
                if (crystal->kingdomType == KingdomType::Fire)
                    ArrowAbove(*scoreUI, 50);
                SetHudShown(scoreUI, true);
                co_await Wait(0.6f);
            }
            text();
        } else {
            text();
        }
        break;

    case TutorialType::locking:
        if (step == 1) {
            RemoveTutorialArrows();
            text();
        } else if (step == 2) {
            if (ui) {
                SetHudShown(ui->buttonFrameL, true);
                SetHudShown(ui->lockButton, true);
                // The raise is 50 + 95 = 145 from the button's middle.
                ArrowAbove(*ui->lockButton, 50 + kButtonRadius);
            }
            co_await Wait(1.0f);
            text();
        } else if (step == 5) {
            NewBubble();
        } else if (step == 6) {
            text();
            co_await Wait(1.0f);
            // Undoes the lock made during the hand-over at step 4: the cards are unlocked and
            // locking is allowed again, so the next chapter starts without a held card. The button
            // is updated last, after both the cards and the flag have changed.
            for (int i = 0; i < DraftController::kSlotCount; ++i)
                if (Card* card = draft.SlotCard(i); card && card->isLocked) {
                    card->isLocked = false;
                    card->cardUI->ShowLock(false, false);
                }
            GC->canLockCard = true;
            if (ui)
                ui->UpdateLockButtonUI();
        } else {
            text();
        }
        break;

    case TutorialType::refresh:
        if (step == 1) {
            RemoveTutorialArrows();
            text();
        } else if (step == 2) {
            if (ui) {
                SetHudShown(ui->buttonFrameR, true);
                SetHudShown(ui->refreshButton, true);
                ArrowAbove(*ui->refreshButton, 50 + kButtonRadius);
            }
            co_await Wait(1.0f);
            text();
            // Opens input as soon as the text is set, without the second's wait of the shared
            // ending.
            Tap();
            co_return;
        } else if (step == 3) {
            RemoveTutorialArrows();
            RemoveTutorialBubbles();
            co_await Wait(0.5f);
            // The script refreshes the draft itself instead of waiting for the button. The refresh
            // runs on the game controller and is not awaited, so the new bubble comes one second
            // later whether or not it has finished.
            GC->Start(GC->CoRefreshDraft(true));
            co_await Wait(1.0f);
            NewBubble();
        } else {
            text();
        }
        break;

    case TutorialType::gameend:
        if (step == 1) {
            if (ui)
                SetHudShown(ui->ScoreUI, true);
            co_await Wait(1.0f);
        }
        text();
        break;
    }
    // A tap during this last second is still ignored, which keeps a hurried tap from skipping a
    // text that has just begun to change.
    co_await Wait(1.0f);
    Tap();
}

// Starts an arrow and the fades and returns without waiting for them; a caller that wants a pause
// adds its own. CoBoardBuildUp left the icons transparent, so those of kingdoms not yet named stay
// unseen.
Co TutorialController::CoIconReveal(KingdomUIController& crystal, std::string_view kingdomName) {
    DisplayTutorialArrow(crystal.node().WorldPosition(), nullptr, TutorialArrowDirection::bottom, crystal.bg);
    for (HexTile* tile : crystal.targetHextiles)
        for (const auto& icons : tile->hexTileUI->kingdomIcons)
            for (Node* icon : icons)
                if (icon->drawable.sprite.find(kingdomName) != std::string::npos)
                    RevealIcon(*icon);
    co_return;
}

Co TutorialController::CoBoardBuildUp() {
    BoardController& board = *GC->boardController;
    // Goes row by row and skips empty cells without waiting. A full grid of 25 tiles would take 25
    // times 0.15, or 3.75 seconds, with each tile still growing when the next begins.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            HexTile* tile = board.hexTileGrid[x][y];
            if (!tile)
                continue;
            GC->CreateParticle("CreaturePlaceParticle", tile->node().WorldPosition(), tile,
                               tile->hexTileUI->boardHex->sortingOrder + 1);
            DoScale(tile->node(), 1.0f, 0.4f).SetEase(Ease::OutBack);
            co_await Wait(0.15f);
        }
    board.Setup();
    board.GenerateGameBoard(std::nullopt);
    // Done after the board is generated, so that the icons it ends up with are the ones hidden.
    // Alpha alone is cleared; the tint stays for the later fade-in.
    for (HexTile* tile : board.gridHexTiles)
        for (const auto& icons : tile->hexTileUI->kingdomIcons)
            for (Node* icon : icons)
                icon->color.a = 0;
    for (KingdomUIController* crystal : board.kingdomUIs) {
        SetHudShown(crystal->bonusValueText, false);
        GC->CreateValueIncreaseParticle(crystal->node().WorldPosition(), crystal->kingdomType);
        DoScale(crystal->node(), 1.0f, 0.5f).SetEase(Ease::OutBack);
        // The event's name is put together from the kingdom, such as "FireCrystalAppears", so a
        // sound must be known under that exact name.
        AudioManager::PlaySoundEvent(std::string(ToString(crystal->kingdomType)) + "CrystalAppears");
        co_await Wait(0.6f);
    }
    DraftController& draft = *GC->draftController;
    // Seed first, then decks, then the draft. The last is awaited, so the intro's third step does
    // not go on to its bubble before the draft is done.
    draft.SetupRandomSeed();
    draft.SetupDraftDecks(false);
    co_await draft.CoCreateDraft();
}

// --- Taps and continuing ------------------------------------------------------------------

bool TutorialController::IsOnPauseButton(Vec3 world) const {
    // True when the ray hits the button's own node; a hit on another node, no hit, or a missing
    // button gives false.
    const auto hit = Physics2D::Raycast(world);
    const Node* pause = GC && GC->uIController ? GC->uIController->pauseButton : nullptr;
    return hit && pause && hit->node == pause;
}

void TutorialController::Update(float /*deltaTime*/) {
    if (!canTap || !GC)
        return;
    Engine& engine = Engine::Get();
    const Input& input = engine.input();
    // Two or more fingers are ignored, so a pinch does not move the script on.
    if (input.TouchCount() >= 2)
        return;
    if (input.TouchCount() == 1) {
        const Touch& t = input.GetTouch(0);
        Start(CoHandleTouch(t.fingerId, engine.camera().ScreenToWorld(t.position), static_cast<int>(t.phase)));
        // Leaves before the mouse is looked at, so that a touch which also shows up as mouse input
        // is not handled twice.
        return;
    }
    // The mouse stands in for a finger; a quick click may press and release in one frame.
    const Vec3 at = engine.camera().ScreenToWorld(input.MousePosition());
    if (input.GetMouseButtonDown(0))
        Start(CoHandleTouch(0, at, static_cast<int>(TouchPhase::Began)));
    else if (input.GetMouseButton(0))
        Start(CoHandleTouch(0, at, static_cast<int>(TouchPhase::Moved)));
    // Tested apart from the press and after it, so a click within one frame sends Began and then
    // Ended, and the start of the press is noted before its release is judged.
    if (input.GetMouseButtonUp(0))
        Start(CoHandleTouch(0, at, static_cast<int>(TouchPhase::Ended)));
}

Co TutorialController::CoHandleTouch(int /*touchFingerId*/, Vec3 touchPosition, int touchPhase) {
    // A press on the pause button opens the pause menu; it is not a tap of the script. Every
    // other tap continues, on the HUD's buttons too, whose own actions wait for the board.
    if (touchPhase == static_cast<int>(TouchPhase::Began))
        pressStartedOnPause_ = IsOnPauseButton(touchPosition);
    // The release is what continues. A press that starts on the pause button and slides off does
    // not count, nor does one that starts elsewhere and ends on it.
    if (touchPhase == static_cast<int>(TouchPhase::Ended) && canContinue && !pauseMenuOpen &&
        !pressStartedOnPause_ && !IsOnPauseButton(touchPosition))
        co_await CoContinueTutorial();
}

Co TutorialController::CoContinueTutorial() {
    // Checked again here because the flags are cleared just below: a second release that arrives
    // in the same frame finds them closed and cannot skip a step.
    if (!canTap || !canContinue)
        co_return;
    Log::Write("Continue: " + std::string(ToString(currentTutorialType)) + " / " +
               std::to_string(currentTutorialStep));
    canTap = false;
    canContinue = false;
    const auto moveTo = [this](TutorialType type) {
        currentTutorialType = type;
        currentTutorialStep = 1;
    };
    // The last step of a chapter leads to step 1 of the next, so cards 8 goes to manabar 1, and
    // other steps go up by one. Three places leave without running a step here: manabar 11 and
    // locking 4 hand over to the board, and gameend 4 ends the tutorial.
    switch (currentTutorialType) {
    case TutorialType::intro:
        if (currentTutorialStep == 3)
            moveTo(TutorialType::powercrystals);
        else
            ++currentTutorialStep;
        break;
    case TutorialType::powercrystals:
        if (currentTutorialStep == 5)
            moveTo(TutorialType::cards);
        else
            ++currentTutorialStep;
        break;
    case TutorialType::cards:
        if (currentTutorialStep == 8)
            moveTo(TutorialType::manabar);
        else
            ++currentTutorialStep;
        break;
    case TutorialType::manabar:
        if (currentTutorialStep == 11) {
            // The place stays at manabar 11 while the player has the board; ResumeAfterPlacement
            // recognises the hand-over by it.
            HandOver();
            co_return;
        }
        ++currentTutorialStep;
        break;
    case TutorialType::crystalscore:
        if (currentTutorialStep == 9)
            moveTo(TutorialType::locking);
        else
            ++currentTutorialStep;
        break;
    case TutorialType::locking:
        if (currentTutorialStep == 4) {
            HandOver();
            co_return;
        }
        if (currentTutorialStep == 6)
            moveTo(TutorialType::refresh);
        else
            ++currentTutorialStep;
        break;
    case TutorialType::refresh:
        if (currentTutorialStep == 5)
            moveTo(TutorialType::gameend);
        else
            ++currentTutorialStep;
        break;
    case TutorialType::gameend:
        if (currentTutorialStep == 4) {
            co_await CoEndTutorial();
            co_return;
        }
        ++currentTutorialStep;
        break;
    }
    co_await CoNextTutorialStep();
}

// Clears the script's own flags before giving input to the board, so that one touch is not taken
// by both. The place is left as it is, since the way back depends on it.
void TutorialController::HandOver() {
    RemoveTutorialArrows();
    RemoveTutorialBubbles();
    canTap = false;
    canContinue = false;
    Log::Write("Tutorial hand-over: " + std::string(ToString(currentTutorialType)) + " / " +
               std::to_string(currentTutorialStep));
    GC->canTap = true;
}

// False means that the script was not waiting for a placement and nothing was changed. True means
// that it has taken input from the board again and started the crystal score chapter.
bool TutorialController::ResumeAfterPlacement() {
    if (!IsAt(TutorialType::manabar, 11))
        return false;
    GC->canTap = false;
    currentTutorialType = TutorialType::crystalscore;
    currentTutorialStep = 1;
    Start(CoNextTutorialStep());
    return true;
}

Co TutorialController::CoLockCardAndResume(Card* cardIn) {
    Handle<Card> card(cardIn);
    // Noted before the lock and checked again after it, because the place may change while the
    // lock runs. Away from this step the card is just locked and the script does not move.
    const bool waiting = IsAt(TutorialType::locking, 4);
    co_await GC->CoLockCard(card.Get());
    if (!waiting || !IsAt(TutorialType::locking, 4))
        co_return;
    // The lock hands input back to the board at its end; the script takes it again.
    GC->canTap = false;
    currentTutorialStep = 5;
    co_await CoNextTutorialStep();
}

void TutorialController::OnPauseMenuOpened() {
    pauseMenuOpen = true;
    canContinue = false;
    // Must be read before the menu takes the board's input, or closing it would not give that
    // input back. canTap is left alone, so that closing can tell a waiting step from a running
    // one.
    boardHadInput_ = GC && GC->canTap;
}

void TutorialController::OnPauseMenuClosed() {
    pauseMenuOpen = false;
    // A step still running sets canContinue itself when it ends.
    if (canTap)
        canContinue = true;
    // The pause menu took the board's input; during a hand-over the board gets it back, but
    // only if it had it (a placement under way gives it back by itself when it ends).
    if (boardHadInput_ && GC && !GC->gameEnd &&
        (IsAt(TutorialType::manabar, 11) || IsAt(TutorialType::locking, 4)) && !canTap)
        GC->canTap = true;
    // Forgotten after one use, so a further close without an opening gives the board nothing.
    boardHadInput_ = false;
}

Co TutorialController::CoEndTutorial() {
    GC->isTutorial = false;
    if (PersistentDataManager* data = PersistentDataManager::Instance()) {
        data->generalSaveData.hasShownTutorialIntroduction = true;
        data->Save();
    }
    RemoveTutorialArrows();
    RemoveTutorialBubbles();
    Log::Write("Tutorial end");
    const PersistentDataManager* data = PersistentDataManager::Instance();
    // Without persistent data, or with an absent or empty state, there is no saved game to return
    // to and a new one starts in this scene.
    const bool savedGame = data && data->generalSaveData.gameState && !data->generalSaveData.gameState->empty();
    if (!savedGame) {
        // Shows the whole HUD again before the restart, whichever lessons have already brought
        // parts of it back. The restart runs on the game controller and is not awaited.
        if (UIController* ui = GC->uIController)
            for (Node* n : {ui->buttonFrameR, ui->buttonFrameL, ui->refreshButton, ui->lockButton, ui->manaBar,
                            ui->deckUI, ui->ScoreUI})
                SetHudShown(n, true);
        GC->Start(GC->CoRestart());
        co_return;
    }
    // A game saved before the tutorial was chosen waits in the main menu.
    if (LoadManager* loads = LoadManager::Instance())
        loads->LoadScene(kMainScene, LoadManager::kLayer);
    else
        Engine::Get().scenes().LoadScene(kMainScene);
}

} // namespace tessmoor
