#pragma once
// Draws the engine's scene graph with SDL_Renderer: every active node that draws
// something, back to front by sorting order, with its world transform, tint and alpha.
// Sprites and animated figures are the art of SpriteCache, rasterised for the pixels they
// cover; a sprite name without art is drawn as a placeholder shape (PlaceholderShapes.h).
// Texts come from SdlText. Points go world -> camera screen (the window's logical pixels) -> the
// drawable's real pixels, so a high-DPI window is drawn at its full resolution.
// A frame that shows what the last one showed is not drawn, and what stands still is drawn
// from a picture of it (FrameCache.h).
#include "platform/Math.h"
#include "platform/Result.h"
#include "platform/sdl/CanvasFit.h"
#include "platform/sdl/FrameCache.h"
#include "platform/sdl/SdlText.h"
#include "platform/sdl/SpriteCache.h"
#include "platform/sdl/TexturePages.h"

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
    static Result<std::unique_ptr<SdlRenderer>> CreateOffscreen(SDL_Surface* target, const std::string& fontPath);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // The size of the drawable in real pixels.
    WindowSize OutputSize() const;

    // Draws one frame into the back buffer; `viewLeft` and `viewWidth` are the columns of
    // the camera's screen that show the game, the rest stays the band colour. False when
    // the frame shows just what the last one drawn showed: then nothing was drawn, the back
    // buffer holds nothing of use, and the picture on screen stays. `redraw` draws it anyway
    // (a screenshot, or a window whose pixels were lost).
    bool Draw(Engine& engine, float viewLeft, float viewWidth, bool redraw = false);
    // Saves the back buffer as a PNG; call between Draw and Present.
    Result<void> SaveScreenshot(const std::string& path);
    void Present();

    SpriteCache& Sprites() { return *sprites_; }
    // The pages art and texts are packed into.
    TexturePages& Pages() { return *pages_; }
    // Packing art and texts into pages (on by default) or giving each a texture of its own
    // (tests and benchmarks compare the two): what was made is dropped and made anew the
    // chosen way, and the next frame is drawn whole.
    void SetPacking(bool enabled);
    SDL_Renderer* Native() const { return renderer_; }
    // What the last frame drawn drew: art and text quads and the real pixels they covered
    // (the base's copy and its making included), draw calls, changes of texture between
    // draw calls, how many nodes came from the base, and the pixels of the output it drew
    // anew (the rectangles around what changed, or all of it).
    struct FrameStats {
        int quads = 0;
        double pixels = 0;
        int drawCalls = 0;
        int textureSwitches = 0;
        int nodes = 0;
        int nodesFromBase = 0;
        bool baseMade = false;
        double changedPixels = 0;
    };
    FrameStats LastFrame() const { return stats_; }
    SdlText& Texts() { return *text_; }
    // Drawing the back of the frame from a picture of it; on by default. Off, every frame
    // draws every node (benchmarks compare the two, tests compare their pixels).
    void SetBaseEnabled(bool enabled);
    // Holding back what only drifts by less than half a pixel (FrameCache.h); on by default.
    // Off, every change is drawn in its frame (tests of what a change draws).
    void SetDriftEnabled(bool enabled) { driftEnabled_ = enabled; }
    // The window runs its calm loop: what only drifts is held back until it moved a whole
    // pixel (FrameCache::kCalmDriftPixels) rather than half of one.
    void SetCalmDrawing(bool calm);
    // Drawing only the rectangles around what changed over the picture kept from the last
    // frame, and presenting only them. The window turns it on where its back buffer is kept
    // (a CPU renderer under X that can present part of it); tests turn it on for a target
    // whose back buffer they read without presenting. A frame presented by a swap loses the
    // picture, and the next one is drawn whole. (SDL's own software renderer samples a copy
    // cut by the clip a little differently from a whole one, so there parts may differ from a
    // whole frame by a few levels; GL clips per pixel.)
    void SetPartialEnabled(bool enabled) { partialEnabled_ = enabled; }
    // The rectangles the last frame drew (empty: all of it).
    const std::vector<SDL_Rect>& ChangedParts() const { return presentParts_; }
    // The last call of Draw found nothing but slow motion: the nodes, their looks and the
    // view are those of the picture on screen, and the box around each node's drawing moved
    // less than kCalmPixels on each side and its tint changed by at most kCalmLevels since it
    // was drawn (nothing changed at all counts too; a blink inside a figure does not count).
    // A window may then run its frames less often without the player seeing a difference.
    // Known only with the drift held back.
    bool LastFrameCalm() const { return calm_; }
    static constexpr float kCalmPixels = 2.0f;
    static constexpr int kCalmLevels = 12;
    // Drawing art through the part of its texture that shows; on by default. Off, every
    // texture is drawn whole (benchmarks compare the pixels of the two).
    void SetPartsEnabled(bool enabled) { partsEnabled_ = enabled; }
    // The base's pixels are gone (the device lost its render targets): the next frame
    // draws everything and makes a new one.
    void DiscardBase() { FreeBase(); }
    // The last frame's nodes as the frame cache planned them (tests read it).
    const FrameCache& Frame() const { return frame_; }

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
    void UsePartialPresent(SDL_Window* window);
    // The rectangles around what changed, in dirty_; false when the whole frame is drawn.
    bool PlanChangedParts(WindowSize out);
    // The base's pixels of `part` of the output, copied over it.
    void CopyBase(const SDL_Rect& part, WindowSize out);
    // The canvas colour and the bands in `part` of the output.
    void FillBackground(const SDL_Rect& part, const SDL_Rect& view, WindowSize out);
    // At most this many separate rectangles before they are cut apart, covering at most this
    // share of the output (drawn in parts, no pixel is drawn twice, so even a large share
    // costs less than the whole frame).
    static constexpr std::size_t kMostChangedParts = 24;
    static constexpr double kMostChangedShare = 0.85;
    // The canvas, and the bands beside the view; leaves the clip on the view.
    void DrawBackground(const SDL_Rect& view, WindowSize out);
    // The frame's nodes that are (or are not) drawn from the base, in their order.
    void DrawNodes(bool fromBase, const PixelMapping& mapping);
    void DrawNode(const FrameCache::Drawn& drawn, const PixelMapping& mapping);
    // Each node's bounds and corners in pixels, by going through its drawing without drawing.
    void MeasureBounds(const PixelMapping& mapping);
    void MeasureNode(FrameCache::Drawn& drawn, const PixelMapping& mapping);
    void Measure(Vec2 pixel);
    // The frame differs from the picture on screen by drift too small to show.
    bool OnlyDrifted(const PixelMapping& mapping);
    // Draws the nodes chosen for the base into it; false when it cannot.
    bool MakeBase(const SDL_Rect& view, const PixelMapping& mapping, WindowSize out);
    void FreeBase();
    void DrawSprite(const FrameCache::Drawn& drawn, const PixelMapping& mapping);
    void DrawAnimation(const FrameCache::Drawn& drawn, const PixelMapping& mapping);
    // Art of `width` x `height` texels of which the `shown` part is drawn; its texel (0, 0)
    // lies at `origin` in `texture`, which is `textureWidth` x `textureHeight` (art packed
    // with other art holds only its shown part).
    struct TexturePart {
        SDL_Texture* texture;
        int width, height;
        SDL_Rect shown;
        int originX = 0, originY = 0, textureWidth = 0, textureHeight = 0;
        static TexturePart Of(const SpriteCache::Texture& t) {
            return {t.texture, t.width, t.height, t.shown, t.originX, t.originY, t.textureWidth, t.textureHeight};
        }
        static TexturePart Of(const SdlText::Rendered& t) {
            const int side = t.page < 0 ? 0 : TexturePages::kPageSide;
            return {t.texture, t.width, t.height, {0, 0, t.width, t.height}, t.originX, t.originY, side, side};
        }
    };
    // Draws `part` as the part of its texture it is, the whole texture stretched over the
    // quad of four local corners (top left, top right, bottom right, bottom left) under
    // `world`.
    void DrawQuad(const TexturePart& part, const Affine2& world, const Vec2 (&corners)[4], SDL_Color color,
                  const PixelMapping& mapping);
    // Real pixels per local unit of a node with this world matrix.
    static float PixelsPerLocal(const Affine2& world, const PixelMapping& mapping);
    void DrawText(const FrameCache::Drawn& drawn, const PixelMapping& mapping);
    // One draw call with `texture` (null for plain shapes), counted.
    void CountDraw(SDL_Texture* texture);
    // Fills a convex polygon given in pixels, with a one-pixel soft edge.
    void FillConvex(const std::vector<Vec2>& points, SDL_Color color);
    void ReportOnce(const std::string& what);

    SDL_Renderer* renderer_;
    std::unique_ptr<TexturePages> pages_;
    std::unique_ptr<SdlText> text_;
    std::unique_ptr<SpriteCache> sprites_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Vec2> pixels_;
    bool reported_ = false;
    std::set<std::string> missingArt_;
    FrameStats stats_;
    SDL_Texture* lastTexture_ = nullptr;

    FrameCache frame_;
    bool baseEnabled_ = true;
    bool partsEnabled_ = true;
    bool driftEnabled_ = true;
    // How far what only drifts may go before it is drawn, and how far one drifted to be
    // drawn along in a frame drawn anyway.
    float driftPixels_ = FrameCache::kDriftPixels, alongPixels_ = FrameCache::kDrawnAlongPixels;
    int driftLevels_ = FrameCache::kDriftLevels, alongLevels_ = FrameCache::kDrawnAlongLevels;
    bool partialEnabled_ = false;
    bool calm_ = false;
    // The picture is no longer in the back buffer (it was swapped).
    bool pictureLost_ = false;
    // The output's size when the last frame was drawn, and when one was last presented.
    WindowSize drawnSize_, presentedSize_;
    std::vector<FrameCache::Bounds> changed_;
    std::vector<SDL_Rect> dirty_, presentParts_, pieces_, cut_, cutNext_;
    // The window's X display and window, and glXCopySubBufferMESA, when frames are presented
    // in parts.
    void* x11Display_ = nullptr;
    unsigned long x11Window_ = 0;
    void* copySubBuffer_ = nullptr;
    SDL_Texture* base_ = nullptr;
    WindowSize baseSize_;
    // OpenGL counts a texture's rows the other way from the window's, and a pixel whose
    // centre lies on an edge falls inside or outside by that direction. So the base is
    // drawn upside down there and copied back upside down: each pixel of it is made just
    // as it would be on the window. Rows of `mirrorHeight_` pixels.
    bool mirrorBase_ = false;
    float mirrorHeight_ = 0;
    // The base keeps the output's pixel format, so that blending into it rounds the same.
    Uint32 baseFormat_ = SDL_PIXELFORMAT_ARGB8888;
    // While the base is made: the art and texts it holds, kept alive while it is used.
    bool makingBase_ = false;
    // While the nodes' bounds are measured: nothing is drawn, every corner is gathered.
    bool measuring_ = false;
    bool measuredAny_ = false;
    FrameCache::Bounds measured_;
    std::vector<const SpriteCache::Texture*> baseArt_;
    std::vector<const SdlText::Rendered*> baseTexts_;
};

} // namespace tessmoor
