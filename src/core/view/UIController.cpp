#include "core/view/UIController.h"

#include <cmath>
#include <string>

#include "core/BoardController.h"
#include "core/Card.h"
#include "core/DraftController.h"
#include "core/DraftQueries.h"
#include "core/DraftSlotController.h"
#include "core/GameController.h"
#include "core/KingdomUIController.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "ui/UIUtility.h"

namespace tessmoor {
namespace {
Node& MakeText(Node& parent, const std::string& name, Vec3 position, float size, const std::string& text) {
    Node& n = parent.CreateChild(name);
    n.localPosition = position;
    n.drawable.kind = DrawKind::Text;
    n.drawable.fontSize = size;
    n.drawable.text = text;
    n.sortingOrder = 400;
    return n;
}

Node& MakeButton(Node& parent, const std::string& name, const std::string& sprite, Vec3 position) {
    Node& n = parent.CreateChild(name);
    n.localPosition = position;
    n.drawable.kind = DrawKind::Sprite;
    n.drawable.sprite = sprite;
    n.drawable.size = {200, 200};
    n.sortingOrder = 390;
    n.SetTag("button");
    n.collider = Collider2D{};
    n.collider->size = {200, 200};
    return n;
}
} // namespace

int32_t UIController::ComputeScore() const {
    int32_t total = 0;
    for (KingdomUIController* crystal : GC->boardController->kingdomUIs)
        total += static_cast<int32_t>(std::trunc(crystal->kingdomValue));
    return total + GC->manaGemScore + GC->crystalCompleteBonus;
}

void UIController::UpdateUI(bool isRestart) {
    const int32_t from = shownScore;
    const int32_t newScore = isRestart ? 0 : ComputeScore();
    Log::Write("Score: " + std::to_string(newScore));
    scoreCount_.Kill();
    if (isRestart) {
        shownScore = 0;
        scoreText->drawable.text = "0";
    } else {
        scoreCount_ = DoValue(this, static_cast<float>(from), static_cast<float>(newScore), 1.0f, [this](float v) {
                          shownScore = static_cast<int32_t>(std::lround(v));
                          scoreText->drawable.text = std::to_string(shownScore);
                      }).SetEase(Ease::OutQuad);
    }
    turnText->drawable.text = std::to_string(GC->turn) + "/" + std::to_string(GC->maxTurns);
    GC->score = newScore;

    if (GC->refreshCostCounter == 1)
        refeshText->drawable.text = "-1";
    else if (GC->refreshCostCounter != 0)
        refeshText->drawable.text = "X";
    if (GC->nextRefreshDoesNotCostMana)
        refeshText->drawable.text = "0";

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
    }
}

void UIController::UpdateLockButtonUI() {
    Log::Write("update lock ui");
    const bool open = GC->canLockCard;
    lockIcon->drawable.sprite = open ? "lockIconOpen" : "lockIconClosed";
    const Color bg = UIUtility::HexToColor(open ? "#5F63CC" : "#9C9FFF");
    lockButtonBG1->color = bg;
    lockButtonBG2->color = bg;
}

void UIController::CheckIfCardWasUnlockedFromDrag() {
    if (!AnyCardLocked(*GC->draftController)) {
        GC->canLockCard = true;
        UpdateLockButtonUI();
    }
}

Vec3 UIController::ScorePosition() const { return scoreText->WorldPosition(); }

UIController& UIController::Build(Node& parent, GameController& gc) {
    Node& hud = parent.CreateChild("HUD");
    UIController& ui = hud.AddComponent<UIController>();
    ui.GC = &gc;
    ui.scoreText = &MakeText(hud, "scoreText", {0, 1000}, 110, "0");
    ui.turnText = &MakeText(hud, "turnText", {560, 1000}, 60, "1/12");
    ui.lockButton = &MakeButton(hud, "lockButton", "lockButton", {-640, -945});
    ui.lockButtonBG1 = &ui.lockButton->CreateChild("lockButtonBG1");
    ui.lockButtonBG2 = &ui.lockButton->CreateChild("lockButtonBG2");
    ui.lockIcon = &ui.lockButton->CreateChild("lockIcon");
    ui.lockIcon->drawable.kind = DrawKind::Sprite;
    ui.lockIcon->drawable.sprite = "lockIconOpen";
    ui.lockIcon->sortingOrder = 395;
    ui.refreshButton = &MakeButton(hud, "refreshButton", "refreshButton", {640, -945});
    ui.refeshText = &MakeText(*ui.refreshButton, "refeshText", {0, -130}, 50, "-1");
    ui.pauseButton = &MakeButton(hud, "pauseButton", "pauseButton", {-640, 1030});
    ui.deck0Text = &MakeText(hud, "deck0Text", {-450, -835}, 44, "0");
    ui.deck1Text = &MakeText(hud, "deck1Text", {0, -835}, 44, "0");
    ui.deck2Text = &MakeText(hud, "deck2Text", {450, -835}, 44, "0");
    gc.uIController = &ui;
    return ui;
}

} // namespace tessmoor
