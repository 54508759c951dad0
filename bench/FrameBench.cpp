// One frame of a busy game scene, its update and its drawing measured apart: a full board
// of animated gods on their tiles, the crystals, the three draft cards on their piles, the
// mana bar, and a steady stream of trails and floaters in flight. Drawing goes through the
// real renderer: into a hidden window with the renderer the game would get when there is a
// display (run under xvfb-run for Mesa's GL), else into an off-screen surface with SDL's
// software renderer. Each drawn frame ends with a read-back of one pixel, so the work the
// renderer queued is inside the time. The label names the renderer. The third argument
// turns the base off (0: every node drawn every frame) or on (1: the back of the frame
// that stands still is copied from a picture of it), so that the two are measured side by
// side; the counters say what the last frame drew, and with the base on, how many pixels
// of the last frame the base and the drawing of shown parts changed, and by how much. The
// fourth argument presents each frame in a shown window instead of reading a pixel back
// (1: only the parts that changed where the renderer can, 2: the whole frame), so that
// the time is that of a frame in the real window; `presentedShare` is the share of the
// output a frame presented, on average. The fifth argument holds back what only drifts by
// less than half a pixel, as the window does (1), or draws every change (0). Each frame's
// time is given whole and split into its drawing (the renderer's own work, which a GL
// renderer only queues) and its presenting or read-back (where GL does the work queued).
#include "core/BoardController.h"
#include "core/BoardLayout.h"
#include "core/Card.h"
#include "core/DraftController.h"
#include "core/Feedback.h"
#include "core/GameController.h"
#include "core/GameDataManager.h"
#include "core/GamePool.h"
#include "core/HexTile.h"
#include "core/ManaGemController.h"
#include "core/ManaGemItemController.h"
#include "core/SceneNames.h"
#include "core/view/Effects.h"
#include "core/view/HexTileUI.h"
#include "core/view/UIController.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/EngineRandom.h"
#include "platform/Localization.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"
#include "platform/sdl/CanvasFit.h"
#include "platform/sdl/SdlRenderer.h"
#include "shell/Scenes.h"
#include "ui/LayerManager.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tessmoor {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kEffectsInFlight = 24;

// The scene, built once per benchmark run.
struct BusyScene {
    Engine engine;
    GameController* game = nullptr;
    BoardController* board = nullptr;
    DraftController* draft = nullptr;
    Node* anchor = nullptr;

    BusyScene() {
        EngineRandom::SeedForTesting(7);
        Assets::SetRoot(TESSMOOR_ASSET_DIR);
        (void)Localization::Load();
        engine.scenes().RegisterScene(kGameScene, [](Node&) {});
        engine.scenes().LoadSceneNow(kGameScene);
        auto* data = &engine.scenes().PersistentRoot().CreateChild("GameData").AddComponent<GameDataManager>();
        engine.RunUntil([&] { return data->dataIsLoaded; }, 100);
        Node& root = engine.scenes().SceneRoot();
        ObjectPool& pool = GamePool();
        RegisterCardTemplates(pool);
        RegisterHexTileTemplates(pool);
        RegisterFeedbackTemplates(pool);
        RegisterEffectTemplates(pool);
        RegisterManaGemTemplates(pool);
        game = &root.CreateChild("GameController").AddComponent<GameController>();
        anchor = &root.CreateChild("GameAnchor");
        game->gameAnchor = anchor;
        auto layout = LoadBoardLayout();
        board = &BuildBoard(root, layout.value());
        board->Setup();
        game->boardController = board;
        // The mana bar as the game lays it out, under the draft with the buttons at its ends.
        game->manaGemController = &BuildManaBar(root, GameSceneManaBarLayout());
        // The drawing order of the game: a dealt card lies above the backs of its pile.
        LayerManager& layers = game->node().AddComponent<LayerManager>();
        layers.GC = game;
        game->layerManager = &layers;
        DraftLayout draftLayout;
        draftLayout.draftPosition = {0, -545};
        draft = &BuildDraft(root, draftLayout);
        game->draftController = draft;
        UIController& ui = UIController::Build(root, *game);
        ui.manaBar = &game->manaGemController->node();
        game->uIController = &ui;
        game->manaGemController->Setup();
        draft->SetupRandomSeed();
        draft->SetupDraftDecks(true);
        RunToEnd(draft->CoGenerateVisibleCardDecks(false));
        RunToEnd(draft->CoCreateDraft());
        // Every tile carries a god.
        int k = 0;
        for (HexTile* tile : board->gridHexTiles) {
            Node& god = pool.Take(HexTile::kTemplateName, root);
            god.GetComponent<HexTile>()->Setup(false);
            god.SetWorldPosition(tile->node().WorldPosition());
            const auto kingdom = static_cast<KingdomType>(k % kingdomTypeCount);
            const auto look = static_cast<GodName>((k * 7) % 36);
            god.GetComponent<HexTileUI>()->SetupGod(kingdom, look, 3 + k);
            god.GetComponent<HexTileUI>()->MoveToLayer(60 + k);
            ++k;
        }
    }

    void RunToEnd(Co sequence) {
        draft->Start(std::move(sequence));
        engine.RunUntil([&] { return draft->RunningSequenceCount() == 0; }, 10000);
    }

    // Keeps trails and floaters flying between the board and the crystals.
    void TopUpEffects() {
        ObjectPool& pool = GamePool();
        const auto& tiles = board->gridHexTiles;
        while (pool.TakenCount(kTrailTemplate) < kEffectsInFlight / 2) {
            const Vec3 from = tiles[static_cast<size_t>(EngineRandom::Range(0, static_cast<int>(tiles.size())))]
                                  ->node()
                                  .WorldPosition();
            SpawnTrail(from, {0, 1050, 0}, static_cast<KingdomType>(EngineRandom::Range(0, 6)), *anchor);
        }
        while (pool.TakenCount(kFloaterTemplate) < kEffectsInFlight / 2) {
            const Vec3 at = tiles[static_cast<size_t>(EngineRandom::Range(0, static_cast<int>(tiles.size())))]
                                ->node()
                                .WorldPosition();
            SpawnFloater("+" + std::to_string(EngineRandom::Range(1, 20)), at, *anchor);
        }
    }
};

void BM_BusyFrameUpdate(benchmark::State& state) {
    BusyScene scene;
    for (auto _ : state) {
        state.PauseTiming();
        scene.TopUpEffects();
        state.ResumeTiming();
        scene.engine.RunFrame(kFrame);
    }
}
BENCHMARK(BM_BusyFrameUpdate)->Unit(benchmark::kMicrosecond);

void BM_BusyFrameDraw(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const bool base = state.range(2) != 0;
    // 0: the frame is read back (one pixel) and not shown; 1: it is presented in a shown
    // window, in parts where the renderer can (a CPU renderer under X); 2: presented whole.
    const int present = static_cast<int>(state.range(3));
    // 0: every change is drawn in its frame; 1: what only drifts under half a pixel is held
    // back, as the window draws.
    const bool drift = state.range(4) != 0;
    BusyScene scene;
    TTF_Init();
    const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    SDL_Window* window = nullptr;
    SDL_Surface* target = nullptr;
    Result<std::unique_ptr<SdlRenderer>> renderer = Error{"no renderer"};
    if (SDL_Init(SDL_INIT_VIDEO) == 0)
        window = SDL_CreateWindow("bench", 0, 0, width, height, present > 0 ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    if (window)
        renderer = SdlRenderer::Create(window, font);
    if (!renderer) {
        target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SdlRenderer::CreateOffscreen(target, font);
    }
    if (!renderer) {
        state.SkipWithError(renderer.error().c_str());
        return;
    }
    SdlRenderer& draw = *renderer.value();
    draw.SetBaseEnabled(base);
    draw.SetDriftEnabled(drift);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(draw.Native(), &info);
    if (present == 2)
        draw.SetPartialEnabled(false);
    if (present > 0 && !window) {
        state.SkipWithError("presenting needs a window");
        return;
    }
    const char* shown[] = {", read back", ", presented in parts", ", presented whole"};
    state.SetLabel(std::string(info.name ? info.name : "?") + (base ? ", base" : ", no base") + shown[present] +
                   (drift ? ", drift held" : ""));
    const WindowSize out = draw.OutputSize();
    const CanvasFit fit = FitCanvas(static_cast<float>(out.width), static_cast<float>(out.height));
    scene.engine.camera().SetScreenSize(static_cast<float>(out.width), static_cast<float>(out.height));
    scene.engine.camera().SetOrthographicHeight(fit.orthographicHeight);
    Uint32 pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    const auto finish = [&] {
        if (present > 0)
            draw.Present();
        else
            SDL_RenderReadPixels(draw.Native(), &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    };
    // The art is rasterised on the first frames, the first frames presented make the
    // window's buffers, the first read-back sets up reading, and the bases settle once the
    // still nodes have stood long enough; what is measured is the steady state.
    for (int i = 0; i < 3 * FrameCache::kSteadyFrames; ++i) {
        scene.TopUpEffects();
        scene.engine.RunFrame(kFrame);
        if (draw.Draw(scene.engine, fit.viewLeft, fit.viewWidth))
            finish();
    }
    // A picture of the first frame measured in the program's first run of the benchmark,
    // drawn whole, to look at (the deal and the crystals differ from one start of the program
    // to the next; the pictures with and without pages below are of one frame):
    // TESSMOOR_BENCH_SCREENSHOT names a folder, the file is named by the size and the arguments.
    static bool pictured = false;
    if (const char* folder = std::getenv("TESSMOOR_BENCH_SCREENSHOT"); folder && !pictured) {
        pictured = true;
        draw.Draw(scene.engine, fit.viewLeft, fit.viewWidth, true);
        std::string path = folder;
        for (const std::string& piece :
             {std::string("/busy-"), std::to_string(width), std::string("x"), std::to_string(height), std::string("-"),
              std::to_string(state.range(2)), std::to_string(present), std::to_string(state.range(4))})
            path += piece;
        path += ".png";
        if (auto saved = draw.SaveScreenshot(path); !saved)
            state.SkipWithError(saved.error().c_str());
    }
    double frames = 0, basesMade = 0, framesFromBase = 0, screensDrawn = 0, presented = 0;
    // Each frame's wall time, and its drawing (the renderer's own work, queued) and its
    // presenting or read-back (where a GL renderer does the work queued) apart: the mean
    // hides whether a few frames cost much or all a little.
    std::vector<double> frameMs, drawMs, finishMs;
    const auto ms = [](Uint64 from, Uint64 to) {
        return static_cast<double>(to - from) * 1000 / static_cast<double>(SDL_GetPerformanceFrequency());
    };
    for (auto _ : state) {
        state.PauseTiming();
        scene.TopUpEffects();
        scene.engine.RunFrame(kFrame);
        state.ResumeTiming();
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        const bool shown = draw.Draw(scene.engine, fit.viewLeft, fit.viewWidth);
        const Uint64 drawn = SDL_GetPerformanceCounter();
        if (shown)
            finish();
        const Uint64 end = SDL_GetPerformanceCounter();
        frameMs.push_back(ms(frameStart, end));
        drawMs.push_back(ms(frameStart, drawn));
        finishMs.push_back(ms(drawn, end));
        ++frames;
        double parts = 0;
        for (const SDL_Rect& r : draw.ChangedParts())
            parts += static_cast<double>(r.w) * r.h;
        presented += draw.ChangedParts().empty() ? 1.0 : parts / (static_cast<double>(out.width) * out.height);
        basesMade += draw.LastFrame().baseMade;
        framesFromBase += draw.LastFrame().nodesFromBase > 0;
        screensDrawn += draw.LastFrame().pixels;
    }
    // Over all measured frames: the share of frames that made a base or drew from one, and
    // the screens of pixels a frame drew on average.
    state.counters["baseMadeShare"] = frames > 0 ? basesMade / frames : 0;
    state.counters["fromBaseShare"] = frames > 0 ? framesFromBase / frames : 0;
    const double screen = static_cast<double>(out.width) * out.height;
    state.counters["presentedShare"] = frames > 0 ? presented / frames : 0;
    state.counters["screensPerFrame"] = frames > 0 ? screensDrawn / frames / screen : 0;
    if (!frameMs.empty()) {
        double sum = 0;
        for (double f : frameMs)
            sum += f;
        state.counters["meanMs"] = sum / static_cast<double>(frameMs.size());
        for (auto* times : {&frameMs, &drawMs, &finishMs})
            std::sort(times->begin(), times->end());
        state.counters["medianMs"] = frameMs[frameMs.size() / 2];
        state.counters["p90Ms"] = frameMs[frameMs.size() * 9 / 10];
        state.counters["drawMedianMs"] = drawMs[drawMs.size() / 2];
        state.counters[present > 0 ? "presentMedianMs" : "readMedianMs"] = finishMs[finishMs.size() / 2];
    }
    if (base && present == 0) {
        // The same frame drawn again with every node drawn: the pixels that differ from
        // the frame drawn with the base (none, when the base is sound).
        const auto pixelsOf = [&] {
            std::vector<Uint32> pixels(static_cast<std::size_t>(out.width) * out.height);
            SDL_RenderReadPixels(draw.Native(), nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), 4 * out.width);
            return pixels;
        };
        draw.Draw(scene.engine, fit.viewLeft, fit.viewWidth, true);
        const std::vector<Uint32> withBase = pixelsOf();
        const int fromBase = draw.LastFrame().nodesFromBase;
        draw.SetBaseEnabled(false);
        draw.Draw(scene.engine, fit.viewLeft, fit.viewWidth, true);
        const std::vector<Uint32> direct = pixelsOf();
        // The frame as drawn and as drawn with art in textures of its own, to look at.
        const auto picture = [&](const char* name) {
            if (const char* folder = std::getenv("TESSMOOR_BENCH_SCREENSHOT"))
                (void)draw.SaveScreenshot(std::string(folder) + "/" + name + std::to_string(width) + ".png");
        };
        picture("packed-");
        // And with every texture drawn whole, as before art was drawn through its shown part.
        draw.SetPartsEnabled(false);
        draw.Draw(scene.engine, fit.viewLeft, fit.viewWidth, true);
        const std::vector<Uint32> whole = pixelsOf();
        const auto compare = [&](const std::vector<Uint32>& a, const std::vector<Uint32>& b, const char* name) {
            std::size_t differ = 0;
            int largest = 0;
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (a[i] == b[i])
                    continue;
                ++differ;
                for (int shift = 0; shift < 32; shift += 8)
                    largest = std::max(largest, std::abs(static_cast<int>((a[i] >> shift) & 255) -
                                                         static_cast<int>((b[i] >> shift) & 255)));
            }
            state.counters[std::string(name) + "Differing"] = static_cast<double>(differ);
            state.counters[std::string(name) + "Largest"] = largest;
        };
        // And with each piece of art and text in a texture of its own, as before they were
        // packed into pages.
        draw.SetPartsEnabled(true);
        draw.SetPacking(false);
        draw.Draw(scene.engine, fit.viewLeft, fit.viewWidth, true);
        const std::vector<Uint32> own = pixelsOf();
        picture("own-");
        compare(withBase, direct, "base");
        compare(direct, whole, "parts");
        compare(direct, own, "pages");
        state.counters["fromBase"] = fromBase;
    }
    state.counters["textures"] = static_cast<double>(draw.Sprites().Count());
    state.counters["quads"] = draw.LastFrame().quads;
    state.counters["calls"] = draw.LastFrame().drawCalls;
    state.counters["switches"] = draw.LastFrame().textureSwitches;
    state.counters["nodes"] = draw.LastFrame().nodes;
    state.counters["overdraw"] = draw.LastFrame().pixels / (static_cast<double>(out.width) * out.height);
    renderer.value().reset();
    if (target)
        SDL_FreeSurface(target);
    if (window)
        SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_Quit();
}
BENCHMARK(BM_BusyFrameDraw)
    ->ArgsProduct({{768}, {1136}, {0, 1}, {0}, {0}})
    ->ArgsProduct({{1080}, {1920, 2340}, {0, 1}, {0}, {0}})
    ->ArgsProduct({{768}, {1136}, {1}, {1, 2}, {0}})
    ->ArgsProduct({{1080}, {1920}, {1}, {1, 2}, {0}})
    ->ArgsProduct({{768}, {1136}, {1}, {1}, {1}})
    ->ArgsProduct({{1080}, {1920}, {1}, {1}, {1}})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tessmoor
