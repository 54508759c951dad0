/*
 * Builds the HUD's nodes, keeps their texts and looks in step with the GameController, and fits
 * board, draft and HUD to the window. Build comes first: it sets GC and the nodes that the other
 * methods write through. UpdateUI carries game state out to the texts and buttons and hands the
 * computed score back to GC. The layout runs on its own path: OnStart and Update take a plan from
 * CurrentPlan, and ApplyLayout places the objects from the bases stored on its first run, so a new
 * plan replaces the last one instead of adding to it.
 */
#include "core/view/UIController.h"

#include <array>

#include "core/BoardController.h"
#include "core/Card.h"
#include "core/DraftController.h"
#include "core/DraftQueries.h"
#include "core/DraftSlotController.h"
#include "core/GameController.h"
#include "core/InteractionController.h"
#include "core/KingdomUIController.h"
#include "core/view/CardUI.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "ui/LocalizedText.h"
#include "ui/UIUtility.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <string>

namespace tessmoor {
namespace {
// The HUD's parts stack upwards from here, up to 402 for the refresh price's text, while the
// table's panels and deck badges lie at 1 to 3.
constexpr int kHudLayer = 390;
constexpr std::size_t kVisiblePileCards = 3;

// The order is fixed at 400 whatever the parent's is, so the text of a deck counter is at 400
// although its badge is at 3. A text that needs another order has it set after the call, as
// refeshText does.
Node& MakeText(Node& parent, const std::string& name, Vec3 position, float size, const std::string& text) {
    Node& n = parent.CreateChild(name);
    n.localPosition = position;
    n.drawable.kind = DrawKind::Text;
    n.drawable.fontSize = size;
    n.drawable.text = text;
    n.sortingOrder = kHudLayer + 10;
    return n;
}

Node& MakeSprite(Node& parent, const std::string& name, const std::string& sprite, Vec3 position, Vec2 size,
                 int layer) {
    Node& n = parent.CreateChild(name);
    n.localPosition = position;
    n.drawable.kind = DrawKind::Sprite;
    n.drawable.sprite = sprite;
    n.drawable.size = size;
    n.sortingOrder = layer;
    return n;
}

// A round button: a dark base with the touch area, a coloured face and an icon on top.
Node& MakeButton(Node& parent, const std::string& name, Vec3 position, float diameter) {
    Node& n = MakeSprite(parent, name, "buttonBase", position, {diameter, diameter}, kHudLayer);
    n.SetTag("button");
    n.collider = Collider2D{};
    n.collider->size = {diameter, diameter};
    return n;
}
} // namespace

// Each crystal is truncated towards zero before it is added, so 2.7 and 2.7 give 4, not 5. A value
// that is infinite or not a number counts as nothing.
int32_t UIController::ComputeScore() const {
    // Crystal values stay far inside 32 bits in every game; they are held there so that no
    // value turns into an undefined conversion.
    constexpr double kBound = 1.0e8;
    int64_t total = 0;
    for (KingdomUIController* crystal : GC->boardController->kingdomUIs)
        if (std::isfinite(crystal->kingdomValue))
            total += static_cast<int64_t>(std::trunc(std::clamp<double>(crystal->kingdomValue, -kBound, kBound)));
    // The first operand is widened so that the two scores are added in 64 bits; only the finished
    // total is brought back into the 32-bit range.
    total += int64_t{GC->manaGemScore} + GC->crystalCompleteBonus;
    return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

// The new score reaches GC at once, while the text takes a second to count up to it. A restart
// sets both to 0 without counting.
void UIController::UpdateUI(bool isRestart) {
    // The count starts from the number on screen, not from the last score: if 40 is shown on the
    // way to 100 and the score becomes 120, it runs from 40 to 120.
    const int32_t from = shownScore;
    const int32_t newScore = isRestart ? 0 : ComputeScore();
    Log::Write("Score: " + std::to_string(newScore));
    // A count still running would go on writing its own numbers, over the new count or over the 0
    // of a restart, so it ends before either branch.
    scoreCount_.Kill();
    if (isRestart) {
        shownScore = 0;
        scoreText->drawable.text = "0";
    } else {
        scoreCount_ =
            DoValue(this, static_cast<float>(from), static_cast<float>(newScore), 1.0f, [this](float v) {
                shownScore = static_cast<int32_t>(std::lround(v));
                scoreText->drawable.text = std::to_string(shownScore);
            }).SetEase(Ease::OutQuad);
    }
    // The turn against the board's tiles: a game ends when the board is full (or nothing
    // fits), so the count never runs past its end as one against maxTurns did.
    turnText->drawable.text = std::to_string(GC->turn) + "/" + std::to_string(GC->boardController->gridHexTiles.size());
    GC->score = newScore;

    // A counter of 0 leaves the text as it was, 1 shows the price and any other value shows X. The
    // free refresh is tested last so that its 0 wins over both.
    if (GC->refreshCostCounter == 1)
        refeshText->drawable.text = "-1";
    else if (GC->refreshCostCounter != 0)
        refeshText->drawable.text = "X";
    if (GC->nextRefreshDoesNotCostMana)
        refeshText->drawable.text = "0";

    // The cooldown hides both buttons in every mode, but in the tutorial this method never shows
    // them again.
    if (GC->cantLockOrRefreshCooldown > 0) {
        lockButton->SetActive(false);
        refreshButton->SetActive(false);
    } else if (!GC->isTutorial) {
        lockButton->SetActive(true);
        refreshButton->SetActive(true);
    }
    UpdateDeckDisplayAmount();
}

void UIController::UpdateDeckDisplayAmount() {
    DraftController* draft = GC->draftController;
    Node* texts[3] = {deck0Text, deck1Text, deck2Text};
    for (int k = 0; k < 3; ++k) {
        texts[k]->drawable.text = std::to_string(draft->DeckCounterAmount(k));
        // Only the top cards of a pile can be seen; the ones below them are not drawn.
        const auto& pile = draft->SlotDeck(k);
        // The end of the vector is the top of the pile. With 5 cards, 0 and 1 are buried and 2 to
        // 4 drawn; with 3 or fewer, none is buried. The 3 is added to the index because size() - 3
        // is unsigned and would wrap for a short pile.
        for (std::size_t i = 0; i < pile.size(); ++i)
            if (Card* card = pile[i].Get())
                card->cardUI->SetBuried(i + kVisiblePileCards < pile.size());
    }
}

// Reads only GC->canLockCard, so whoever changes that flag has to call this for the button to
// follow.
void UIController::UpdateLockButtonUI() {
    Log::Write("update lock ui");
    const bool open = GC->canLockCard;
    lockIcon->drawable.sprite = open ? "lockIconOpen" : "lockIconClosed";
    const Color bg = UIUtility::HexToColor(open ? "#5F63CC" : "#9C9FFF");
    lockButtonBG1->color = bg;
    lockButtonBG2->color = bg;
}

// Works in one direction: it opens the lock once no draft card is locked any more, and changes
// nothing while one still is.
void UIController::CheckIfCardWasUnlockedFromDrag() {
    if (!AnyCardLocked(*GC->draftController)) {
        GC->canLockCard = true;
        UpdateLockButtonUI();
    }
}

Vec3 UIController::ScorePosition() const {
    return scoreText->WorldPosition();
}

// Outside the tutorial the call is dropped while canTap is false. With no openPauseMenu set, it
// does no more than log.
void UIController::Pause() {
    if (!GC || (!GC->isTutorial && !GC->canTap))
        return;
    Log::Write("Pause");
    if (openPauseMenu)
        openPauseMenu();
}

// GameBoard, GodsAnchor, DraftArea, ManaUI and manaBar are not made here. They have to be set
// before the first ApplyLayout, which remembers only the objects it finds then.
UIController& UIController::Build(Node& parent, GameController& gc) {
    Node& hud = parent.CreateChild("HUD");
    UIController& ui = hud.AddComponent<UIController>();
    ui.GC = &gc;

    ui.ScoreUI = &MakeSprite(hud, "ScoreUI", "panelLight", {0, 1052}, {440, 170}, kHudLayer);
    Node& scoreCaption = MakeText(*ui.ScoreUI, "scoreCaption", {0, 46}, 40, "");
    scoreCaption.color = UIUtility::HexToColor("#B9C4F0");
    LocalizedText::Show(scoreCaption, "game.score");
    ui.scoreText = &MakeText(*ui.ScoreUI, "scoreText", {0, -18}, 96, "0");
    // A child of ScoreUI, so it moves and scales with the score and needs no base of its own in
    // the layout.
    Node& turnUI = MakeSprite(*ui.ScoreUI, "turnUI", "panelLight", {600, 0}, {230, 150}, kHudLayer);
    Node& turnCaption = MakeText(turnUI, "turnCaption", {0, 40}, 40, "");
    turnCaption.color = UIUtility::HexToColor("#B9C4F0");
    LocalizedText::Show(turnCaption, "game.turn");
    ui.turnText = &MakeText(turnUI, "turnText", {0, -16}, 58, "1");
    // Beside the score but not part of it: the tutorial hides the score and keeps the pause.
    ui.pauseButton = &MakeButton(hud, "pauseButton", ui.ScoreUI->localPosition + Vec3{-610, 0, 0}, 130);
    MakeSprite(*ui.pauseButton, "pauseFace", "buttonFace", {}, {112, 112}, kHudLayer + 1).color =
        UIUtility::HexToColor("#5F63CC");
    MakeSprite(*ui.pauseButton, "pauseIcon", "pauseIcon", {}, {70, 70}, kHudLayer + 3);

    // The table under the draft and the mana bar, and the frames of the two buttons.
    ui.frame = &MakeSprite(hud, "frame", "panel", {0, -705}, {1500, 830}, 1);
    ui.buttonFrameL = &MakeSprite(hud, "buttonFrameL", "panelLight", {-638, -975}, {232, 232}, 2);
    ui.buttonFrameR = &MakeSprite(hud, "buttonFrameR", "panelLight", {638, -975}, {232, 232}, 2);

    ui.lockButton = &MakeButton(*ui.buttonFrameL, "lockButton", {}, 190);
    ui.lockButtonBG1 =
        &MakeSprite(*ui.lockButton, "lockButtonBG1", "buttonFace", {}, {166, 166}, kHudLayer + 1);
    ui.lockButtonBG2 =
        &MakeSprite(*ui.lockButton, "lockButtonBG2", "buttonFace", {0, 4}, {118, 118}, kHudLayer + 2);
    ui.lockIcon = &MakeSprite(*ui.lockButton, "lockIcon", "lockIconOpen", {0, 4}, {88, 102}, kHudLayer + 3);
    ui.refreshButton = &MakeButton(*ui.buttonFrameR, "refreshButton", {}, 190);
    MakeSprite(*ui.refreshButton, "refreshFace", "buttonFace", {}, {166, 166}, kHudLayer + 1).color =
        UIUtility::HexToColor("#5F63CC");
    MakeSprite(*ui.refreshButton, "refreshIcon", "refreshIcon", {0, 8}, {112, 112}, kHudLayer + 3);
    Node& price = MakeSprite(*ui.refreshButton, "refreshPrice", "badge", {0, -78}, {96, 58}, kHudLayer + 4);
    ui.refeshText = &MakeText(price, "refeshText", {0, 0}, 44, "-1");
    ui.refeshText->sortingOrder = kHudLayer + 12;

    ui.deckUI = &hud.CreateChild("deckUI");
    ui.deckUI->localPosition = {0, -828};
    Node* texts[3] = {};
    const float slotX[3] = {-450, 0, 450};
    for (int k = 0; k < 3; ++k) {
        Node& badge =
            MakeSprite(*ui.deckUI, "deckBadge" + std::to_string(k), "badge", {slotX[k], 0}, {110, 56}, 3);
        texts[k] = &MakeText(badge, "deck" + std::to_string(k) + "Text", {0, 0}, 42, "0");
    }
    ui.deck0Text = texts[0];
    ui.deck1Text = texts[1];
    ui.deck2Text = texts[2];
    // Reads canLockCard and writes the icon and both faces, so it has to come after GC and those
    // nodes are set.
    ui.UpdateLockButtonUI();
    gc.uIController = &ui;
    return ui;
}

// Has to run while the objects still stand at their reference places. Taken again after a layout,
// the bases would already hold its shift and scale, and the next plan would be applied on top of
// them.
void UIController::RememberBase() {
    bases_.clear();
    for (Node* n : {GameBoard, GodsAnchor, DraftArea, deckUI, ManaUI, manaBar, ScoreUI, pauseButton, frame,
                    buttonFrameL, buttonFrameR})
        if (n)
            bases_.push_back({n, n->localPosition, n->drawable.size});
}

// Can be called any number of times, since places and sizes are worked out from the bases and not
// from the current state.
void UIController::ApplyLayout(const GameLayoutPlan& plan) {
    if (bases_.empty())
        RememberBase();
    layoutApplied = true;
    appliedShape = plan.shape;
    // Stored before the cards are shaped, because ShapeDraftCards reads it from the member.
    cardExtraHeight = plan.cardExtraHeight;
    ShapeDraftCards();
    for (const Placed& p : bases_) {
        // The table's group is the default; it is what the mana objects and the two button frames
        // get.
        const GroupPlace* group = &plan.table;
        if (p.node == GameBoard || p.node == GodsAnchor)
            group = &plan.board;
        else if (p.node == ScoreUI || p.node == pauseButton)
            group = &plan.hud;
        else if (p.node == DraftArea || p.node == deckUI)
            group = &plan.cards;
        // Back to the base size first, so that the widening below does not pile up: with a
        // widening of 30, a button frame of 232 is 262 after every call, not 292 after the second.
        p.node->drawable.size = p.baseSize;
        if (p.node == frame) {
            frame->localPosition = plan.framePosition;
            frame->drawable.size = plan.frameSize;
            continue;
        }
        // The counters stand under the cards' bottoms.
        const Vec3 base = p.node == deckUI ? p.base + Vec3{0, -plan.cardExtraHeight} : p.base;
        // The counters' drop is already in the base here, so it goes through the group's placing
        // together with the cards: an extra height of 40 takes deckUI from -828 to -868 before
        // that.
        p.node->localPosition = group->Apply(base);
        p.node->localScale = {group->scale, group->scale, 1};
        if (p.node == buttonFrameL || p.node == buttonFrameR)
            p.node->drawable.size.x += plan.buttonFrameWidening;
    }
    // The direction follows the plan: the board lies to the left of the draft in landscape and
    // above it otherwise.
    if (GC && GC->interactionController)
        GC->interactionController->towardsBoard =
            plan.shape == ScreenShape::Landscape ? Vec3{-1, 0, 0} : Vec3{0, 1, 0};
    // Where things went, for whoever drives the game from outside (window tests).
    if (GameBoard && DraftArea) {
        const Vec3 board = GameBoard->WorldPosition(), draft = DraftArea->WorldPosition();
        const Vec3 refresh = buttonFrameR ? buttonFrameR->WorldPosition() : Vec3{};
        Log::Write(std::string("Layout: ") + ToString(plan.shape) + " board " + std::to_string(lround(board.x)) +
                   " " + std::to_string(lround(board.y)) + " " + std::to_string(plan.board.scale) + " draft " +
                   std::to_string(lround(draft.x)) + " " + std::to_string(lround(draft.y)) + " " +
                   std::to_string(plan.cards.scale) + " refresh " + std::to_string(lround(refresh.x)) + " " +
                   std::to_string(lround(refresh.y)));
    }
}

GameLayoutPlan UIController::CurrentPlan() {
    const Device::Screen screen = Device::CurrentScreen();
    return PlanGameLayout(ClassifyScreen(screen.width, screen.height), CurrentVisibleWorld(),
                          UIUtility::GetScreenOffset());
}

void UIController::OnStart() {
    // Noted before the layout so that the first Update finds no difference and does not lay
    // everything out again.
    appliedWorld_ = CurrentVisibleWorld();
    appliedOffset_ = UIUtility::GetScreenOffset();
    ApplyLayout(CurrentPlan());
}

// Covers the slot cards and every card in the piles, so a card already has its height when it
// moves up into a slot. Empty slots and cards without a look are skipped.
void UIController::ShapeDraftCards() {
    if (!GC || !GC->draftController)
        return;
    DraftController& draft = *GC->draftController;
    for (int k = 0; k < DraftController::kSlotCount; ++k) {
        if (Card* card = draft.SlotCard(k); card && card->cardUI)
            card->cardUI->SetExtraHeight(cardExtraHeight);
        for (const auto& pileCard : draft.SlotDeck(k))
            if (Card* card = pileCard.Get(); card && card->cardUI)
                card->cardUI->SetExtraHeight(cardExtraHeight);
    }
}

void UIController::FitDraftTexts() {
    if (!GC || !GC->draftController)
        return;
    // Asked every frame: the texts are compared in place with those fitted last, so that a frame
    // in which they stay the same copies nothing.
    std::array<Node*, DraftController::kSlotCount> shown{};
    std::size_t count = 0;
    for (int k = 0; k < DraftController::kSlotCount; ++k)
        if (Card* card = GC->draftController->SlotCard(k); card && card->cardUI)
            shown[count++] = card->cardUI->abilityDescText;
    // Equal counts are checked first, which keeps the index below inside fittedDraftTexts_. The
    // height counts too, as the same texts may need another size on taller cards; its start value
    // of -1 forces a first fit.
    bool same = count == fittedDraftTexts_.size() && fittedExtraHeight_ == cardExtraHeight;
    for (std::size_t i = 0; same && i < count; ++i)
        same = shown[i]->drawable.text == fittedDraftTexts_[i];
    if (!same) {
        fittedDraftTexts_.clear();
        for (std::size_t i = 0; i < count; ++i)
            fittedDraftTexts_.push_back(shown[i]->drawable.text);
        fittedExtraHeight_ = cardExtraHeight;
        draftTextSize = CardUI::CommonAbilityFontSize(fittedDraftTexts_, cardExtraHeight);
    }
    // Written even when nothing was refitted: a new card with the same text as the one it replaces
    // has a node of its own that still needs the size.
    for (std::size_t i = 0; i < count; ++i)
        shown[i]->drawable.fontSize = draftTextSize;
}

// The fitting runs before the window is checked, so a new extra height reaches the text size one
// frame after the layout.
void UIController::Update(float) {
    // Cards dealt or made since the last frame take the layout's shape.
    ShapeDraftCards();
    FitDraftTexts();
    const VisibleWorld world = CurrentVisibleWorld();
    const float offset = UIUtility::GetScreenOffset();
    // Compared with the values last applied, not with the last frame's, so slow changes add up:
    // two steps of 0.3 in width make 0.6 and trigger a layout. Smaller differences are ignored.
    if (std::fabs(world.width - appliedWorld_.width) > 0.5f || std::fabs(world.height - appliedWorld_.height) > 0.5f ||
        std::fabs(world.pixelsPerUnit - appliedWorld_.pixelsPerUnit) > 1e-4f ||
        std::fabs(offset - appliedOffset_) > 0.5f) {
        appliedWorld_ = world;
        appliedOffset_ = offset;
        ApplyLayout(CurrentPlan());
    }
}

} // namespace tessmoor
