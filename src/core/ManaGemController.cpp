/*
 * Runs the row of gems that pays for the game and the pile that feeds it. Setup shuffles the pile
 * and deals four gems; paying lowers the value of the gem at the castle, and the removal
 * coroutines send a gem back to the pool, empty its place and await the reactions. Removal leaves
 * the gap open: CoAddManaGemItem closes it and refills, with CoUpdateManaBar doing the moves.
 * manaGems and currentManaGem are separate handles, so code that puts a gem on place 3 must set
 * both.
 */
#include "core/ManaGemController.h"

#include "audio/AudioManager.h"
#include "core/Feedback.h"
#include "core/GameController.h"
#include "core/GamePool.h"
#include "core/SeededRandom.h"
#include "core/Shuffle.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"
#include "platform/Tween.h"
#include "ui/LocalizedText.h"
#include "ui/UIUtility.h"

#include <algorithm>
#include <cassert>
#include <string>

namespace tessmoor {

namespace {
constexpr const char* kDestroyParticle = "ManaGemParticle";
// One above the value text (36 + 1 = 37), so the burst is drawn over the gem.
constexpr int kParticleLayer = ManaGemItemController::kTextLayer + 1;
// Both the length of a gem's move and the time CoUpdateManaBar waits for it.
constexpr float kMoveSeconds = 0.3f;
constexpr float kGrowSeconds = 0.3f;
constexpr float kGemShakeSeconds = 0.2f;
constexpr float kGemShakeStrength = 10;
constexpr float kPayBoardShakeStrength = 3;
constexpr float kPayBoardShakeSeconds = 0.2f;
constexpr float kDestroyBoardShakeStrength = 6;
constexpr float kDestroyBoardShakeSeconds = 0.3f;

// The board shake belongs to the turn engine; without one (tests, tools) there is no board.
void ShakeBoard(float strength, float duration) {
    if (GameController* game = GameController::Instance())
        game->ShakeBoard(strength, duration);
}
} // namespace

// Gives 17 gems in ascending order, worth 42 in all; the dealing in Setup relies on there being at
// least four.
std::vector<int32_t> ManaGemController::StartingPile() {
    std::vector<int32_t> pile;
    for (const auto& [value, count] : {std::pair{1, 4}, std::pair{2, 5}, std::pair{3, 4}, std::pair{4, 4}})
        pile.insert(pile.end(), static_cast<std::size_t>(count), value);
    return pile;
}

void ManaGemController::Setup() {
    const GameController* game = GameController::Instance();
    if (game && game->gameMode == GameMode::weekly)
        Setup(GameMode::weekly, game->WeeklySeedForToday());
    else
        Setup(game ? game->gameMode : GameMode::normal, 0);
}

// Needs the place marks set and the gem template registered in the pool. It leaves 17 - 4 = 13
// gems in the pile.
void ManaGemController::Setup(GameMode mode, int32_t weeklySeed) {
    // A row left from an earlier game would otherwise never go back to the pool.
    ClearTax();
    manaGemPile = StartingPile();
    if (mode == GameMode::weekly) {
        // Every player of the day gets this order; the steps are counted for the restore.
        SeededRandom weeklyRandom(weeklySeed);
        ShuffleWithSeed(manaGemPile, weeklyRandom);
    } else {
        Shuffle(manaGemPile);
    }

    // The front of the pile goes to the castle and the next three to places 0, 1 and 2, so a pile
    // starting 3, 1, 4, 2 makes the row 1, 4, 2 with 3 paying. Changing this order would change
    // the row a weekly seed gives.
    ManaGemItemController& current = DrawGemItem();
    // Set after the draw, because SetupGem puts slotPosition back to 0.
    current.slotPosition = kCastlePlace;
    current.node().SetWorldPosition(PlaceMark(kCastlePlace).WorldPosition());
    current.PresentAsCurrent();
    currentManaGem = &current;
    manaGems[kCastlePlace] = &current;

    for (int place = 0; place < kCastlePlace; ++place) {
        ManaGemItemController& gem = DrawGemItem();
        gem.slotPosition = place;
        gem.node().SetWorldPosition(PlaceMark(place).WorldPosition());
        manaGems[static_cast<std::size_t>(place)] = &gem;
    }
    UpdateUI();
}

Co ManaGemController::CoChangeCurrentManaGem(int32_t value) {
    AudioManager::PlaySoundEvent(SoundEvent::ManaGemReduce);
    ManaGemItemController* gem = currentManaGem.Get();
    if (!gem)
        co_return;
    // A gem of 2 charged 3 ends at 0 and the missing 1 is not taken from the next gem. A gem at 0
    // stays in the row until a removal coroutine is called.
    gem->value = std::max(0, gem->value + value);
    gem->UpdateCostText();
    DoShakePosition(gem->node(), kGemShakeSeconds, kGemShakeStrength);
    ShakeBoard(kPayBoardShakeStrength, kPayBoardShakeSeconds);
    co_return;
}

Co ManaGemController::CoRemoveCurrentCostItem() {
    ManaGemItemController* gem = manaGems[kCastlePlace].Get();
    if (!gem)
        co_return;
    AudioManager::PlaySoundEvent(SoundEvent::ManaGemDestroy);
    DestroyGem(*gem);
    // Emptied before the reactions are awaited, so that they already see the castle place free.
    manaGems[kCastlePlace] = nullptr;
    currentManaGem = nullptr;
    co_await CoGemDestroyedReactions();
}

Co ManaGemController::CoRemoveManaGem(int index) {
    assert(index >= 0 && index < kPlaceCount && "a gem place is 0..3");
    Log::Write("remove " + std::to_string(index));
    auto& place = manaGems[static_cast<std::size_t>(index)];
    ManaGemItemController* gem = place.Get();
    if (!gem)
        co_return;
    DestroyGem(*gem);
    AudioManager::PlaySoundEvent(SoundEvent::ManaGemDestroy);
    place = nullptr;
    co_await CoGemDestroyedReactions();
}

// Scans from the castle outwards, so a gem ahead has already left its place when the one behind
// looks for room. With gems at 0 and 1 and places 2 and 3 empty, the gem at 1 goes to 3, then the
// gem at 0 goes to 2; the order of the gems is kept.
Co ManaGemController::CoUpdateManaBar() {
    bool anyMoved = false;
    for (int place = kCastlePlace; place >= 0; --place) {
        ManaGemItemController* gem = manaGems[static_cast<std::size_t>(place)].Get();
        if (!gem)
            continue;
        int target = place;
        while (target < kCastlePlace && !manaGems[static_cast<std::size_t>(target + 1)])
            ++target;
        if (target == place)
            continue;
        // The row is updated at once and the node follows by tween, so during the wait the handles
        // already show the final places.
        manaGems[static_cast<std::size_t>(target)] = gem;
        manaGems[static_cast<std::size_t>(place)] = nullptr;
        gem->slotPosition = target;
        DoMove(gem->node(), PlaceMark(target).WorldPosition(), kMoveSeconds);
        if (target == kCastlePlace) {
            currentManaGem = gem;
            gem->PresentAsCurrent();
        }
        anyMoved = true;
    }
    // The moves start together, so one wait covers them all; a row that did not move costs no
    // time.
    if (anyMoved)
        co_await Wait(kMoveSeconds);
}

// After the castle gem of a full row is destroyed, the other three move up, a new gem lands on
// place 0 and the row is full. With two gaps the new gem moves on to place 1 and a second round
// fills place 0.
Co ManaGemController::CoAddManaGemItem() {
    Log::Write("add cost item");
    co_await CoUpdateManaBar();

    if (!manaGemPile.empty() && !manaGems[0]) {
        ManaGemItemController& gem = DrawGemItem();
        // Undoes the full scale from SetupGem, so the gem grows from nothing at its place.
        gem.node().localScale = {0, 0, 0};
        UpdateUI();
        gem.node().SetWorldPosition(PlaceMark(0).WorldPosition());
        DoScale(gem.node(), 1, kGrowSeconds).SetEase(Ease::OutBack);
        manaGems[0] = &gem;
    }

    co_await CoUpdateManaBar();

    const bool rowHasGap =
        std::any_of(manaGems.begin(), manaGems.end(), [](const auto& gem) { return !gem; });
    // Gaps in a moved-up row lie at the low end, so place 0 is free and the next round draws a
    // gem. The pile shrinks by one per round, which ends the recursion.
    if (!manaGemPile.empty() && rowHasGap)
        co_await CoAddManaGemItem();
}

void ManaGemController::UpdateUI() {
    if (manaGemsLeftAmountText)
        manaGemsLeftAmountText->drawable.text = std::to_string(manaGemPile.size());
    UpdateGemBag();
}

// Shows the sprites from the end of the list: with 2 gems left, firstShown is 4 - 2 = 2 and
// sprites 2 and 3 stay on.
void ManaGemController::UpdateGemBag() {
    const std::size_t shown = std::min(manaGemPile.size(), bagGems.size());
    const std::size_t firstShown = bagGems.size() - shown;
    for (std::size_t i = 0; i < bagGems.size(); ++i)
        bagGems[i]->SetActive(i >= firstShown);
}

// Skips the particle, the sound and onGemDestroyed, since nothing is destroyed in play here; the
// pile is left as it is.
void ManaGemController::ClearTax() {
    ObjectPool& pool = GamePool();
    for (auto& place : manaGems) {
        // A place whose item is already back in the pool reads empty, so it is not returned a
        // second time.
        if (ManaGemItemController* gem = place.Get())
            pool.Return(gem->node());
        place = nullptr;
    }
    currentManaGem = nullptr;
}

// Takes the front value off the pile. The caller still has to place the item, enter it in manaGems
// and refresh the pile count.
ManaGemItemController& ManaGemController::DrawGemItem() {
    assert(!manaGemPile.empty() && "a gem is drawn only from a pile that has one");
    Node& itemNode = GamePool().Take(ManaGemItemController::kTemplateName, node());
    auto* gem = itemNode.GetComponent<ManaGemItemController>();
    assert(gem != nullptr && "the template CostItem makes a gem item");
    gem->SetupGem(manaGemPile.front());
    manaGemPile.erase(manaGemPile.begin());
    return *gem;
}

// The particle is spawned first, while the gem still stands at its place, and hangs on the bar
// because the gem's node goes back to the pool. Callers clear the row's handle themselves.
void ManaGemController::DestroyGem(ManaGemItemController& gem) {
    SpawnParticle(kDestroyParticle, gem.node().WorldPosition(), node(), kParticleLayer);
    GamePool().Return(gem.node());
    ShakeBoard(kDestroyBoardShakeStrength, kDestroyBoardShakeSeconds);
}

Co ManaGemController::CoGemDestroyedReactions() {
    // Calling an empty std::function would throw.
    if (!onGemDestroyed)
        co_return;
    // A copy, so that the reactions run to their end even if the hook is replaced meanwhile.
    std::function<Co()> reactions = onGemDestroyed;
    co_await reactions();
}

// The castle's mark is kept apart from the list, which holds places 0 to 2. Callers use the world
// position, as a mark need not be a child of the bar.
Node& ManaGemController::PlaceMark(int place) const {
    Node* mark = castleSlot;
    if (place != kCastlePlace) {
        assert(place >= 0 && static_cast<std::size_t>(place) < manaGemSlotPositions.size() &&
               "the bar has a mark for each waiting place");
        mark = manaGemSlotPositions[static_cast<std::size_t>(place)];
    }
    assert(mark != nullptr && "the bar's place marks are set");
    return *mark;
}

// Builds the bar without gems and without a pile count; these appear once Setup has run on the
// returned controller.
ManaGemController& BuildManaBar(Node& parent, const ManaBarLayout& layout) {
    Node& bar = parent.CreateChild("ManaBar");
    bar.localPosition = layout.barPosition;
    auto& controller = bar.AddComponent<ManaGemController>();
    for (std::size_t place = 0; place < layout.placePositions.size(); ++place) {
        Node& mark = bar.CreateChild("Place" + std::to_string(place));
        mark.localPosition = layout.placePositions[place];
        // Pushed in place order, because PlaceMark uses the place as the index.
        controller.manaGemSlotPositions.push_back(&mark);
    }
    Node& castle = bar.CreateChild("CastleSlot");
    castle.localPosition = layout.castleSlot;
    controller.castleSlot = &castle;
    // The gem at the castle is the one that pays: it stands in a glow on a plate that says so,
    // in the look of the HUD's panels.
    Node& plate = bar.CreateChild("CurrentGemPlate");
    plate.localPosition = layout.castleSlot + Vec3{0, -20, 0};
    plate.drawable.kind = DrawKind::Sprite;
    plate.drawable.sprite = "panelLight";
    plate.drawable.size = {172, 220};
    // The plate (33) and the glow (34) lie under the gem's icon (35) and value (36).
    plate.sortingOrder = ManaGemItemController::kIconLayer - 2;
    Node& glow = plate.CreateChild("CurrentGemGlow");
    glow.localPosition = {0, 30, 0};
    glow.drawable.kind = DrawKind::Sprite;
    glow.drawable.sprite = "cardHighlight";
    glow.drawable.size = {164, 164};
    glow.sortingOrder = ManaGemItemController::kIconLayer - 1;
    Node& caption = plate.CreateChild("CurrentGemCaption");
    caption.localPosition = {0, -80, 0};
    caption.drawable.kind = DrawKind::Text;
    caption.drawable.fontSize = 42;
    caption.color = UIUtility::HexToColor("#B9C4F0");
    caption.sortingOrder = ManaGemItemController::kTextLayer;
    LocalizedText::Show(caption, "game.pays");
    controller.currentGemPlate = &plate;

    Node& pileText = bar.CreateChild("ManaGemsLeftAmountText");
    pileText.localPosition = layout.pileTextPosition;
    pileText.drawable.kind = DrawKind::Text;
    pileText.drawable.fontSize = 56;
    pileText.sortingOrder = ManaGemItemController::kTextLayer;
    controller.manaGemsLeftAmountText = &pileText;

    for (std::size_t i = 0; i < layout.bagGemPositions.size(); ++i) {
        Node& bagGem = bar.CreateChild("BagGem" + std::to_string(i));
        bagGem.localPosition = layout.bagGemPositions[i];
        bagGem.drawable.kind = DrawKind::Sprite;
        bagGem.drawable.sprite = "bagGem";
        bagGem.drawable.size = {60, 60};
        bagGem.sortingOrder = ManaGemItemController::kIconLayer;
        // Added left to right in the default layout, so the bag empties from the left.
        controller.bagGems.push_back(&bagGem);
    }
    return controller;
}

} // namespace tessmoor
