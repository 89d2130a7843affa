#include "platform/video/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/Log.h"

namespace platform {
namespace {

Uint8 channel(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The pixel format a software renderer draws in: its surface's, or its window's.
Uint32 outputFormat(SDL_Renderer* renderer, SDL_Surface* surface) {
    if (surface != nullptr) return surface->format->format;
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    return window != nullptr ? SDL_GetWindowPixelFormat(window) : static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32);
}

// Cuts a copy from `source` to `destination` (the same size) down to the part of the
// destination inside `area`; false when none of it is.
bool cutTo(const PixelRect& area, SDL_Rect& source, SDL_Rect& destination) {
    const PixelRect part = intersection({destination.x, destination.y, destination.w, destination.h}, area);
    if (part.empty()) return false;
    source = SDL_Rect{source.x + part.x - destination.x, source.y + part.y - destination.y, part.w, part.h};
    destination = SDL_Rect{part.x, part.y, part.w, part.h};
    return true;
}

// Copies `source` of `from` to `destination` (the same size) of `to`, both surfaces of one
// 32-bit format: a plain copy of memory a row at a time. SDL's own blit copies unaligned rows
// (a sheet sliding sideways starts its rows anywhere) eight bytes at a time, at a third of
// memcpy's speed: 5 ms a frame for a 1080 x 1920 window.
void copyRows(SDL_Surface* from, SDL_Rect source, SDL_Surface* to, SDL_Rect destination) {
    if (!cutTo({0, 0, to->w, to->h}, source, destination)) return;
    if (source.x < 0 || source.y < 0 || source.x + source.w > from->w || source.y + source.h > from->h) return;
    const bool locked = SDL_MUSTLOCK(to) && SDL_LockSurface(to) == 0;
    const auto rowBytes = static_cast<std::size_t>(source.w) * 4;
    for (int row = 0; row < source.h; ++row) {
        const auto* in = static_cast<const Uint8*>(from->pixels) + (source.y + row) * from->pitch + source.x * 4;
        auto* out = static_cast<Uint8*>(to->pixels) + (destination.y + row) * to->pitch + destination.x * 4;
        std::memcpy(out, in, rowBytes);
    }
    if (locked) SDL_UnlockSurface(to);
}

void initTtf() {
    static bool done = false;
    if (!done) {
        done = true;
        if (TTF_Init() != 0) Log::error("platform", std::string("text rendering unavailable: ") + TTF_GetError());
    }
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface, Making making)
    : renderer_(renderer), surface_(surface) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        scaledCopies_ = std::make_unique<ScaledCopies>(outputFormat(renderer_, surface_), making);
        surfaceFill_ = std::make_unique<SurfaceFill>();
    }
    initTtf();
    texts_ = std::make_unique<TextCache>(renderer_, making);
}

SdlRenderer::~SdlRenderer() {
    scaledCopies_.reset();  // waits for the copies being made
    texts_.reset();
    for (auto& [id, texture] : textures_) {
        if (texture.sdl != nullptr) SDL_DestroyTexture(texture.sdl);
    }
    SDL_DestroyRenderer(renderer_);
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
}

int SdlRenderer::width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlRenderer::height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

SDL_Texture* SdlRenderer::upload(const Image& image) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (texture == nullptr) {
        Log::error("platform", std::string("cannot create texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(texture, nullptr, image.rgba.data(), image.width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

TextureId SdlRenderer::createTexture(const Image& image) {
    if (image.width <= 0 || image.height <= 0) return 0;
    SDL_Texture* texture = upload(image);
    if (texture == nullptr) return 0;
    TextureId id = nextTexture_++;
    textures_[id] = Texture{texture, nullptr};
    return id;
}

// On SDL's software renderer the upload waits for a draw that needs it: a big picture drawn
// past the output's edge is drawn from its scaled copies and never needs it (its upload
// took milliseconds of the frame that showed it first).
TextureId SdlRenderer::createSharedTexture(std::shared_ptr<const Image> image) {
    if (image == nullptr) return 0;
    if (!scaledCopies_) return createTexture(*image);
    if (image->width <= 0 || image->height <= 0) return 0;
    TextureId id = nextTexture_++;
    textures_[id] = Texture{nullptr, std::move(image)};
    return id;
}

SDL_Texture* SdlRenderer::sdlTexture(Texture& texture) {
    if (texture.sdl == nullptr && texture.pending != nullptr) {
        texture.sdl = upload(*texture.pending);
        texture.pending.reset();  // a failed upload is not tried again each frame
    }
    return texture.sdl;
}

void SdlRenderer::destroyTexture(TextureId id) {
    auto it = textures_.find(id);
    if (it == textures_.end()) return;
    if (scaledCopies_) scaledCopies_->forget(id);
    if (it->second.sdl != nullptr) SDL_DestroyTexture(it->second.sdl);
    textures_.erase(it);
}

void SdlRenderer::clear(Tint color) {
    if (scaledCopies_) scaledCopies_->newFrame();
    texts_->newFrame();
    SDL_SetRenderDrawColor(renderer_, channel(color.r), channel(color.g), channel(color.b), channel(color.a));
    if (!damage_) {
        SDL_RenderClear(renderer_);
        return;
    }
    // The damage only, unblended, as a clear sets pixels: the rest keeps the last frame.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    const SDL_Rect area{damage_->x, damage_->y, damage_->w, damage_->h};
    if (!damage_->empty()) SDL_RenderFillRect(renderer_, &area);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    applyClip();
}

void SdlRenderer::draw(const Quad& quad) {
    auto it = textures_.find(quad.texture);
    if (it == textures_.end()) return;
    if (scaledCopies_) {
        const Uint8 alpha = channel(quad.tint.a);
        if (auto copy = scaledCopies_->copyFor(quad, alpha, width(), height(), clip_)) {
            if (copy->surface != nullptr) drawCopy(*copy, quad, alpha);  // else nothing of it shows now
            return;
        }
    }
    SDL_Texture* texture = sdlTexture(it->second);
    if (texture == nullptr) return;
    SDL_SetTextureColorMod(texture, channel(quad.tint.r), channel(quad.tint.g), channel(quad.tint.b));
    SDL_SetTextureAlphaMod(texture, channel(quad.tint.a));
    SDL_Rect src{quad.srcX, quad.srcY, quad.srcW, quad.srcH};
    SDL_FRect dst{quad.centerX - quad.width * 0.5f, quad.centerY - quad.height * 0.5f, quad.width, quad.height};
    int flip = (quad.flipX ? SDL_FLIP_HORIZONTAL : 0) | (quad.flipY ? SDL_FLIP_VERTICAL : 0);
    SDL_RenderCopyExF(renderer_, texture, quad.srcW > 0 ? &src : nullptr, &dst, quad.angleDegrees, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
}

// The software renderer's target: the surface given, or the window's.
SDL_Surface* SdlRenderer::output() {
    if (surface_ != nullptr) return surface_;
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    return window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
}

// Blitted straight to the target, as SDL's software renderer blits a texture's surface with
// the draw's colour and alpha modulation; the calls before it are drawn first.
void SdlRenderer::drawCopy(const ScaledCopies::Placed& copy, const Quad& quad, Uint8 alpha) {
    SDL_Surface* target = output();
    if (target == nullptr) return;
    // The copy is chosen by the caller's clip; the damage only cuts what of it is drawn.
    SDL_Rect source = copy.source;
    SDL_Rect destination = copy.destination;
    if (damage_ && !cutTo(*damage_, source, destination)) return;
    SDL_RenderFlush(renderer_);
    const bool plain = copy.opaque && alpha == 255 && channel(quad.tint.r) == 255 && channel(quad.tint.g) == 255 &&
                       channel(quad.tint.b) == 255;
    if (plain && copy.surface->format->format == target->format->format && target->format->BytesPerPixel == 4) {
        copyRows(copy.surface, source, target, destination);
        return;
    }
    SDL_SetSurfaceColorMod(copy.surface, channel(quad.tint.r), channel(quad.tint.g), channel(quad.tint.b));
    SDL_SetSurfaceAlphaMod(copy.surface, alpha);
    // Opaque pixels at full alpha blend to themselves: a plain copy is the same.
    SDL_SetSurfaceBlendMode(copy.surface, copy.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // The part is already inside the renderer's clip; the target's clip is the renderer's
    // to set, and is put back.
    SDL_Rect targetClip{};
    SDL_GetClipRect(target, &targetClip);
    SDL_SetClipRect(target, nullptr);
    SDL_BlitSurface(copy.surface, &source, target, &destination);
    SDL_SetClipRect(target, &targetClip);
}

void SdlRenderer::fillRect(float x, float y, float w, float h, Tint color) {
    const Uint8 alpha = channel(color.a);
    const SDL_FRect rect{x, y, w, h};
    // A translucent fill on the software renderer is blended straight into the output, at
    // memory speed (SDL blends each pixel in turn); the calls before it are drawn first.
    if (surfaceFill_ && alpha > 0 && alpha < 255) {
        SDL_Surface* target = output();
        if (target != nullptr && SurfaceFill::draws(*target)) {
            SDL_RenderFlush(renderer_);
            const SDL_Color c{channel(color.r), channel(color.g), channel(color.b), alpha};
            if (surfaceFill_->blend(*target, rect, drawnWithin(), c)) return;
        }
    }
    SDL_SetRenderDrawColor(renderer_, channel(color.r), channel(color.g), channel(color.b), alpha);
    // An opaque colour blends to itself: filled without blending, it is the same pixels at a
    // fraction of the cost (SDL's software renderer blends each pixel of a blended fill).
    if (alpha == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRectF(renderer_, &rect);
    if (alpha == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::drawText(const std::string& text, float x, float y, float pixelHeight, Tint color,
                           TextAlign align) {
    if (text.empty() || pixelHeight < 1) return;
    int size = std::clamp(static_cast<int>(std::lround(pixelHeight)), 4, 512);
    const TextCache::Text* rendered = texts_->find(text, size, {x, y, static_cast<int>(align)});
    if (rendered == nullptr) return;  // being rendered on the worker, or it cannot be
    SDL_Texture* texture = rendered->texture;
    SDL_SetTextureColorMod(texture, channel(color.r), channel(color.g), channel(color.b));
    SDL_SetTextureAlphaMod(texture, channel(color.a));
    float w = static_cast<float>(rendered->w);
    float h = static_cast<float>(rendered->h);
    float left = align == TextAlign::Left ? x : align == TextAlign::Center ? x - w * 0.5f : x - w;
    SDL_FRect dst{left, y - h * 0.5f, w, h};
    SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
}

void SdlRenderer::setClip(std::optional<PixelRect> clip) {
    clip_ = clip;
    applyClip();
}

void SdlRenderer::setDamage(std::optional<PixelRect> area) {
    damage_ = area;
    applyClip();
}

// The caller's clip within the damage.
std::optional<PixelRect> SdlRenderer::drawnWithin() const {
    if (!damage_) return clip_;
    return clip_ ? intersection(*clip_, *damage_) : *damage_;
}

// SDL's clip: what is drawn within.
void SdlRenderer::applyClip() {
    const std::optional<PixelRect> in = drawnWithin();
    if (!in) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    // SDL takes an empty clip for none: one outside the target clips everything away.
    SDL_Rect rect = in->empty() ? SDL_Rect{-1, -1, 1, 1} : SDL_Rect{in->x, in->y, in->w, in->h};
    SDL_RenderSetClipRect(renderer_, &rect);
}

void SdlRenderer::present() {
    if (surface_ != nullptr) return;
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    if (!damage_ || !scaledCopies_ || window == nullptr) {
        SDL_RenderPresent(renderer_);
        return;
    }
    // SDL's software renderer draws on the window's surface: its damage is all to show.
    SDL_RenderFlush(renderer_);
    const SDL_Rect area{damage_->x, damage_->y, damage_->w, damage_->h};
    if (!damage_->empty()) SDL_UpdateWindowSurfaceRects(window, &area, 1);
}

bool SdlRenderer::screenshot(const std::string& path) {
    int w = width(), h = height();
    Image image;
    image.width = w;
    image.height = h;
    image.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), w * 4) != 0) {
        Log::error("platform", std::string("cannot read pixels for screenshot: ") + SDL_GetError());
        return false;
    }
    return savePng(image, path.c_str());
}

std::unique_ptr<Renderer> makeSoftwareRenderer(int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        Log::error("platform", std::string("cannot create off-screen surface: ") + SDL_GetError());
        return makeNullRenderer(width, height);
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (renderer == nullptr) {
        Log::error("platform", std::string("cannot create software renderer: ") + SDL_GetError());
        SDL_FreeSurface(surface);
        return makeNullRenderer(width, height);
    }
    return std::make_unique<SdlRenderer>(renderer, surface);
}

namespace {

class NullRenderer : public Renderer {
public:
    NullRenderer(int w, int h) : w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    TextureId createTexture(const Image&) override { return next_++; }
    void destroyTexture(TextureId) override {}
    void clear(Tint) override {}
    void draw(const Quad&) override {}
    void fillRect(float, float, float, float, Tint) override {}
    void drawText(const std::string&, float, float, float, Tint, TextAlign) override {}
    void present() override {}
    bool screenshot(const std::string&) override { return false; }

private:
    int w_, h_;
    TextureId next_ = 1;
};

}  // namespace

std::unique_ptr<Renderer> makeNullRenderer(int width, int height) { return std::make_unique<NullRenderer>(width, height); }

}  // namespace platform
