#pragma once
// Draws the engine's scene graph with SDL_Renderer: every active node that draws
// something, back to front by sorting order, with its world transform, tint and alpha.
// Sprites and animated figures are the art of SpriteCache, rasterised for the pixels they
// cover; a sprite name without art is drawn as a placeholder shape (PlaceholderShapes.h).
// Texts come from SdlText. Points go world -> camera screen (the window's logical pixels) -> the
// drawable's real pixels, so a high-DPI window is drawn at its full resolution.
#include "platform/Math.h"
#include "platform/Result.h"
#include "platform/sdl/CanvasFit.h"
#include "platform/sdl/SdlText.h"
#include "platform/sdl/SpriteCache.h"

#include <SDL.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tessmoor {

class Camera;
class Engine;
class Node;

class SdlRenderer {
public:
    static Result<std::unique_ptr<SdlRenderer>> Create(SDL_Window* window, const std::string& fontPath);
    // A renderer into a surface of ours, with no window: off-screen pictures for tests and
    // benchmarks. The surface must outlive the renderer.
    static Result<std::unique_ptr<SdlRenderer>> CreateOffscreen(SDL_Surface* target,
                                                                const std::string& fontPath);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // The size of the drawable in real pixels.
    WindowSize OutputSize() const;

    // Clears and draws one frame into the back buffer; `viewLeft` and `viewWidth` are the
    // columns of the camera's screen that show the game, the rest stays the band colour.
    void Draw(Engine& engine, float viewLeft, float viewWidth);
    // Saves the back buffer as a PNG; call between Draw and Present.
    Result<void> SaveScreenshot(const std::string& path);
    void Present();

    SpriteCache& Sprites() { return *sprites_; }
    SDL_Renderer* Native() const { return renderer_; }
    // What the last frame drew: quads and the real pixels they covered.
    struct FrameStats {
        int quads = 0;
        double pixels = 0;
    };
    FrameStats LastFrame() const { return stats_; }
    SdlText& Texts() { return *text_; }

    static constexpr SDL_Color kBandColor{12, 12, 16, 255};
    static constexpr SDL_Color kCanvasColor{34, 40, 54, 255};

private:
    explicit SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {}

    struct PixelMapping {
        const Camera* camera;
        float scaleX, scaleY; // real pixels per camera screen pixel
        Vec2 ToPixels(const Affine2& world, Vec2 local) const;
    };

    static Result<std::unique_ptr<SdlRenderer>> Finish(SDL_Renderer* renderer, const std::string& fontPath);
    void DrawSprite(const Node& node, const PixelMapping& mapping);
    void DrawAnimation(const Node& node, const PixelMapping& mapping);
    // Draws `texture` over the quad of four local corners (top left, top right, bottom
    // right, bottom left) under `world`.
    void DrawQuad(SDL_Texture* texture, const Affine2& world, const Vec2 (&corners)[4], SDL_Color color,
                  const PixelMapping& mapping);
    // Real pixels per local unit of a node with this world matrix.
    static float PixelsPerLocal(const Affine2& world, const PixelMapping& mapping);
    void DrawText(const Node& node, const PixelMapping& mapping);
    // Fills a convex polygon given in pixels, with a one-pixel soft edge.
    void FillConvex(const std::vector<Vec2>& points, SDL_Color color);
    void ReportOnce(const std::string& what);

    SDL_Renderer* renderer_;
    std::unique_ptr<SdlText> text_;
    std::unique_ptr<SpriteCache> sprites_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Vec2> pixels_;
    bool reported_ = false;
    std::set<std::string> missingArt_;
    FrameStats stats_;
};

} // namespace tessmoor
