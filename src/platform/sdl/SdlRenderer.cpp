#include "platform/sdl/SdlRenderer.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/sdl/DrawList.h"
#include "platform/sdl/PlaceholderShapes.h"
#include "platform/sdl/art/GodArt.h"

#include <SDL_image.h>
#include <algorithm>
#include <cmath>

namespace tessmoor {
namespace {

Uint8 ToByte(float channel) {
    return static_cast<Uint8>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255));
}

SDL_Color ToSdl(Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

SDL_Vertex Vertex(Vec2 p, SDL_Color color, Vec2 uv = {}) {
    return {{p.x, p.y}, color, {uv.x, uv.y}};
}

// Scale of the node's local y axis in world units, which sets a text's height.
float VerticalScale(const Affine2& m) {
    return std::sqrt(m.b * m.b + m.d * m.d);
}

} // namespace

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
    return Finish(renderer, fontPath);
}

Result<std::unique_ptr<SdlRenderer>> SdlRenderer::CreateOffscreen(SDL_Surface* target,
                                                                  const std::string& fontPath) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    if (!renderer)
        return Error{std::string("cannot create an off-screen renderer: ") + SDL_GetError()};
    return Finish(renderer, fontPath);
}

Result<std::unique_ptr<SdlRenderer>> SdlRenderer::Finish(SDL_Renderer* renderer,
                                                         const std::string& fontPath) {
    std::unique_ptr<SdlRenderer> self(new SdlRenderer(renderer));
    auto text = SdlText::Open(renderer, fontPath);
    if (!text)
        return Error{text.error()};
    self->text_ = std::move(text).value();
    self->sprites_ = std::make_unique<SpriteCache>(renderer);
    TextMeasure::Install(self->text_.get());
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    return self;
}

SdlRenderer::~SdlRenderer() {
    TextMeasure::Install(nullptr);
    sprites_.reset();
    text_.reset();
    SDL_DestroyRenderer(renderer_);
}

WindowSize SdlRenderer::OutputSize() const {
    WindowSize size;
    SDL_GetRendererOutputSize(renderer_, &size.width, &size.height);
    return size;
}

void SdlRenderer::Draw(Engine& engine, float viewLeft, float viewWidth) {
    const Camera& camera = engine.camera();
    const WindowSize out = OutputSize();
    const PixelMapping mapping{&camera, static_cast<float>(out.width) / camera.ScreenWidth(),
                               static_cast<float>(out.height) / camera.ScreenHeight()};

    stats_ = {};
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, kBandColor.r, kBandColor.g, kBandColor.b, 255);
    SDL_RenderClear(renderer_);
    const int left = static_cast<int>(std::lround(viewLeft * mapping.scaleX));
    const int right = static_cast<int>(std::lround((viewLeft + viewWidth) * mapping.scaleX));
    const SDL_Rect view{left, 0, right - left, out.height};
    SDL_RenderSetClipRect(renderer_, &view);
    SDL_SetRenderDrawColor(renderer_, kCanvasColor.r, kCanvasColor.g, kCanvasColor.b, 255);
    SDL_RenderFillRect(renderer_, &view);

    for (const Node* node : CollectDrawList(engine.scenes().PersistentRoot(), engine.scenes().SceneRoot())) {
        if (node->drawable.kind == DrawKind::Sprite)
            DrawSprite(*node, mapping);
        else if (node->drawable.kind == DrawKind::Animation)
            DrawAnimation(*node, mapping);
        else
            DrawText(*node, mapping);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    text_->EndFrame();
    sprites_->EndFrame();
}

float SdlRenderer::PixelsPerLocal(const Affine2& world, const PixelMapping& mapping) {
    return std::sqrt(std::fabs(world.Determinant())) * mapping.camera->PixelsPerUnit() *
           std::max(mapping.scaleX, mapping.scaleY);
}

void SdlRenderer::DrawQuad(SDL_Texture* texture, const Affine2& world, const Vec2 (&corners)[4],
                           SDL_Color color, const PixelMapping& mapping) {
    Vec2 px[4];
    for (int i = 0; i < 4; ++i)
        px[i] = mapping.ToPixels(world, corners[i]);
    // An upright rectangle is a plain copy: far cheaper than two triangles, above all for
    // the software renderer. Turned ones go as triangles, which the software renderer
    // draws without making a turned copy of the texture first.
    const Vec2 across{px[1].x - px[0].x, px[1].y - px[0].y}, down{px[3].x - px[0].x, px[3].y - px[0].y};
    const float w = std::sqrt(across.x * across.x + across.y * across.y);
    const float h = std::sqrt(down.x * down.x + down.y * down.y);
    ++stats_.quads;
    stats_.pixels += static_cast<double>(w) * h;
    const bool upright =
        std::fabs(across.y) < 1e-3f * w && std::fabs(down.x) < 1e-3f * h && across.x > 0 && down.y > 0;
    if (upright) {
        const SDL_FRect dst{px[0].x, px[0].y, across.x, down.y};
        SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(texture, color.a);
        if (SDL_RenderCopyF(renderer_, texture, nullptr, &dst) != 0)
            ReportOnce(std::string("art cannot be drawn: ") + SDL_GetError());
        return;
    }
    const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    SDL_Vertex quad[4];
    for (int i = 0; i < 4; ++i)
        quad[i] = Vertex(px[i], color, uvs[i]);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    const int order[6] = {0, 1, 2, 0, 2, 3};
    if (SDL_RenderGeometry(renderer_, texture, quad, 4, order, 6) != 0)
        ReportOnce(std::string("art cannot be drawn: ") + SDL_GetError());
}

void SdlRenderer::DrawAnimation(const Node& node, const PixelMapping& mapping) {
    const SDL_Color color = ToSdl(node.WorldColor());
    const auto look = art::ParseIdleAnimation(node.drawable.animation);
    if (color.a == 0 || !look)
        return;
    const Affine2 world = node.WorldMatrix();
    const float density = PixelsPerLocal(world, mapping);
    const Vec2 size = node.drawable.size;
    // The poses are in the figure's design box, y down; the node's box is centred, y up.
    const float fx = size.x / 220.0f, fy = size.y / 220.0f;
    for (const art::PartPose& pose : art::IdlePose(*look, node.drawable.animationTime)) {
        const SpriteCache::Texture* texture = sprites_->GodPart(*look, pose.part, size, density);
        if (!texture)
            continue;
        const double r = pose.rotationDegrees * M_PI / 180, cs = std::cos(r), sn = std::sin(r);
        const Vec2 box[4] = {{0, 0}, {220, 0}, {220, 220}, {0, 220}};
        Vec2 corners[4];
        for (int i = 0; i < 4; ++i) {
            const double dx = (box[i].x - pose.pivotX) * pose.scaleX,
                         dy = (box[i].y - pose.pivotY) * pose.scaleY;
            const double px = pose.pivotX + cs * dx - sn * dy + pose.shiftX;
            const double py = pose.pivotY + sn * dx + cs * dy + pose.shiftY;
            corners[i] = {static_cast<float>(px) * fx - size.x / 2, size.y / 2 - static_cast<float>(py) * fy};
        }
        DrawQuad(texture->texture, world, corners, color, mapping);
    }
}

void SdlRenderer::DrawSprite(const Node& node, const PixelMapping& mapping) {
    const SDL_Color color = ToSdl(node.WorldColor());
    // A sprite part not given its sprite yet (a face part of a face-down card) shows nothing.
    if (color.a == 0 || node.drawable.sprite.empty())
        return;
    const Affine2 world = node.WorldMatrix();
    const Vec2 size = node.drawable.size;
    if (const SpriteCache::Texture* art =
            sprites_->Sprite(node.drawable.sprite, size, PixelsPerLocal(world, mapping))) {
        const float hx = std::fabs(size.x) / 2, hy = std::fabs(size.y) / 2;
        const Vec2 corners[4] = {{-hx, hy}, {hx, hy}, {hx, -hy}, {-hx, -hy}};
        DrawQuad(art->texture, world, corners, color, mapping);
        return;
    }
    if (missingArt_.insert(node.drawable.sprite).second)
        Log::Write("No art for sprite \"" + node.drawable.sprite + "\" (" + node.Name() +
                   "): drawn as a shape");
    const PlaceholderShape shape = ShapeForSprite(node.drawable.sprite);
    pixels_.clear();
    for (Vec2 local : ShapeOutline(shape, node.drawable.size))
        pixels_.push_back(mapping.ToPixels(world, local));
    FillConvex(pixels_, color);
}

void SdlRenderer::DrawText(const Node& node, const PixelMapping& mapping) {
    const SDL_Color color = ToSdl(node.WorldColor());
    if (color.a == 0)
        return;
    const Affine2 world = node.WorldMatrix();
    const Drawable& d = node.drawable;
    // Real pixels per local unit along the text's height.
    const float pixelsPerLocal = VerticalScale(world) * mapping.camera->PixelsPerUnit() * mapping.scaleY;
    const int pixelSize = static_cast<int>(std::lround(d.fontSize * pixelsPerLocal));
    const int wrap = d.wrap ? static_cast<int>(std::lround(d.size.x * pixelsPerLocal)) : 0;
    const int fit = d.shrinkToFit ? static_cast<int>(std::lround(d.size.y * pixelsPerLocal)) : 0;
    const SdlText::Rendered* text = text_->Get(d.text, std::min(pixelSize, 1024), d.align, wrap, fit);
    if (!text)
        return;
    // The texture was rendered at the density of the node (or at the 1024 cap); its size in
    // local units follows from it.
    const float localPerTexel =
        pixelSize > 1024 ? d.fontSize / 1024.0f : 1.0f / std::max(pixelsPerLocal, 1e-6f);
    const float w = static_cast<float>(text->width) * localPerTexel;
    const float h = static_cast<float>(text->height) * localPerTexel;
    float x0 = -w / 2;
    if (d.align == TextAlign::Left)
        x0 = -d.size.x / 2;
    else if (d.align == TextAlign::Right)
        x0 = d.size.x / 2 - w;
    const Vec2 corners[4] = {{x0, h / 2}, {x0 + w, h / 2}, {x0 + w, -h / 2}, {x0, -h / 2}};
    DrawQuad(text->texture, world, corners, color, mapping);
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
    if (SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size())) != 0)
        ReportOnce(std::string("shapes cannot be drawn: ") + SDL_GetError());
}

Result<void> SdlRenderer::SaveScreenshot(const std::string& path) {
    const WindowSize out = OutputSize();
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, out.width, out.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return Error{std::string("cannot take a screenshot: ") + SDL_GetError()};
    Result<void> result;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) !=
        0)
        result = Error{std::string("cannot read the window's pixels: ") + SDL_GetError()};
    else if (IMG_SavePNG(surface, path.c_str()) != 0)
        result = Error{"cannot write " + path + ": " + IMG_GetError()};
    SDL_FreeSurface(surface);
    return result;
}

void SdlRenderer::Present() {
    SDL_RenderPresent(renderer_);
}

void SdlRenderer::ReportOnce(const std::string& what) {
    if (reported_)
        return;
    reported_ = true;
    Log::Error(what);
}

} // namespace tessmoor
