// Drawing only what changed: frames that show nothing new are not drawn, the back of the
// frame that stands still comes from its base, and the pixels are those of drawing every
// node every frame.
#include "platform/sdl/FrameCache.h"
#include "core/DraftSceneFixture.h"
#include "core/view/CardUI.h"
#include "core/view/Effects.h"
#include "core/view/HexTileUI.h"
#include "platform/sdl/CanvasFit.h"
#include "platform/sdl/DrawList.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/art/GodArt.h"

#include <SDL.h>
#include <SDL_ttf.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace tessmoor {
namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kFrame = 1.0f / 60;

// One renderer drawing into a surface of its own.
struct Target {
    static constexpr int kWidth = 270, kHeight = 400;
    SDL_Surface* surface = nullptr;
    std::unique_ptr<SdlRenderer> renderer;

    // `drift`: changes under half a pixel wait until they add up; off, every change draws.
    // `partial`: only the rectangles around what changed are drawn over the last picture.
    explicit Target(bool base, bool drift = false, bool partial = false) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
        auto made = SdlRenderer::CreateOffscreen(surface, kFont);
        EXPECT_TRUE(made.ok()) << made.error();
        if (made.ok()) {
            renderer = std::move(made).value();
            renderer->SetBaseEnabled(base);
            renderer->SetDriftEnabled(drift);
            renderer->SetPartialEnabled(partial);
        }
    }
    ~Target() {
        renderer.reset();
        SDL_FreeSurface(surface);
    }
    bool SamePixels(const Target& other) const {
        int differ = 0, largest = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < 4 * kWidth; ++x) {
                const int a = static_cast<const Uint8*>(surface->pixels)[y * surface->pitch + x];
                const int b = static_cast<const Uint8*>(other.surface->pixels)[y * other.surface->pitch + x];
                if (a != b) {
                    if (differ++ == 0)
                        firstX = x / 4, firstY = y;
                    largest = std::max(largest, std::abs(a - b));
                }
            }
        if (differ > 0)
            ADD_FAILURE() << differ << " channels differ, by up to " << largest << ", first at " << firstX << ","
                          << firstY;
        return differ == 0;
    }
};

// A change made to the scene, and whether the next frame is drawn.
struct Step {
    const char* what;
    std::function<void()> make;
    bool drawn;
};

class FrameCacheTest : public DraftSceneFixture {
protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        fit_ = FitCanvas(Target::kWidth, Target::kHeight);
        engine.camera().SetScreenSize(Target::kWidth, Target::kHeight);
        engine.camera().SetOrthographicHeight(fit_.orthographicHeight);
        StartDraft();
    }
    void TearDown() override { TTF_Quit(); }

    bool Draw(Target& target, bool redraw = false) {
        return target.renderer->Draw(engine, fit_.viewLeft, fit_.viewWidth, redraw);
    }
    // Index of a node in the frame's draw list, back to front.
    static int PlaceInFrame(const std::vector<const Node*>& list, const Node* node) {
        const auto it = std::find(list.begin(), list.end(), node);
        return it == list.end() ? -1 : static_cast<int>(it - list.begin());
    }
    // Makes each step's change and checks whether the next frame is drawn (and, with
    // `thenNothing`, that the one after is not). A frame drawn after drift was held shows
    // every node where it stands now, as drawing every node does.
    template <std::size_t N>
    void ExpectSteps(Target& cached, Target& direct, const Step (&steps)[N], bool thenNothing) {
        for (const Step& step : steps) {
            step.make();
            EXPECT_EQ(Draw(cached), step.drawn) << step.what;
            if (step.drawn) {
                ASSERT_TRUE(Draw(direct, true));
                EXPECT_TRUE(cached.SamePixels(direct)) << step.what;
            }
            if (thenNothing) {
                EXPECT_FALSE(Draw(cached)) << step.what << ", then nothing";
            }
        }
    }
    std::vector<const Node*> DrawList() {
        return CollectDrawList(engine.scenes().PersistentRoot(), engine.scenes().SceneRoot());
    }

    CanvasFit fit_;
};

TEST_F(FrameCacheTest, AFrameIsDrawnOnlyWhenWhatItShowsChanged) {
    Target target(true);
    ASSERT_TRUE(target.renderer);
    EXPECT_TRUE(Draw(target)) << "the first frame";
    EXPECT_FALSE(Draw(target)) << "nothing moved";
    EXPECT_TRUE(Draw(target, true)) << "asked to draw anyway";

    Node& tile = board->gridHexTiles[4]->node();
    Card* card = SlotCard(1);
    ASSERT_TRUE(card);
    Node* text = card->cardUI->abilityDescText;
    ASSERT_TRUE(text);
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"a tile moves half a unit", [&] { tile.localPosition.x += 0.5f; }},
        {"a tile turns", [&] { tile.localRotation += 1; }},
        {"a card's text", [&] { text->drawable.text += "!"; }},
        {"a card fades", [&] { card->node().color.a = 0.5f; }},
        {"a tile's order", [&] { tile.GetComponent<HexTile>()->hexTileUI->MoveToLayer(40); }},
        {"a tile hides", [&] { tile.SetActive(false); }},
        {"the camera moves", [&] { engine.camera().position.x += 1; }},
    };
    for (const Change& change : changes) {
        change.make();
        EXPECT_TRUE(Draw(target)) << change.what;
        EXPECT_FALSE(Draw(target)) << change.what << ", then nothing";
    }
}

// 400 pixels show the 2272 units of the canvas: a unit is 0.176 pixels, so a tile that moves
// 2 units moves 0.35 pixels and one that moves 3 units moves 0.53.
TEST_F(FrameCacheTest, DriftUnderHalfAPixelIsDrawnOnceItAddsUp) {
    Target cached(true, true), direct(false);
    ASSERT_TRUE(cached.renderer && direct.renderer);
    Node& tile = board->gridHexTiles[4]->node();
    HexTileUI* look = tile.GetComponent<HexTile>()->hexTileUI;
    ASSERT_TRUE(look && look->boardHexHighlight);
    ASSERT_LT(look->boardHexHighlight->WorldColor().a, 0.5f / 255) << "the highlight starts unseen";
    Card* card = SlotCard(1);
    ASSERT_TRUE(card && card->cardUI->abilityDescText);
    EXPECT_TRUE(Draw(cached)) << "the first frame";

    const Step steps[] = {
        {"a tile moves 0.35 pixels", [&] { tile.localPosition.x += 2; }, false},
        {"and 0.18 more: 0.53 since drawn", [&] { tile.localPosition.x += 1; }, true},
        {"back by 0.35", [&] { tile.localPosition.x -= 2; }, false},
        {"by 0.35 up as well: 0.35 across, 0.35 up", [&] { tile.localPosition.y += 2; }, false},
        {"up by 0.18 more: 0.53 up", [&] { tile.localPosition.y += 1; }, true},
        {"the tile's alpha 2 levels lower", [&] { tile.color.a = 253.0f / 255; }, false},
        {"3 levels lower", [&] { tile.color.a = 252.0f / 255; }, true},
        {"an unseen highlight moves far", [&] { look->boardHexHighlight->localPosition.x += 200; }, false},
        {"an unseen highlight changes its sprite", [&] { look->boardHexHighlight->drawable.sprite += "x"; }, false},
        {"a tile moves 0.35 and a card's text changes",
         [&] {
             tile.localPosition.x += 2;
             card->cardUI->abilityDescText->drawable.text += "!";
         },
         true},
        {"a tile moves 0.35 and its order changes",
         [&] {
             tile.localPosition.x += 2;
             look->MoveToLayer(40);
         },
         true},
        {"the highlight shows", [&] { look->boardHexHighlight->color.a = 1; }, true},
        {"the camera moves a unit", [&] { engine.camera().position.x += 1; }, true},
    };
    ExpectSteps(cached, direct, steps, true);

    // A frame drawn for another change leaves a node that drifted less than half a pixel
    // where the picture shows it, and draws it where it stands once it drifted that far.
    const auto drawnX = [&] {
        for (const FrameCache::Drawn& d : cached.renderer->Frame().Nodes())
            if (d.node == look->boardHex)
                return d.world.tx;
        ADD_FAILURE() << "the tile's hexagon is not drawn";
        return 0.0f;
    };
    const float shownX = drawnX();
    tile.localPosition.x += 1; // 0.18 pixels
    card->cardUI->abilityDescText->drawable.text += "?";
    ASSERT_TRUE(Draw(cached));
    EXPECT_EQ(drawnX(), shownX) << "0.18 pixels: held";
    tile.localPosition.x += 1; // 0.35 pixels since drawn
    card->cardUI->abilityDescText->drawable.text += "?";
    ASSERT_TRUE(Draw(cached));
    EXPECT_EQ(drawnX(), shownX) << "0.35 pixels: held";
    tile.localPosition.x += 1; // 0.53 pixels since drawn
    card->cardUI->abilityDescText->drawable.text += "?";
    ASSERT_TRUE(Draw(cached));
    EXPECT_EQ(drawnX(), shownX + 3) << "0.53 pixels: drawn";
}

// A frame is calm when nothing in it changed but where its nodes stand, and none moved two
// pixels or more since the picture was drawn: 11 units are 1.94 pixels, 12 are 2.11.
TEST_F(FrameCacheTest, OnlyMotionUnderTwoPixelsSinceDrawnIsCalm) {
    Target target(true, true);
    ASSERT_TRUE(target.renderer);
    Node& tile = board->gridHexTiles[4]->node();
    Card* card = SlotCard(1);
    ASSERT_TRUE(card && card->cardUI->abilityDescText);
    ASSERT_TRUE(Draw(target));
    EXPECT_FALSE(target.renderer->LastFrameCalm()) << "the first frame";

    struct CalmStep {
        const char* what;
        std::function<void()> make;
        bool drawn, calm;
    };
    const CalmStep steps[] = {
        {"nothing changed", [] {}, false, true},
        {"a tile moves 0.35 pixels", [&] { tile.localPosition.x += 2; }, false, true},
        {"and 1.59 more: 1.94 since drawn", [&] { tile.localPosition.x += 9; }, true, true},
        {"a tile moves 2.11 pixels", [&] { tile.localPosition.x += 12; }, true, false},
        {"and 2.11 pixels up", [&] { tile.localPosition.y += 12; }, true, false},
        {"a card's text changes", [&] { card->cardUI->abilityDescText->drawable.text += "!"; }, true, false},
        {"a tile hides", [&] { tile.SetActive(false); }, true, false},
        {"it shows again", [&] { tile.SetActive(true); }, true, false},
        {"then nothing", [] {}, false, true},
    };
    for (const CalmStep& step : steps) {
        step.make();
        EXPECT_EQ(Draw(target), step.drawn) << step.what;
        EXPECT_EQ(target.renderer->LastFrameCalm(), step.calm) << step.what;
    }
}

// On a calm screen the drift waits for a whole pixel (5 units are 0.88 pixels, 6 are 1.05)
// and four levels of tint, and nothing is drawn along with another change before that.
TEST_F(FrameCacheTest, ACalmScreenDrawsDriftInWholePixels) {
    Target cached(true, true), direct(false);
    ASSERT_TRUE(cached.renderer && direct.renderer);
    Node& tile = board->gridHexTiles[4]->node();
    Card* card = SlotCard(1);
    ASSERT_TRUE(card && card->cardUI->abilityDescText);
    ASSERT_TRUE(Draw(cached));
    cached.renderer->SetCalmDrawing(true);

    const Step steps[] = {
        {"a tile moves 0.88 pixels", [&] { tile.localPosition.x += 5; }, false},
        {"and 0.18 more: 1.05 since drawn", [&] { tile.localPosition.x += 1; }, true},
        {"its alpha 4 levels lower", [&] { tile.color.a = 251.0f / 255; }, false},
        {"5 levels lower", [&] { tile.color.a = 250.0f / 255; }, true},
    };
    ExpectSteps(cached, direct, steps, false);
    const auto drawnY = [&] {
        for (const FrameCache::Drawn& d : cached.renderer->Frame().Nodes())
            if (d.node == tile.GetComponent<HexTile>()->hexTileUI->boardHex)
                return d.world.ty;
        ADD_FAILURE() << "the tile's hexagon is not drawn";
        return 0.0f;
    };
    const float shownY = drawnY();
    tile.localPosition.y += 5;
    card->cardUI->abilityDescText->drawable.text += "!";
    EXPECT_TRUE(Draw(cached)) << "a card's text changes";
    EXPECT_EQ(drawnY(), shownY) << "the tile 0.88 pixels up: not drawn along";

    // Back at the full rate, half a pixel is drawn again.
    cached.renderer->SetCalmDrawing(false);
    tile.localPosition.y += 3;
    EXPECT_TRUE(Draw(cached)) << "1.41 pixels up";
    tile.localPosition.x += 3;
    EXPECT_TRUE(Draw(cached)) << "0.53 pixels across";
}

// Calm is about how far a node's drawing as a whole moved: a figure that blinks stays within
// its box, one that grows by more than two pixels does not.
TEST_F(FrameCacheTest, ABlinkIsCalmAFigureThatGrowsIsNot) {
    Target target(true, true);
    ASSERT_TRUE(target.renderer);
    Card* card = SlotCard(1);
    ASSERT_TRUE(card && card->currentHexTile);
    Node* figure = card->currentHexTile->hexTileUI->godFigure;
    ASSERT_TRUE(figure && figure->ActiveSelf());
    const auto look = art::ParseIdleAnimation(figure->drawable.animation);
    ASSERT_TRUE(look);
    // Large enough that the eyes close by several pixels; the loop is 3 s long and the eyes
    // shut 0.03 of it after they begin to close.
    figure->localScale = {5, 5, 1};
    const double blinkAt = (0.55 + 0.07 * look->index) * art::IdleDuration(*look);
    figure->drawable.animationTime = static_cast<float>(blinkAt - 0.09);
    ASSERT_TRUE(Draw(target));
    ASSERT_TRUE(Draw(target, true));
    figure->drawable.animationTime = static_cast<float>(blinkAt);
    EXPECT_TRUE(Draw(target)) << "the eyes shut";
    EXPECT_TRUE(target.renderer->LastFrameCalm()) << "the eyes shut";
    figure->localScale = {5.2f, 5.2f, 1};
    EXPECT_TRUE(Draw(target)) << "the figure grows";
    EXPECT_FALSE(target.renderer->LastFrameCalm()) << "the figure grows";
}

TEST_F(FrameCacheTest, WhatStandsStillComesFromTheBaseWithTheSamePixels) {
    Target cached(true), direct(false);
    ASSERT_TRUE(cached.renderer && direct.renderer);
    // A floater rises in front of everything for the whole test; the cards' gods play their
    // idle animation in front of the card backgrounds and behind the card frames.
    SpawnFloater("+7", board->gridHexTiles[6]->node().WorldPosition(), *game->gameAnchor);
    Node& tile = board->gridHexTiles[9]->node();
    const Node* tileHex = tile.GetComponent<HexTile>()->hexTileUI->boardHex;

    // Long enough for a base to be made, to serve, and to be made again after the tile moved.
    constexpr int kSettle = FrameCache::kSteadyFrames + FrameCache::kFramesBetweenBases + 2;
    constexpr int kMove = kSettle + 10, kFrames = kMove + kSettle + 10;
    int framesFromBase = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        // A tile near the back moves once, in the middle of the run.
        if (frame == kMove)
            tile.localPosition.y += 3;
        engine.RunFrame(kFrame);
        ASSERT_TRUE(Draw(cached)) << "frame " << frame;
        // The pixels of every few frames, and of those around the move, against drawing
        // every node.
        const SdlRenderer::FrameStats stats = cached.renderer->LastFrame();
        if (frame % 5 == 0 || std::abs(frame - kMove) < 3 || frame == kFrames - 1) {
            ASSERT_TRUE(Draw(direct, true)) << "frame " << frame;
            ASSERT_TRUE(cached.SamePixels(direct)) << "frame " << frame;
            EXPECT_EQ(direct.renderer->LastFrame().nodesFromBase, 0);
            if (stats.nodesFromBase > 0 && !stats.baseMade) {
                EXPECT_LT(stats.quads, direct.renderer->LastFrame().quads) << "frame " << frame;
            }
        }
        if (stats.nodesFromBase == 0)
            continue;
        ++framesFromBase;
        // The base holds no node that moves, and no node that a node drawn on top of the
        // base and earlier in the order overlaps.
        std::vector<FrameCache::Bounds> onTop;
        int fromBase = 0;
        for (const FrameCache::Drawn& d : cached.renderer->Frame().Nodes()) {
            if (!d.fromBase) {
                onTop.push_back(d.bounds);
                continue;
            }
            ++fromBase;
            const bool moves = d.node->drawable.kind == DrawKind::Animation || (frame == kMove && d.node == tileHex);
            const bool covered = std::any_of(onTop.begin(), onTop.end(),
                                             [&d](const FrameCache::Bounds& b) { return b.Overlaps(d.bounds); });
            if (moves || covered)
                ADD_FAILURE() << d.node->Name() << (moves ? " moves" : " is covered by a node drawn before it")
                              << " but is drawn from the base, frame " << frame;
        }
        EXPECT_EQ(fromBase, stats.nodesFromBase);
        // Once settled, the base reaches past the first figure that moves: what stands in
        // front of it elsewhere on the screen is in the base too.
        if (frame == kMove - 1 || frame == kFrames - 1) {
            const auto list = DrawList();
            const auto firstMoving = std::find_if(
                list.begin(), list.end(), [](const Node* n) { return n->drawable.kind == DrawKind::Animation; });
            EXPECT_GT(stats.nodesFromBase, firstMoving - list.begin()) << "frame " << frame;
        }
    }
    // A base for every frame but those in which the nodes had yet to stand still, at the
    // start and after the move.
    EXPECT_GE(framesFromBase, kFrames - 2 * kSettle);
    EXPECT_GT(framesFromBase, 0);
}

// A renderer of the GL kind the window gets on a CPU, in a hidden window of SDL's off-screen
// video driver; its back buffer is read, never presented.
struct GlTarget {
    SDL_Window* window = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    std::string why;

    explicit GlTarget(bool partial) {
        window = SDL_CreateWindow("frame", 0, 0, Target::kWidth, Target::kHeight, SDL_WINDOW_HIDDEN);
        if (!window) {
            why = SDL_GetError();
            return;
        }
        auto made = SdlRenderer::Create(window, kFont);
        if (!made.ok()) {
            why = made.error();
            return;
        }
        renderer = std::move(made).value();
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer->Native(), &info);
        if (!info.name || std::string_view(info.name) != "opengl")
            why = std::string("no GL renderer but ") + (info.name ? info.name : "none");
        renderer->SetDriftEnabled(false);
        renderer->SetPartialEnabled(partial);
    }
    ~GlTarget() {
        renderer.reset();
        if (window)
            SDL_DestroyWindow(window);
    }
    std::vector<Uint32> Pixels() const {
        std::vector<Uint32> pixels(static_cast<std::size_t>(Target::kWidth) * Target::kHeight);
        SDL_RenderReadPixels(renderer->Native(), nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), 4 * Target::kWidth);
        return pixels;
    }
};

// Drawn in parts over the picture it keeps, a frame has the pixels of one drawn whole.
TEST_F(FrameCacheTest, DrawnInPartsThePictureIsThatOfDrawingEverything) {
#if defined(__SANITIZE_ADDRESS__)
    // Mesa's GL keeps allocations of its unloaded driver until the process ends.
    __lsan::ScopedDisabler mesaKeepsItsOwn;
#endif
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << "no off-screen video: " << SDL_GetError();
    {
        GlTarget parts(true), whole(false);
        if (!parts.why.empty() || !whole.why.empty()) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            GTEST_SKIP() << "no GL off screen: " << parts.why << whole.why;
        }
        // The cards' gods breathe all along; a floater rises from a tile and goes back to the
        // pool; a tile at the back moves once by ten pixels, under the base, and one turns a
        // little; a second floater comes while the first still rises, and adds only its own
        // pixels to what is drawn.
        SpawnFloater("+4", board->gridHexTiles[3]->node().WorldPosition(), *game->gameAnchor);
        Node& moved = board->gridHexTiles[7]->node();
        Node& turned = board->gridHexTiles[12]->node();
        constexpr int kFrames = 200, kMove = 90, kTurn = 150, kSpawn = 40;
        const double screen = static_cast<double>(Target::kWidth) * Target::kHeight;
        int framesInParts = 0, framesFromBase = 0;
        for (int frame = 0; frame < kFrames; ++frame) {
            if (frame == kMove)
                moved.localPosition.y += 60;
            if (frame == kTurn)
                turned.localRotation += 2;
            if (frame == kSpawn)
                SpawnFloater("+7", board->gridHexTiles[9]->node().WorldPosition(), *game->gameAnchor);
            engine.RunFrame(kFrame);
            // The whole frame makes and uses the same bases: both see every frame.
            ASSERT_TRUE(whole.renderer->Draw(engine, fit_.viewLeft, fit_.viewWidth, true));
            if (!parts.renderer->Draw(engine, fit_.viewLeft, fit_.viewWidth))
                continue;
            const std::vector<SDL_Rect>& changed = parts.renderer->ChangedParts();
            if (frame == kSpawn) {
                EXPECT_FALSE(changed.empty()) << "the frame a floater came in is drawn in parts";
            }
            if (!changed.empty()) {
                ++framesInParts;
                double area = 0;
                for (const SDL_Rect& r : changed)
                    area += static_cast<double>(r.w) * r.h;
                EXPECT_LE(area, 0.85 * screen) << "frame " << frame;
                // No pixel is drawn in two parts.
                for (std::size_t a = 0; a < changed.size(); ++a)
                    for (std::size_t b = a + 1; b < changed.size(); ++b)
                        EXPECT_FALSE(SDL_HasIntersection(&changed[a], &changed[b])) << "frame " << frame;
            }
            framesFromBase += parts.renderer->LastFrame().nodesFromBase > 0;
            if (frame % 3 == 0 || std::abs(frame - kMove) < 2 || std::abs(frame - kTurn) < 2 ||
                std::abs(frame - kSpawn) < 2 || frame == kFrames - 1) {
                // Where a base served one picture and not the other, GL rounds a pixel of it
                // by a level or two now and then; anything drawn wrong differs by far more.
                const std::vector<Uint32> a = parts.Pixels(), b = whole.Pixels();
                int differ = 0, largest = 0;
                for (std::size_t i = 0; i < a.size(); ++i) {
                    differ += a[i] != b[i];
                    for (int shift = 0; shift < 32; shift += 8)
                        largest = std::max(largest, std::abs(static_cast<int>((a[i] >> shift) & 255) -
                                                             static_cast<int>((b[i] >> shift) & 255)));
                }
                ASSERT_LE(largest, 2) << differ << " pixels differ in frame " << frame;
                ASSERT_LE(differ, static_cast<int>(a.size() / 200)) << "frame " << frame;
            }
        }
        EXPECT_GT(framesInParts, kFrames / 2) << "most frames change only the gods and the floater";
        EXPECT_GT(framesFromBase, 0);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(FrameCacheTest, ArtInTheBaseStaysRasterisedWhileTheBaseServes) {
    Target cached(true);
    ASSERT_TRUE(cached.renderer);
    SpawnFloater("+3", board->gridHexTiles[2]->node().WorldPosition(), *game->gameAnchor);
    Node* floater = nullptr;
    for (const Node* node : DrawList())
        if (node->sortingOrder >= 349)
            floater = const_cast<Node*>(node);
    ASSERT_TRUE(floater);
    // Far longer than art stays when it is not drawn; the floater keeps the frames coming.
    for (int frame = 0; frame < 400; ++frame) {
        floater->localPosition.x = static_cast<float>(frame % 7);
        ASSERT_TRUE(Draw(cached));
    }
    ASSERT_GT(cached.renderer->LastFrame().nodesFromBase, 0);
    const std::uint64_t rasterised = cached.renderer->Sprites().Rasterised();
    // A tile near the back changes: the base goes, and the art of everything in it is drawn
    // from the textures it was made of, not rasterised again.
    Node& tile = board->gridHexTiles[0]->node();
    tile.localPosition.x += 2;
    ASSERT_TRUE(Draw(cached));
    EXPECT_LE(cached.renderer->LastFrame().nodesFromBase,
              PlaceInFrame(DrawList(), tile.GetComponent<HexTile>()->hexTileUI->boardHex));
    EXPECT_EQ(cached.renderer->Sprites().Rasterised(), rasterised);
}

// A node that something moved under stays out of new bases for a while, so that a stream of
// effects under it does not break base after base; once the screen is calm it may go into
// the next base at once.
TEST(FrameCacheSettleTest, ANodeKeptOutOfBasesComesBackOnceTheScreenSettles) {
    Node root("root");
    Node& panel = root.CreateChild("panel");
    Node& effect = root.CreateChild("effect");
    for (Node* node : {&panel, &effect}) {
        node->drawable.kind = DrawKind::Sprite;
        node->drawable.sprite = "x";
    }
    panel.sortingOrder = 2;
    effect.sortingOrder = 1;
    constexpr double kPixels = 100 * 100;
    const FrameCache::Bounds panelBounds{0, 0, 100, 80}, effectBounds{10, 10, 30, 30};
    FrameCache cache;
    // One frame with or without the effect under the panel; whether it made a base.
    const auto frame = [&](bool withEffect) {
        std::vector<const Node*> nodes;
        if (withEffect)
            nodes.push_back(&effect);
        nodes.push_back(&panel);
        cache.Begin(nodes, 1);
        for (FrameCache::Drawn& d : cache.Nodes())
            d.bounds = d.node == &panel ? panelBounds : effectBounds;
        cache.Plan(kPixels);
        const bool made = cache.ShouldMakeBase();
        if (made) {
            cache.ChooseBase();
            cache.BaseMade();
        }
        cache.End(true);
        return made;
    };
    int made = 0;
    for (int i = 0; i <= FrameCache::kSteadyFrames; ++i)
        made += frame(false);
    ASSERT_EQ(made, 1) << "the still panel goes into a base";
    ASSERT_EQ(cache.BaseLength(), 1u);
    frame(true);
    EXPECT_EQ(cache.BaseLength(), 0u) << "the effect under the panel breaks the base";
    made = 0;
    for (int i = 0; i < 2 * FrameCache::kSteadyFrames; ++i)
        made += frame(false);
    EXPECT_EQ(made, 0) << "the panel is kept out";
    cache.Settle();
    made = 0;
    for (int i = 0; i < FrameCache::kFramesBetweenBases + 1; ++i)
        made += frame(false);
    EXPECT_EQ(made, 1) << "settled, the panel goes into a base again";
}

// The part of a texture that can show, grown by two texels for the linear filter.
TEST(ShownPartTest, HoldsEveryTexelThatIsNotClear) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> opaque;
        SDL_Rect shown;
    };
    const Case cases[] = {
        {"all clear", {}, {0, 0, 0, 0}},
        {"one texel in the middle", {{10, 6}}, {8, 4, 5, 5}},
        {"two apart", {{4, 3}, {15, 12}}, {2, 1, 16, 14}},
        {"at the corners, clipped to the surface", {{0, 0}, {19, 15}}, {0, 0, 20, 16}},
    };
    for (const Case& c : cases) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 20, 16, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(s);
        SDL_FillRect(s, nullptr, 0x00FFFFFF); // white, wholly clear
        for (auto [x, y] : c.opaque)
            static_cast<std::uint32_t*>(s->pixels)[y * s->pitch / 4 + x] = 0x01000000; // the faintest alpha
        const SDL_Rect r = ShownPart(*s);
        EXPECT_EQ((std::array{r.x, r.y, r.w, r.h}), (std::array{c.shown.x, c.shown.y, c.shown.w, c.shown.h})) << c.what;
        SDL_FreeSurface(s);
    }
}

} // namespace
} // namespace tessmoor
