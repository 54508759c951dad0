#include "platform/sdl/SdlRenderer.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/sdl/DrawList.h"
#include "platform/sdl/PlaceholderShapes.h"
#include "platform/sdl/art/GodArt.h"

#include <SDL_image.h>
#include <SDL_opengl.h>
#include <SDL_syswm.h>
#include <algorithm>
#include <cmath>
#include <string_view>

namespace tessmoor {
namespace {

// A node's tint as the frame cache rounded it (R in the low byte).
SDL_Color ToSdl(std::uint32_t rgba) {
    return {static_cast<Uint8>(rgba & 255), static_cast<Uint8>(rgba >> 8 & 255), static_cast<Uint8>(rgba >> 16 & 255),
            static_cast<Uint8>(rgba >> 24)};
}

SDL_Vertex Vertex(Vec2 p, SDL_Color color, Vec2 uv = {}) { return {{p.x, p.y}, color, {uv.x, uv.y}}; }

// The view a frame is drawn with: the camera, the columns that show the game, the output.
std::uint64_t ViewKey(const Camera& camera, const SDL_Rect& view, WindowSize out) {
    // A change in any of these numbers rules out both the last picture and the base in use, so
    // whatever else comes to affect the whole view belongs in this list.
    return FrameCache::KeyOfView({camera.ScreenWidth(), camera.ScreenHeight(), camera.OrthographicHeight(),
                                  camera.position.x, camera.position.y, static_cast<double>(view.x),
                                  static_cast<double>(view.w), static_cast<double>(out.width),
                                  static_cast<double>(out.height)});
}

// The pixels the union of two rectangles covers beyond those the two cover apart.
double UnionGrowth(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect both;
    SDL_UnionRect(&a, &b, &both);
    return static_cast<double>(both.w) * both.h - static_cast<double>(a.w) * a.h - static_cast<double>(b.w) * b.h;
}

// The pieces of `r` outside `cut` (at most four), added to `out`.
void Subtract(const SDL_Rect& r, const SDL_Rect& cut, std::vector<SDL_Rect>& out) {
    SDL_Rect both;
    if (!SDL_IntersectRect(&r, &cut, &both)) {
        out.push_back(r);
        return;
    }
    const int bottom = r.y + r.h, right = r.x + r.w, bothBottom = both.y + both.h, bothRight = both.x + both.w;
    if (both.y > r.y)
        out.push_back({r.x, r.y, r.w, both.y - r.y});
    if (bothBottom < bottom)
        out.push_back({r.x, bothBottom, r.w, bottom - bothBottom});
    if (both.x > r.x)
        out.push_back({r.x, both.y, both.x - r.x, both.h});
    if (bothRight < right)
        out.push_back({bothRight, both.y, right - bothRight, both.h});
}

// Scale of the node's local y axis in world units, which sets a text's height.
float VerticalScale(const Affine2& m) { return std::sqrt(m.b * m.b + m.d * m.d); }

// GLX_MESA_copy_sub_buffer: copies a rectangle of the back buffer to the window, leaving the
// back buffer as it is.
using CopySubBuffer = void (*)(Display*, XID, int, int, int, int);
using QueryExtensions = const char* (*)(Display*, int);
using GetString = const GLubyte* (*)(GLenum);

} // namespace

// Goes from local to world units, then to the camera's screen, then to output pixels. The last two
// differ on dense displays: a screen 800 wide on an output of 1600 has a scaleX of 2.
Vec2 SdlRenderer::PixelMapping::ToPixels(const Affine2& world, Vec2 local) const {
    const Vec2 w = world.Apply(local);
    const Vec2 screen = camera->WorldToScreen({w.x, w.y, 0});
    return {screen.x * scaleX, screen.y * scaleY};
}

Result<std::unique_ptr<SdlRenderer>> SdlRenderer::Create(SDL_Window* window, const std::string& fontPath) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer)
        return Error{std::string("cannot create a renderer: ") + SDL_GetError()};
    auto made = Finish(renderer, fontPath);
    if (made)
        made.value()->UsePartialPresent(window);
    return made;
}

void SdlRenderer::UsePartialPresent(SDL_Window* window) {
    // A CPU renderer pays for every pixel it presents, where a GPU's swap is nearly free: on
    // Mesa's CPU renderers under X the frame is kept in the back buffer, each frame draws
    // only the rectangles that changed, and only those are copied to the window. A GPU (or
    // any other system) keeps the whole frame and its swap.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name || std::string_view(info.name) != "opengl")
        return;
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11)
        return;
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto queryExtensions = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    void* copy = SDL_GL_GetProcAddress("glXCopySubBufferMESA");
    if (!getString || !queryExtensions || !copy)
        return;
    const auto* name = reinterpret_cast<const char*>(getString(GL_RENDERER));
    const std::string_view glRenderer = name ? name : "";
    const bool cpu =
        glRenderer.find("llvmpipe") != std::string_view::npos || glRenderer.find("softpipe") != std::string_view::npos;
    const char* extensions = queryExtensions(wm.info.x11.display, DefaultScreen(wm.info.x11.display));
    if (!cpu || !extensions || std::string_view(extensions).find("GLX_MESA_copy_sub_buffer") == std::string_view::npos)
        return;
    x11Display_ = wm.info.x11.display;
    x11Window_ = wm.info.x11.window;
    copySubBuffer_ = copy;
    partialEnabled_ = true;
    Log::Write("Drawing on the CPU (" + std::string(glRenderer) + "): only what changes is drawn and presented");
}

Result<std::unique_ptr<SdlRenderer>> SdlRenderer::CreateOffscreen(SDL_Surface* target, const std::string& fontPath) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    if (!renderer)
        return Error{std::string("cannot create an off-screen renderer: ") + SDL_GetError()};
    auto made = Finish(renderer, fontPath);
    if (made)
        made.value()->baseFormat_ = target->format->format;
    return made;
}

Result<std::unique_ptr<SdlRenderer>> SdlRenderer::Finish(SDL_Renderer* renderer, const std::string& fontPath) {
    std::unique_ptr<SdlRenderer> self(new SdlRenderer(renderer));
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.name)
        self->mirrorBase_ = std::string_view(info.name).starts_with("opengl");
    self->pages_ = std::make_unique<TexturePages>(renderer);
    auto text = SdlText::Open(renderer, fontPath);
    if (!text)
        return Error{text.error()};
    self->text_ = std::move(text).value();
    self->text_->SetPages(self->pages_.get());
    self->sprites_ = std::make_unique<SpriteCache>(renderer, self->pages_.get());
    TextMeasure::Install(self->text_.get());
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    return self;
}

SdlRenderer::~SdlRenderer() {
    FreeBase();
    TextMeasure::Install(nullptr);
    sprites_.reset();
    text_.reset();
    pages_.reset();
    SDL_DestroyRenderer(renderer_);
}

WindowSize SdlRenderer::OutputSize() const {
    WindowSize size;
    SDL_GetRendererOutputSize(renderer_, &size.width, &size.height);
    return size;
}

bool SdlRenderer::Draw(Engine& engine, float viewLeft, float viewWidth, bool redraw) {
    const Camera& camera = engine.camera();
    const WindowSize out = OutputSize();
    const PixelMapping mapping{&camera, static_cast<float>(out.width) / camera.ScreenWidth(),
                               static_cast<float>(out.height) / camera.ScreenHeight()};
    const int left = static_cast<int>(std::lround(viewLeft * mapping.scaleX));
    const int right = static_cast<int>(std::lround((viewLeft + viewWidth) * mapping.scaleX));
    const SDL_Rect view{left, 0, right - left, out.height};

    frame_.Begin(CollectDrawList(engine.scenes().PersistentRoot(), engine.scenes().SceneRoot()),
                 ViewKey(camera, view, out));
    calm_ = frame_.SameAsDrawn();
    if (!redraw && (frame_.SameAsDrawn() || (driftEnabled_ && OnlyDrifted(mapping)))) {
        frame_.End(false);
        return false;
    }
    stats_ = {};
    lastTexture_ = nullptr;
    stats_.nodes = static_cast<int>(frame_.Nodes().size());
    MeasureBounds(mapping);
    if (baseEnabled_) {
        frame_.Plan(static_cast<double>(out.width) * out.height);
        if (frame_.ShouldMakeBase()) {
            frame_.ChooseBase();
            if (!MakeBase(view, mapping, out))
                frame_.DropBase();
        }
    }
    // A frame that made a base is drawn in parts too: the picture kept outside them is the
    // same, and drawing over all of it would cost a second pass over every pixel.
    const bool partial = partialEnabled_ && !pictureLost_ && !redraw && PlanChangedParts(out);
    pictureLost_ = false;
    if (!partial)
        dirty_.clear();
    if (partial && dirty_.empty()) {
        // What changed draws nothing anywhere: the picture on screen is this frame's.
        frame_.End(true);
        return false;
    }
    const std::size_t fromBase = baseEnabled_ ? frame_.BaseLength() : 0;
    if (fromBase > 0) {
        for (const SpriteCache::Texture* art : baseArt_)
            sprites_->Keep(*art);
        for (const SdlText::Rendered* text : baseTexts_)
            text_->Keep(*text);
        stats_.nodesFromBase = static_cast<int>(fromBase);
    } else {
        // What the base held may go now like any art not drawn for a while.
        baseArt_.clear();
        baseTexts_.clear();
    }
    if (!partial) {
        if (fromBase > 0)
            CopyBase({0, 0, out.width, out.height}, out);
        else
            DrawBackground(view, out);
        SDL_RenderSetClipRect(renderer_, &view);
        DrawNodes(false, mapping);
    } else {
        // Only the rectangles around what changed are drawn anew, each from the back up, and
        // only they are presented; the rest of the picture stays as it is.
        for (const SDL_Rect& part : dirty_) {
            if (fromBase > 0)
                CopyBase(part, out);
            else
                FillBackground(part, view, out);
            SDL_Rect clip;
            if (!SDL_IntersectRect(&part, &view, &clip))
                continue;
            SDL_RenderSetClipRect(renderer_, &clip);
            const FrameCache::Bounds area{static_cast<float>(part.x), static_cast<float>(part.y),
                                          static_cast<float>(part.x + part.w), static_cast<float>(part.y + part.h)};
            for (const FrameCache::Drawn& drawn : frame_.Nodes())
                if (!drawn.fromBase && drawn.bounds.Overlaps(area))
                    DrawNode(drawn, mapping);
        }
    }
    presentParts_ = dirty_;
    stats_.changedPixels = static_cast<double>(out.width) * out.height;
    if (!dirty_.empty()) {
        stats_.changedPixels = 0;
        for (const SDL_Rect& part : dirty_)
            stats_.changedPixels += static_cast<double>(part.w) * part.h;
    }
    drawnSize_ = out;
    SDL_RenderSetClipRect(renderer_, nullptr);
    text_->EndFrame();
    sprites_->EndFrame();
    frame_.End(true);
    return true;
}

bool SdlRenderer::PlanChangedParts(WindowSize out) {
    dirty_.clear();
    if (!frame_.OverPicture())
        return false;
    frame_.ChangedBounds(changed_);
    for (const FrameCache::Bounds& b : changed_) {
        const int x0 = std::max(0, static_cast<int>(std::floor(b.left)));
        const int y0 = std::max(0, static_cast<int>(std::floor(b.top)));
        const int x1 = std::min(out.width, static_cast<int>(std::ceil(b.right)));
        const int y1 = std::min(out.height, static_cast<int>(std::ceil(b.bottom)));
        if (x1 <= x0 || y1 <= y0)
            continue;
        SDL_Rect part{x0, y0, x1 - x0, y1 - y0};
        // Two rectangles become one where that draws no more pixels than both do apart
        // (one inside the other, or overlapping much). Others may overlap until they are cut
        // apart below.
        for (std::size_t k = 0; k < dirty_.size();) {
            if (UnionGrowth(part, dirty_[k]) <= 0) {
                SDL_UnionRect(&part, &dirty_[k], &part);
                dirty_.erase(dirty_.begin() + static_cast<std::ptrdiff_t>(k));
                k = 0;
            } else {
                ++k;
            }
        }
        dirty_.push_back(part);
    }
    // Too many parts: the two whose union adds the fewest pixels become one, until few are
    // left; a great many go into one at once.
    if (dirty_.size() > 4 * kMostChangedParts) {
        SDL_Rect all = dirty_[0];
        for (const SDL_Rect& part : dirty_)
            SDL_UnionRect(&all, &part, &all);
        dirty_ = {all};
    }
    while (dirty_.size() > kMostChangedParts) {
        std::size_t a = 0, b = 1;
        double least = UnionGrowth(dirty_[0], dirty_[1]);
        for (std::size_t i = 0; i < dirty_.size(); ++i)
            for (std::size_t j = i + 1; j < dirty_.size(); ++j)
                if (const double growth = UnionGrowth(dirty_[i], dirty_[j]); growth < least)
                    least = growth, a = i, b = j;
        SDL_UnionRect(&dirty_[a], &dirty_[b], &dirty_[a]);
        dirty_.erase(dirty_.begin() + static_cast<std::ptrdiff_t>(b));
    }
    // Each part is drawn from the back up: a pixel in two of them would be drawn twice, and
    // with a stack of layers that costs. So each part keeps only what no part before it holds.
    pieces_.clear();
    for (const SDL_Rect& part : dirty_) {
        cut_.assign(1, part);
        for (const SDL_Rect& kept : pieces_) {
            cutNext_.clear();
            for (const SDL_Rect& piece : cut_)
                Subtract(piece, kept, cutNext_);
            cut_.swap(cutNext_);
        }
        pieces_.insert(pieces_.end(), cut_.begin(), cut_.end());
    }
    dirty_.swap(pieces_);
    double area = 0;
    for (const SDL_Rect& part : dirty_)
        area += static_cast<double>(part.w) * part.h;
    // Past this share of the output, one pass over all of it costs less than the parts.
    return area <= kMostChangedShare * out.width * out.height;
}

void SdlRenderer::CopyBase(const SDL_Rect& part, WindowSize out) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    CountDraw(base_);
    stats_.pixels += static_cast<double>(part.w) * part.h;
    // The mirrored base holds the row y of the output in its row height - 1 - y.
    const SDL_Rect source = mirrorBase_ ? SDL_Rect{part.x, out.height - part.y - part.h, part.w, part.h} : part;
    const int copied = mirrorBase_ ? SDL_RenderCopyEx(renderer_, base_, &source, &part, 0, nullptr, SDL_FLIP_VERTICAL)
                                   : SDL_RenderCopy(renderer_, base_, &source, &part);
    if (copied != 0)
        ReportOnce(std::string("the frame's base cannot be drawn: ") + SDL_GetError());
}

void SdlRenderer::FillBackground(const SDL_Rect& part, const SDL_Rect& view, WindowSize out) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    const SDL_Rect bands[2] = {{0, 0, view.x, out.height},
                               {view.x + view.w, 0, out.width - view.x - view.w, out.height}};
    SDL_Rect piece;
    SDL_SetRenderDrawColor(renderer_, kCanvasColor.r, kCanvasColor.g, kCanvasColor.b, 255);
    if (SDL_IntersectRect(&part, &view, &piece)) {
        SDL_RenderFillRect(renderer_, &piece);
        CountDraw(nullptr);
    }
    SDL_SetRenderDrawColor(renderer_, kBandColor.r, kBandColor.g, kBandColor.b, 255);
    for (const SDL_Rect& band : bands)
        if (SDL_IntersectRect(&part, &band, &piece)) {
            SDL_RenderFillRect(renderer_, &piece);
            CountDraw(nullptr);
        }
}

// Leaves the clip set to the view, so nodes drawn next cannot spill onto the bands.
void SdlRenderer::DrawBackground(const SDL_Rect& view, WindowSize out) {
    // A clear costs next to nothing where a filled rectangle costs a pass over its pixels:
    // the canvas is the clear, and only the bands beside it are filled.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, kCanvasColor.r, kCanvasColor.g, kCanvasColor.b, 255);
    SDL_RenderClear(renderer_);
    CountDraw(nullptr);
    SDL_SetRenderDrawColor(renderer_, kBandColor.r, kBandColor.g, kBandColor.b, 255);
    // On an output 800 wide with a view from 100 to 700, each band is 100 wide. A view of full
    // width gives two bands of width 0, which are skipped.
    const SDL_Rect bands[2] = {{0, 0, view.x, out.height},
                               {view.x + view.w, 0, out.width - view.x - view.w, out.height}};
    for (const SDL_Rect& band : bands)
        if (band.w > 0) {
            SDL_RenderFillRect(renderer_, &band);
            CountDraw(nullptr);
        }
    SDL_RenderSetClipRect(renderer_, &view);
}

// Keeps the list's back-to-front order within the chosen group: true draws the nodes for the base,
// false those that go on top.
void SdlRenderer::DrawNodes(bool fromBase, const PixelMapping& mapping) {
    for (const FrameCache::Drawn& drawn : frame_.Nodes()) {
        if (drawn.fromBase != fromBase)
            continue;
        DrawNode(drawn, mapping);
    }
}

bool SdlRenderer::OnlyDrifted(const PixelMapping& mapping) {
    // With nodes come or gone the frame is drawn; the others that only drifted may still be
    // held where the picture shows them.
    bool changed = !frame_.SameNodesAsDrawn() || !frame_.OnlyDriftedFromDrawn();
    for (std::size_t i = 0; i < frame_.Nodes().size(); ++i) {
        if (frame_.AsDrawn(i) || !frame_.SameLook(i))
            continue;
        MeasureNode(frame_.Nodes()[i], mapping);
        changed = changed || !frame_.WithinDrift(i, driftPixels_, driftLevels_);
    }
    calm_ = frame_.SameNodesAsDrawn() && frame_.OnlyDriftedFromDrawn();
    for (std::size_t i = 0; i < frame_.Nodes().size() && calm_; ++i)
        calm_ = frame_.AsDrawn(i) || frame_.BoxWithin(i, kCalmPixels, kCalmLevels);
    // A node that drifted too little stays as the picture shows it; in a frame that is drawn
    // anyway, only one that drifted less than the distance to be drawn along (half as far at
    // the full rate).
    for (std::size_t i = 0; i < frame_.Nodes().size(); ++i) {
        if (frame_.AsDrawn(i) || !frame_.SameLook(i))
            continue;
        if (changed ? frame_.WithinDrift(i, alongPixels_, alongLevels_)
                    : frame_.WithinDrift(i, driftPixels_, driftLevels_))
            frame_.Hold(i);
    }
    return !changed;
}

void SdlRenderer::SetCalmDrawing(bool calm) {
    if (calm && driftPixels_ != FrameCache::kCalmDriftPixels)
        frame_.Settle();
    driftPixels_ = calm ? FrameCache::kCalmDriftPixels : FrameCache::kDriftPixels;
    driftLevels_ = calm ? FrameCache::kCalmDriftLevels : FrameCache::kDriftLevels;
    alongPixels_ = calm ? FrameCache::kCalmDrawnAlongPixels : FrameCache::kDrawnAlongPixels;
    alongLevels_ = calm ? FrameCache::kCalmDrawnAlongLevels : FrameCache::kDrawnAlongLevels;
}

void SdlRenderer::MeasureBounds(const PixelMapping& mapping) {
    for (FrameCache::Drawn& drawn : frame_.Nodes())
        if (!drawn.measured)
            MeasureNode(drawn, mapping);
}

void SdlRenderer::MeasureNode(FrameCache::Drawn& drawn, const PixelMapping& mapping) {
    // The node's own drawing, with every quad and shape only measured.
    measuring_ = true;
    measured_ = {};
    measuredAny_ = false;
    drawn.cornerBegin = frame_.Corners().size();
    DrawNode(drawn, mapping);
    drawn.cornerCount = frame_.Corners().size() - drawn.cornerBegin;
    drawn.measured = true;
    if (measuredAny_) {
        // Whole pixels, and one more on each side for the edges' partly covered pixels.
        measured_.left = std::floor(measured_.left) - 1;
        measured_.top = std::floor(measured_.top) - 1;
        measured_.right = std::ceil(measured_.right) + 1;
        measured_.bottom = std::ceil(measured_.bottom) + 1;
    }
    drawn.bounds = measured_;
    measuring_ = false;
}

void SdlRenderer::Measure(Vec2 p) {
    frame_.Corners().push_back(p);
    if (!measuredAny_) {
        measured_ = {p.x, p.y, p.x, p.y};
        measuredAny_ = true;
        return;
    }
    measured_.left = std::min(measured_.left, p.x);
    measured_.top = std::min(measured_.top, p.y);
    measured_.right = std::max(measured_.right, p.x);
    measured_.bottom = std::max(measured_.bottom, p.y);
}

// The draw list leaves out nodes of kind None, so what is neither sprite nor animation is drawn as
// text.
void SdlRenderer::DrawNode(const FrameCache::Drawn& drawn, const PixelMapping& mapping) {
    if (drawn.node->drawable.kind == DrawKind::Sprite)
        DrawSprite(drawn, mapping);
    else if (drawn.node->drawable.kind == DrawKind::Animation)
        DrawAnimation(drawn, mapping);
    else
        DrawText(drawn, mapping);
}

// Returns false if the texture cannot be made or drawn to, and then also switches baseEnabled_
// off, so the attempt is not repeated in each later frame.
bool SdlRenderer::MakeBase(const SDL_Rect& view, const PixelMapping& mapping, WindowSize out) {
    if (!base_ || baseSize_.width != out.width || baseSize_.height != out.height) {
        FreeBase();
        base_ = SDL_CreateTexture(renderer_, baseFormat_, SDL_TEXTUREACCESS_TARGET, out.width, out.height);
        if (!base_) {
            // Drawing every node each frame still works; only slower.
            Log::Write(std::string("The frame is drawn without a base: ") + SDL_GetError());
            baseEnabled_ = false;
            return false;
        }
        baseSize_ = out;
        // Copied pixel for pixel over the whole output: nothing to blend, nothing to filter.
        SDL_SetTextureBlendMode(base_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(base_, SDL_ScaleModeNearest);
    }
    if (SDL_SetRenderTarget(renderer_, base_) != 0) {
        Log::Write(std::string("The frame is drawn without a base: ") + SDL_GetError());
        FreeBase();
        baseEnabled_ = false;
        return false;
    }
    // Emptied before drawing, because the node code adds to both lists while makingBase_ is set.
    baseArt_.clear();
    baseTexts_.clear();
    makingBase_ = true;
    // While this is above 0, each y in pixels becomes the height minus y; on a base 600 high, 100
    // turns into 500.
    mirrorHeight_ = mirrorBase_ ? static_cast<float>(out.height) : 0;
    // The clip does not pass through the node code, so it is mirrored here.
    DrawBackground(mirrorBase_ ? SDL_Rect{view.x, out.height - view.y - view.h, view.w, view.h} : view, out);
    DrawNodes(true, mapping);
    // The modes and the render target go back to normal before Draw continues, or the rest of the
    // frame would land in the base.
    makingBase_ = false;
    mirrorHeight_ = 0;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    frame_.BaseMade();
    stats_.baseMade = true;
    return true;
}

void SdlRenderer::FreeBase() {
    if (base_)
        SDL_DestroyTexture(base_);
    base_ = nullptr;
    baseSize_ = {};
    // Both lists and the cache's record describe what the texture held, so they go with it.
    baseArt_.clear();
    baseTexts_.clear();
    frame_.DropBase();
}

void SdlRenderer::SetBaseEnabled(bool enabled) {
    baseEnabled_ = enabled;
    if (!enabled)
        FreeBase();
}

void SdlRenderer::SetPacking(bool enabled) {
    // The base holds art of the textures dropped: it goes too.
    FreeBase();
    sprites_->Clear();
    text_->Clear();
    pages_->SetEnabled(enabled);
    pictureLost_ = true;
}

// A null texture stands for plain filled drawing. From a fresh frame, drawing with textures A, A,
// none, A counts four calls and three switches.
void SdlRenderer::CountDraw(SDL_Texture* texture) {
    ++stats_.drawCalls;
    if (texture != lastTexture_)
        ++stats_.textureSwitches;
    lastTexture_ = texture;
}

// The root of the determinant is the mean scale of the two axes: scales of 2 and 8 give 4. The
// absolute value covers mirrored nodes, and the larger mapping scale is taken so that art is not
// asked for too small.
float SdlRenderer::PixelsPerLocal(const Affine2& world, const PixelMapping& mapping) {
    return std::sqrt(std::fabs(world.Determinant())) * mapping.camera->PixelsPerUnit() *
           std::max(mapping.scaleX, mapping.scaleY);
}

void SdlRenderer::DrawQuad(const TexturePart& drawnPart, const Affine2& world, const Vec2 (&corners)[4],
                           SDL_Color color, const PixelMapping& mapping) {
    TexturePart part = drawnPart;
    if (part.textureWidth <= 0 || part.textureHeight <= 0) {
        part.textureWidth = part.width;
        part.textureHeight = part.height;
    }
    // Art with a texture of its own; packed art holds only its shown part.
    const bool own = part.originX == 0 && part.originY == 0 && part.textureWidth == part.width &&
                     part.textureHeight == part.height;
    if (!partsEnabled_ && own)
        part.shown = {0, 0, part.width, part.height};
    if (part.shown.w <= 0 || part.shown.h <= 0 || part.width <= 0 || part.height <= 0)
        return;
    SDL_Texture* texture = part.texture;
    // The corners of the shown part, on the same parallelogram.
    const bool whole = own && part.shown.x == 0 && part.shown.y == 0 && part.shown.w == part.width &&
                       part.shown.h == part.height;
    const float u0 = static_cast<float>(part.shown.x) / static_cast<float>(part.width);
    const float u1 = static_cast<float>(part.shown.x + part.shown.w) / static_cast<float>(part.width);
    const float v0 = static_cast<float>(part.shown.y) / static_cast<float>(part.height);
    const float v1 = static_cast<float>(part.shown.y + part.shown.h) / static_cast<float>(part.height);
    const Vec2 fractions[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    // Where the shown part lies in its texture.
    const SDL_Rect source{part.originX + part.shown.x, part.originY + part.shown.y, part.shown.w, part.shown.h};
    const float s0 = static_cast<float>(source.x) / static_cast<float>(part.textureWidth);
    const float s1 = static_cast<float>(source.x + source.w) / static_cast<float>(part.textureWidth);
    const float t0 = static_cast<float>(source.y) / static_cast<float>(part.textureHeight);
    const float t1 = static_cast<float>(source.y + source.h) / static_cast<float>(part.textureHeight);
    const Vec2 uvs[4] = {{s0, t0}, {s1, t0}, {s1, t1}, {s0, t1}};
    Vec2 px[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 local = whole ? corners[i]
                                 : Vec2{corners[0].x + fractions[i].x * (corners[1].x - corners[0].x) +
                                            fractions[i].y * (corners[3].x - corners[0].x),
                                        corners[0].y + fractions[i].x * (corners[1].y - corners[0].y) +
                                            fractions[i].y * (corners[3].y - corners[0].y)};
        px[i] = mapping.ToPixels(world, local);
        if (mirrorHeight_ > 0)
            px[i].y = mirrorHeight_ - px[i].y;
    }
    if (measuring_) {
        for (const Vec2& p : px)
            Measure(p);
        return;
    }
    // An upright rectangle is a plain copy: far cheaper than two triangles, above all for
    // the software renderer. Turned ones go as triangles, which the software renderer
    // draws without making a turned copy of the texture first.
    const Vec2 side{px[1].x - px[0].x, px[1].y - px[0].y}, down{px[3].x - px[0].x, px[3].y - px[0].y};
    const float w = std::sqrt(side.x * side.x + side.y * side.y);
    const float h = std::sqrt(down.x * down.x + down.y * down.y);
    ++stats_.quads;
    stats_.pixels += static_cast<double>(w) * h;
    CountDraw(texture);
    const bool mirrored = mirrorHeight_ > 0;
    const bool upright = std::fabs(side.y) < 1e-3f * w && std::fabs(down.x) < 1e-3f * h && side.x > 0 &&
                         (mirrored ? down.y < 0 : down.y > 0);
    if (upright) {
        SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(texture, color.a);
        const SDL_Rect* from = whole ? nullptr : &source;
        // Mirrored, the top edge is the lower one on the target, and the picture is turned over.
        const SDL_FRect dst{px[0].x, mirrored ? px[3].y : px[0].y, side.x, std::fabs(down.y)};
        const int drawn = mirrored ? SDL_RenderCopyExF(renderer_, texture, from, &dst, 0, nullptr, SDL_FLIP_VERTICAL)
                                   : SDL_RenderCopyF(renderer_, texture, from, &dst);
        if (drawn != 0)
            ReportOnce(std::string("art cannot be drawn: ") + SDL_GetError());
        return;
    }
    SDL_Vertex quad[4];
    for (int i = 0; i < 4; ++i)
        quad[i] = Vertex(px[i], color, uvs[i]);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    const int order[6] = {0, 1, 2, 0, 2, 3};
    if (SDL_RenderGeometry(renderer_, texture, quad, 4, order, 6) != 0)
        ReportOnce(std::string("art cannot be drawn: ") + SDL_GetError());
}

void SdlRenderer::DrawAnimation(const FrameCache::Drawn& drawn, const PixelMapping& mapping) {
    const Node& node = *drawn.node;
    const SDL_Color color = ToSdl(drawn.rgba);
    const auto look = art::ParseIdleAnimation(node.drawable.animation);
    if (color.a == 0 || !look)
        return;
    const Affine2& world = drawn.world;
    const float density = PixelsPerLocal(world, mapping);
    const Vec2 size = node.drawable.size;
    // The poses are in the figure's design box, y down; the node's box is centred, y up.
    const float fx = size.x / 220.0f, fy = size.y / 220.0f;
    for (const art::PartPose& pose : art::IdlePose(*look, drawn.animationTime)) {
        const SpriteCache::Texture* texture = sprites_->GodPart(*look, pose.part, size, density);
        if (!texture)
            continue;
        if (makingBase_)
            baseArt_.push_back(texture);
        const double r = pose.rotationDegrees * M_PI / 180, cs = std::cos(r), sn = std::sin(r);
        const Vec2 box[4] = {{0, 0}, {220, 0}, {220, 220}, {0, 220}};
        Vec2 corners[4];
        for (int i = 0; i < 4; ++i) {
            const double dx = (box[i].x - pose.pivotX) * pose.scaleX, dy = (box[i].y - pose.pivotY) * pose.scaleY;
            const double px = pose.pivotX + cs * dx - sn * dy + pose.shiftX;
            const double py = pose.pivotY + sn * dx + cs * dy + pose.shiftY;
            corners[i] = {static_cast<float>(px) * fx - size.x / 2, size.y / 2 - static_cast<float>(py) * fy};
        }
        DrawQuad(TexturePart::Of(*texture), world, corners, color, mapping);
    }
}

void SdlRenderer::DrawSprite(const FrameCache::Drawn& drawn, const PixelMapping& mapping) {
    const Node& node = *drawn.node;
    const SDL_Color color = ToSdl(drawn.rgba);
    // A sprite part not given its sprite yet (a face part of a face-down card) shows nothing.
    if (color.a == 0 || node.drawable.sprite.empty())
        return;
    const Affine2& world = drawn.world;
    const Vec2 size = node.drawable.size;
    if (const SpriteCache::Texture* art =
            sprites_->Sprite(node.drawable.sprite, size, PixelsPerLocal(world, mapping))) {
        if (makingBase_)
            baseArt_.push_back(art);
        const float hx = std::fabs(size.x) / 2, hy = std::fabs(size.y) / 2;
        const Vec2 corners[4] = {{-hx, hy}, {hx, hy}, {hx, -hy}, {-hx, -hy}};
        DrawQuad(TexturePart::Of(*art), world, corners, color, mapping);
        return;
    }
    if (missingArt_.insert(node.drawable.sprite).second)
        Log::Write("No art for sprite \"" + node.drawable.sprite + "\" (" + node.Name() + "): drawn as a shape");
    const PlaceholderShape shape = ShapeForSprite(node.drawable.sprite);
    pixels_.clear();
    for (Vec2 local : ShapeOutline(shape, node.drawable.size))
        pixels_.push_back(mapping.ToPixels(world, local));
    if (mirrorHeight_ > 0)
        for (Vec2& p : pixels_)
            p.y = mirrorHeight_ - p.y;
    if (measuring_) {
        for (const Vec2& p : pixels_)
            Measure(p);
        return;
    }
    FillConvex(pixels_, color);
}

void SdlRenderer::DrawText(const FrameCache::Drawn& drawn, const PixelMapping& mapping) {
    const Node& node = *drawn.node;
    const SDL_Color color = ToSdl(drawn.rgba);
    if (color.a == 0)
        return;
    const Affine2& world = drawn.world;
    const Drawable& d = node.drawable;
    // Real pixels per local unit along the text's height.
    const float pixelsPerLocal = VerticalScale(world) * mapping.camera->PixelsPerUnit() * mapping.scaleY;
    const int pixelSize = static_cast<int>(std::lround(d.fontSize * pixelsPerLocal));
    const int wrap = d.wrap ? static_cast<int>(std::lround(d.size.x * pixelsPerLocal)) : 0;
    const int fit = d.shrinkToFit ? static_cast<int>(std::lround(d.size.y * pixelsPerLocal)) : 0;
    const SdlText::Rendered* text = text_->Get(d.text, std::min(pixelSize, 1024), d.align, wrap, fit);
    if (!text)
        return;
    if (makingBase_)
        baseTexts_.push_back(text);
    // The texture was rendered at the density of the node (or at the 1024 cap); its size in
    // local units follows from it.
    const float localPerTexel = pixelSize > 1024 ? d.fontSize / 1024.0f : 1.0f / std::max(pixelsPerLocal, 1e-6f);
    const float w = static_cast<float>(text->width) * localPerTexel;
    const float h = static_cast<float>(text->height) * localPerTexel;
    float x0 = -w / 2;
    if (d.align == TextAlign::Left)
        x0 = -d.size.x / 2;
    else if (d.align == TextAlign::Right)
        x0 = d.size.x / 2 - w;
    const Vec2 corners[4] = {{x0, h / 2}, {x0 + w, h / 2}, {x0 + w, -h / 2}, {x0, -h / 2}};
    DrawQuad(TexturePart::Of(*text), world, corners, color, mapping);
}

void SdlRenderer::FillConvex(const std::vector<Vec2>& points, SDL_Color color) {
    const std::size_t n = points.size();
    if (n < 3)
        return;
    float area = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = points[i], b = points[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    if (std::fabs(area) < 1e-6f)
        return;
    const float outward = area > 0 ? 1.0f : -1.0f;

    // Each vertex gets an inner copy half a pixel inside and an outer one half a pixel
    // outside, moved along the corner's mitre; the band between them fades to clear,
    // which smooths the edge much as coverage would.
    vertices_.clear();
    indices_.clear();
    const SDL_Color clear{color.r, color.g, color.b, 0};
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 prev = points[(i + n - 1) % n], p = points[i], next = points[(i + 1) % n];
        auto normal = [outward](Vec2 from, Vec2 to) {
            const float dx = to.x - from.x, dy = to.y - from.y;
            const float len = std::max(std::sqrt(dx * dx + dy * dy), 1e-6f);
            return Vec2{outward * dy / len, -outward * dx / len};
        };
        const Vec2 n0 = normal(prev, p), n1 = normal(p, next);
        const float dot = n0.x * n1.x + n0.y * n1.y;
        const float k = 0.5f / std::max(1 + dot, 0.25f);
        const Vec2 mitre{(n0.x + n1.x) * k, (n0.y + n1.y) * k};
        vertices_.push_back(Vertex({p.x - mitre.x, p.y - mitre.y}, color));
        vertices_.push_back(Vertex({p.x + mitre.x, p.y + mitre.y}, clear));
    }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        indices_.push_back(0);
        indices_.push_back(static_cast<int>(2 * i));
        indices_.push_back(static_cast<int>(2 * (i + 1)));
    }
    for (std::size_t i = 0; i < n; ++i) {
        const int inner = static_cast<int>(2 * i), outer = inner + 1;
        const int nextInner = static_cast<int>(2 * ((i + 1) % n)), nextOuter = nextInner + 1;
        indices_.insert(indices_.end(), {inner, outer, nextOuter, inner, nextOuter, nextInner});
    }
    CountDraw(nullptr);
    if (SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size())) != 0)
        ReportOnce(std::string("shapes cannot be drawn: ") + SDL_GetError());
}

Result<void> SdlRenderer::SaveScreenshot(const std::string& path) {
    const WindowSize out = OutputSize();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, out.width, out.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return Error{std::string("cannot take a screenshot: ") + SDL_GetError()};
    Result<void> result;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) != 0)
        result = Error{std::string("cannot read the window's pixels: ") + SDL_GetError()};
    else if (IMG_SavePNG(surface, path.c_str()) != 0)
        result = Error{"cannot write " + path + ": " + IMG_GetError()};
    SDL_FreeSurface(surface);
    return result;
}

void SdlRenderer::Present() {
    const WindowSize out = OutputSize();
    // The CPU renderer learns of a new window size only at a swap, and draws at the old one
    // until then: a frame of a new size is swapped whole, and the next one drawn whole.
    const bool sameSize = out.width == presentedSize_.width && out.height == presentedSize_.height &&
                          out.width == drawnSize_.width && out.height == drawnSize_.height;
    if (!copySubBuffer_ || !sameSize) {
        SDL_RenderPresent(renderer_);
        pictureLost_ = true;
        presentedSize_ = out;
        return;
    }
    // The back buffer keeps the picture: only what was drawn anew is copied to the window.
    SDL_RenderFlush(renderer_);
    const auto copySubBuffer = reinterpret_cast<CopySubBuffer>(copySubBuffer_);
    auto* display = static_cast<Display*>(x11Display_);
    if (presentParts_.empty())
        copySubBuffer(display, x11Window_, 0, 0, out.width, out.height);
    for (const SDL_Rect& part : presentParts_)
        copySubBuffer(display, x11Window_, part.x, out.height - part.y - part.h, part.w, part.h);
}

// One flag serves all messages: after the first failure later ones stay out of the log, even with
// another cause, so that a fault repeated in each frame does not flood it.
void SdlRenderer::ReportOnce(const std::string& what) {
    if (reported_)
        return;
    reported_ = true;
    Log::Error(what);
}

} // namespace tessmoor
