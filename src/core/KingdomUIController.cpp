/*
 * Runs one power crystal of the board: its nodes, its progress towards a target, the bonus it pays
 * to gods on its tiles, and the tile highlight shown while it is held. BuildParts must come first,
 * because the other methods write to the nodes it creates. Setup then resets the crystal for a new
 * target, while SetupFromLoad restores its look from values already in the fields. CoUpdateUI
 * compares kingdomValue with maxProgress, animates the difference and, once the target is met,
 * activates the crystal. Update works apart from this, turning a touch or mouse hold into
 * DisplayCrystalTiles and HideCrystalTiles.
 */
#include "core/KingdomUIController.h"

#include "audio/AudioManager.h"
#include "core/BoardController.h"
#include "core/GameController.h"
#include "core/HexTile.h"
#include "core/InteractionController.h"
#include "core/view/HexTileUI.h"
#include "platform/Engine.h"
#include "platform/Physics2D.h"
#include "core/view/Effects.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Tween.h"
#include "ui/UIUtility.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace tessmoor {

namespace {

constexpr float kTileHighlightSeconds = 0.2f;

struct CrystalColors {
    const char* glow;
    const char* valueText;
};

// In KingdomType order.
constexpr std::array<CrystalColors, kingdomTypeCount> kCrystalColors{{
    {"#F36E4F", "#EC6B4F"}, // Fire
    {"#5DA4E6", "#5EA5E7"}, // Water
    {"#CEC2A8", "#DBC89B"}, // Stone
    {"#FAC46A", "#FFCA47"}, // Desert
    {"#FFFFFF", "#B1CADA"}, // Snow
    {"#A6D661", "#A7D660"}, // Wood
}};

constexpr Vec2 kCrystalSize{150, 190};
constexpr Vec2 kGlowSize{280, 280};
constexpr Vec2 kValueIconSize{48, 48};
constexpr Vec3 kValueIconPlace{-34, -10};
constexpr Vec3 kValuePlace{16, -10};
constexpr Vec3 kBonusPlace{0, -120};
constexpr float kValueFontSize = 56;
constexpr float kBonusFontSize = 58;
// 20 units wider and higher than the crystal sprite, so a touch just beside its edge still counts.
constexpr Vec2 kTouchSize{170, 210};

// A value outside the table gets the first entry, Fire. The cast to an unsigned type turns a
// negative value into a huge index, so one comparison covers both ends.
const CrystalColors& ColorsOf(KingdomType kingdom) {
    const auto index = static_cast<std::size_t>(kingdom);
    return kCrystalColors[index < kCrystalColors.size() ? index : 0];
}

// A float in its shortest form: 6 as "6", 5.5 as "5.5".
std::string ShortestText(float value) {
    std::array<char, 32> buffer{};
    // to_chars writes no terminating zero, so the string is built from the returned end pointer.
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    return std::string(buffer.data(), end);
}

Node& Part(Node& parent, const char* name, DrawKind kind) {
    Node& part = parent.CreateChild(name);
    part.drawable.kind = kind;
    return part;
}

} // namespace

Color CrystalGlowColor(KingdomType kingdom) {
    return UIUtility::HexToColor(ColorsOf(kingdom).glow);
}

Color CrystalValueTextColor(KingdomType kingdom) {
    return UIUtility::HexToColor(ColorsOf(kingdom).valueText);
}

// Exact comparison works because small multiples of 6 have exact float forms. Targets 6, 12 up to
// 36 give bonuses 1 to 6, so 18 gives 3; a target such as 20 matches none and keeps the current
// bonus.
int32_t BonusForTarget(float maxProgress, int32_t currentBonus) {
    for (int32_t bonus = 1; bonus <= 6; ++bonus) {
        if (maxProgress == static_cast<float>(bonus * 6)) {
            return bonus;
        }
    }
    return currentBonus;
}

void KingdomUIController::BuildParts() {
    Node& root = node();
    crystalGlow = &Part(root, "crystalGlow", DrawKind::Sprite);
    crystalGlow->drawable.sprite = "crystalGlow";
    crystalGlow->drawable.size = kGlowSize;
    // Starts invisible; ShowProgress later fades the alpha in with the progress.
    crystalGlow->color.a = 0;
    // A flickering light inside the glow: it shows only while the glow does.
    Node& light = Part(*crystalGlow, "crystalLight", DrawKind::Sprite);
    light.drawable.sprite = "crystalGlow";
    light.drawable.size = {kGlowSize.x * 0.7f, kGlowSize.y * 0.7f};
    light.AddComponent<Flicker>();
    light.sortingOrder = kLayer;
    bg = &Part(root, "bg", DrawKind::Sprite);
    bg->drawable.size = kCrystalSize;
    valueIcon = &Part(root, "valueIcon", DrawKind::Sprite);
    valueIcon->drawable.sprite = "crystalValueIcon";
    valueIcon->drawable.size = kValueIconSize;
    valueIcon->localPosition = kValueIconPlace;
    valueText = &Part(root, "valueText", DrawKind::Text);
    valueText->drawable.fontSize = kValueFontSize;
    valueText->localPosition = kValuePlace;
    bonusValueText = &Part(root, "bonusValueText", DrawKind::Text);
    bonusValueText->drawable.fontSize = kBonusFontSize;
    bonusValueText->localPosition = kBonusPlace;
    // The touch area is a node of its own, whose collider Update tests; removing or disabling that
    // collider stops Update at its first check.
    crystalButtonCanvas = &root.CreateChild("crystalButtonCanvas");
    crystalButtonCanvas->SetTag(kTouchTag);
    Collider2D touchArea;
    touchArea.size = kTouchSize;
    crystalButtonCanvas->collider = touchArea;

    // Stacks the parts from back to front: glow, crystal, icon, texts, touch area. Parts that
    // share an order are not ranked against each other here.
    root.sortingOrder = kLayer;
    crystalGlow->sortingOrder = kLayer;
    bg->sortingOrder = kLayer + 1;
    valueIcon->sortingOrder = kLayer + 2;
    valueText->sortingOrder = kLayer + 3;
    bonusValueText->sortingOrder = kLayer + 3;
    crystalButtonCanvas->sortingOrder = kLayer + 4;
}

void KingdomUIController::Setup(float maxP, bool canSetupKingdomTypes, bool canUpdateUI) {
    // The engine has one camera, which every touch area already answers to.
    crystalHighlightActive = false;

    // Appends without looking for duplicates. A second call with true on the same tiles would list
    // the kingdom twice and so raise their placing price, which is the count of these types.
    if (canSetupKingdomTypes) {
        for (HexTile* tile : targetHextiles) {
            tile->kingdomTypes.push_back(kingdomType);
        }
    }

    // The sprite name is built from the enum member name, for example "crystalFire", so renaming a
    // member also changes the sprite looked up.
    bg->drawable.sprite = "crystal" + std::string{ToString(kingdomType)};
    ShowValueParts(true);
    const Color textColor = CrystalValueTextColor(kingdomType);
    valueText->color = {textColor.r, textColor.g, textColor.b, valueText->color.a};

    kingdomValue = 0;
    extraValue = 0;
    bonusActivated = false;
    bonusExtraValue = 0;
    maxProgress = maxP;
    currentProgress = 0;
    // The old bonusValue is passed in as the fallback for targets outside the table, so it
    // survives a reset, unlike bonusExtraValue.
    bonusValue = BonusForTarget(maxP, bonusValue);

    const Color glow = CrystalGlowColor(kingdomType);
    crystalGlow->color = {glow.r, glow.g, glow.b, 0};
    UpdateBonusUI();

    if (canUpdateUI) {
        Start(CoUpdateUI());
    }
}

// Safe to call repeatedly with kingdomValue as the running total: each call animates from the last
// shown progress to the new one.
Co KingdomUIController::CoUpdateUI() {
    if (bonusActivated) {
        ShowValueParts(false);
        bg->color.a = 1;
        co_return;
    }
    valueText->drawable.text = ShortestText(maxProgress - kingdomValue);
    // With nothing collected yet, the full target is shown and the crystal stays idle. A target of
    // 0 passes this exit and activates at once.
    if (kingdomValue == 0 && maxProgress != 0)
        co_return;

    const float oldProgress = currentProgress;
    // Capping at the target makes the equality test below exact: 15 collected of 12 gives 12,
    // which counts as full.
    currentProgress = std::min(kingdomValue, maxProgress);
    if (maxProgress != 0) {
        ShowProgress();
        // The value text counts down the remaining energy as the progress rises.
        Handle<Node> text(valueText);
        const float target = maxProgress;
        // The tween is not awaited, so the code below runs while the number still counts. With
        // target 12 and progress going from 3 to 5, the text runs from 9 down to 7. The callback
        // holds a handle and a copy of the target, so it needs no access to this object.
        DoValue(this, oldProgress, currentProgress, 1.0f, [text, target](float progress) {
            if (text)
                text->drawable.text = std::to_string(static_cast<int>(std::nearbyint(target - progress)));
        });
        valueText->color = CrystalValueTextColor(kingdomType);
    }
    if (currentProgress != maxProgress)
        co_return;

    // The crystal activates.
    AudioManager::PlaySoundEvent(std::string(ToString(kingdomType)) + "CrystalActive");
    // Set before the first wait, so a further call during the waits below takes the early exit at
    // the top and cannot pay the bonus again.
    bonusActivated = true;
    ShowValueParts(false);
    bg->color.a = 1;

    GameController* gc = GameController::Instance();
    BoardController* board = gc ? gc->boardController : nullptr;
    if (board && board->onCrystalActivated)
        co_await board->onCrystalActivated();

    Handle<KingdomUIController> self(this);
    // Read once, so each god receives the same amount even if the extra bonus changes during the
    // waits.
    const int32_t bonus = bonusValue + bonusExtraValue;
    for (HexTile* tile : targetHextiles) {
        if (!board || !gc)
            break;
        // Finds the god by grid position among the board's gods; a tile without one is skipped
        // with no delay.
        HexTile* god = nullptr;
        for (const Handle<HexTile>& g : board->gameHexTiles)
            if (g && g->x == tile->x && g->y == tile->y) {
                god = g.Get();
                break;
            }
        if (!god)
            continue;
        god->hextileValue += bonus;
        god->UpdateUI();
        gc->CreateFloater("+" + std::to_string(bonus), god->node().WorldPosition());
        gc->CreateValueIncreaseEffect(god, false);
        gc->CreatePathtrailFromPositionToPosition(node().WorldPosition(), god->node().WorldPosition(), god);
        // Spaces the payouts half a second apart, so three gods take 1.5 seconds. The crystal may
        // be gone afterwards, hence the handle check before the loop goes on.
        co_await Wait(0.5f);
        if (!self)
            co_return;
    }

    if (!board || !gc)
        co_return;
    co_await board->CoUpdateKingdomUI(false, nullptr);
    if (!self || gc->hasCompletedAllCrystals)
        co_return;
    // Reached after this crystal's own payouts and the board update, so the completion bonus
    // follows them. A set hasCompletedAllCrystals has already ended the coroutine by then.
    const bool allActive = std::all_of(board->kingdomUIs.begin(), board->kingdomUIs.end(),
                                       [](const KingdomUIController* c) { return c->bonusActivated; });
    if (allActive) {
        AudioManager::PlaySoundEvent(SoundEvent::AllCrystalComplete);
        co_await gc->CoCrystalCompleteBonus();
    }
}

// Divides by maxProgress, so callers must rule out 0 first.
void KingdomUIController::ShowProgress() {
    // Halves round to even, as the percentage is shown and logged.
    const int percentage = static_cast<int>(std::nearbyint(currentProgress * 100.0f / maxProgress));
    Log::Write("Percentage: " + std::to_string(percentage));
    // Snow's glow is pure white and gets half the opacity: 9 of 12 is 75 percent, giving 0.75 for
    // other kingdoms and 0.375 for Snow.
    const float opacity =
        static_cast<float>(percentage) / (kingdomType == KingdomType::Snow ? 200.0f : 100.0f);
    DoFade(*crystalGlow, opacity, 0.2f);
}

// Expects kingdomType, kingdomValue and maxProgress to be filled in beforehand. It restores glow
// and colour without activating the crystal or paying a bonus, and the dark text colour remains
// when the target is 0.
void KingdomUIController::SetupFromLoad() {
    valueText->color = UIUtility::HexToColor("#291F0B");
    const Color glow = CrystalGlowColor(kingdomType);
    crystalGlow->color = {glow.r, glow.g, glow.b, 0};
    currentProgress = std::min(kingdomValue, maxProgress);
    if (maxProgress == 0)
        return;
    ShowProgress();
    valueText->color = CrystalValueTextColor(kingdomType);
}

// Needs calling after a change to either bonus field, as the text does not follow them by itself.
void KingdomUIController::UpdateBonusUI() {
    bonusValueText->drawable.text = "+" + std::to_string(bonusValue + bonusExtraValue);
}

void KingdomUIController::ShowValueParts(bool shown) {
    valueIcon->SetActive(shown);
    valueText->SetActive(shown);
    bonusValueText->SetActive(shown);
}

bool KingdomUIController::CardIsDragged() const {
    const GameController* gc = GameController::Instance();
    return gc && gc->interactionController && gc->interactionController->isDraggingCard;
}

void KingdomUIController::DisplayCrystalTiles() {
    const GameController* gc = GameController::Instance();
    if (crystalHighlightActive || CardIsDragged() || (gc && gc->gameEnd))
        return;
    Log::Write("Show Crystal tiles for " + std::string{ToString(kingdomType)});
    crystalHighlightActive = true;
    for (HexTile* tile : targetHextiles) {
        if (!tile->hexTileUI)
            continue;
        // An occupied tile gets the plain highlight, a free one the highlight in the crystal's
        // kingdom.
        if (tile->currentCreature)
            tile->hexTileUI->ShowHighlight(kTileHighlightSeconds);
        else
            tile->hexTileUI->ToggleKingdomHighlight(true, kingdomType, kTileHighlightSeconds);
    }
}

void KingdomUIController::HideCrystalTiles() {
    if (!crystalHighlightActive || CardIsDragged())
        return;
    Log::Write("Hide Crystal tiles");
    for (HexTile* tile : targetHextiles) {
        if (!tile->hexTileUI)
            continue;
        // Turns off both kinds of highlight, since a god may have arrived or left since they were
        // shown.
        tile->hexTileUI->HideHighlight(kTileHighlightSeconds);
        tile->hexTileUI->ToggleKingdomHighlight(false, kingdomType, kTileHighlightSeconds);
    }
    crystalHighlightActive = false;
}

void KingdomUIController::Update(float /*deltaTime*/) {
    if (!crystalButtonCanvas || !crystalButtonCanvas->collider || !crystalButtonCanvas->collider->enabled)
        return;
    const Input& input = Engine::Get().input();
    const auto under = [this](Vec2 screen) {
        return Physics2D::HitsFirst(*crystalButtonCanvas, Engine::Get().camera().ScreenToWorld(screen));
    };
    // holder_ records who holds the crystal: -2 for nobody, -1 for the mouse, otherwise the finger
    // id. A hold starts only with a press that begins on the crystal, not one that slides onto it.
    if (holder_ == -2) {
        for (int i = 0; i < input.TouchCount(); ++i) {
            const Touch& t = input.GetTouch(i);
            if (t.phase == TouchPhase::Began && under(t.position)) {
                holder_ = t.fingerId;
                DisplayCrystalTiles();
                break;
            }
        }
        // The mouse is considered only when there are no touches, so it cannot take the hold while
        // a finger is down.
        if (holder_ == -2 && input.TouchCount() == 0 && input.GetMouseButtonDown(0) && under(input.MousePosition())) {
            holder_ = -1;
            DisplayCrystalTiles();
        }
        if (holder_ == -2)
            return;
    }
    bool released = false;
    if (holder_ == -1) {
        released = !input.GetMouseButton(0);
    } else {
        // Assumes release until the holding finger is found, so a finger that has dropped out of
        // the touch list also ends the hold.
        released = true;
        for (int i = 0; i < input.TouchCount(); ++i) {
            const Touch& t = input.GetTouch(i);
            if (t.fingerId == holder_)
                released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        }
    }
    if (released) {
        holder_ = -2;
        HideCrystalTiles();
    }
}

} // namespace tessmoor
