// While a card is carried, every free board tile shows what placing its god there costs:
// the tile's kingdom types, one less when they include the card's affinity; blue when the
// current gem can pay it, grey when not. Put down, the prices go.
#include "core/BoardController.h"
#include "core/Card.h"
#include "core/CardData.h"
#include "core/DraftController.h"
#include "core/GameController.h"
#include "core/HexTile.h"
#include "core/ManaGemController.h"
#include "core/view/HexTileUI.h"
#include "platform/Node.h"
#include "platform/PreferenceStore.h"
#include "platform/TouchDriver.h"
#include "sim/SimGame.h"
#include "ui/UIUtility.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace tessmoor {
namespace {

TEST(TilePrices, ShowWhileACardIsCarried) {
    Preferences::Use(nullptr);
    sim::Options options;
    options.command = "play";
    sim::SimGame game(options, 6);
    ASSERT_TRUE(game.Boot().ok());
    game.engine().RunFor(4.0);
    GameController& gc = game.Controller();
    Card* card = gc.draftController->SlotCard(0);
    ASSERT_NE(card, nullptr);
    const KingdomType affinity = card->cardData->kingdomAffinity;
    const int gem = gc.manaGemController->currentManaGem ? gc.manaGemController->currentManaGem->value : 0;

    // Picked up and lifted off its card, held above the draft.
    TouchDriver touch(game.engine());
    const Vec3 from = card->node().WorldPosition();
    touch.Began(from);
    for (int step = 1; step <= 10; ++step)
        touch.Moved(from + Vec3{0, 30.0f * step, 0});
    game.engine().RunFor(0.5);

    int shown = 0, kinds[2] = {0, 0};
    for (HexTile* tile : gc.boardController->gridHexTiles) {
        const HexTileUI& look = *tile->hexTileUI;
        if (tile->currentCreature) {
            EXPECT_FALSE(look.priceBadge->ActiveInHierarchy());
            continue;
        }
        const auto& types = tile->kingdomTypes;
        const int price = static_cast<int>(types.size()) -
                          (std::find(types.begin(), types.end(), affinity) != types.end() ? 1 : 0);
        ASSERT_TRUE(look.priceBadge->ActiveInHierarchy()) << "tile " << tile->x << "," << tile->y;
        EXPECT_EQ(look.priceText->drawable.text, std::to_string(price)) << "tile " << tile->x << "," << tile->y;
        EXPECT_GT(look.priceText->WorldColor().a, 0.99f);
        // The shipped card set has no card that goes anywhere whatever the price.
        const bool payable = price <= gem;
        const Color face = look.priceBadge->color;
        const Color blue = UIUtility::HexToColor("#5F63CC");
        EXPECT_EQ(face.r == blue.r && face.g == blue.g && face.b == blue.b, payable)
            << "tile " << tile->x << "," << tile->y << " price " << price << " gem " << gem;
        ++kinds[payable ? 0 : 1];
        ++shown;
    }
    EXPECT_EQ(shown, 19);
    // The board of this seed has tiles the first gem pays and tiles it does not.
    EXPECT_GT(kinds[0], 0);
    EXPECT_GT(kinds[1], 0);

    // Put back on the draft: the prices fade away.
    touch.Moved(from);
    touch.Ended(from);
    game.engine().RunFor(0.5);
    for (HexTile* tile : gc.boardController->gridHexTiles)
        EXPECT_FALSE(tile->hexTileUI->priceBadge->ActiveInHierarchy()) << "tile " << tile->x << "," << tile->y;
}

} // namespace
} // namespace tessmoor
