#include "platform/video/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Log.h"

namespace platform {
namespace {

// Debian's fonts-dejavu-core.
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr std::size_t kTextCacheSize = 256;

Uint8 channel(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The pixel format a software renderer draws in: its surface's, or its window's.
Uint32 outputFormat(SDL_Renderer* renderer, SDL_Surface* surface) {
    if (surface != nullptr) return surface->format->format;
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    return window != nullptr ? SDL_GetWindowPixelFormat(window) : static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32);
}

void initTtf() {
    static bool done = false;
    if (!done) {
        done = true;
        if (TTF_Init() != 0) Log::error("platform", std::string("text rendering unavailable: ") + TTF_GetError());
    }
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface, ScaledCopies::Making making)
    : renderer_(renderer), surface_(surface) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        scaledCopies_ = std::make_unique<ScaledCopies>(outputFormat(renderer_, surface_), making);
        surfaceFill_ = std::make_unique<SurfaceFill>();
    }
    initTtf();
}

SdlRenderer::~SdlRenderer() {
    scaledCopies_.reset();  // waits for the copies being made
    for (auto& [key, text] : texts_) SDL_DestroyTexture(text.texture);
    for (auto& [id, texture] : textures_) {
        if (texture.sdl != nullptr) SDL_DestroyTexture(texture.sdl);
    }
    for (auto& [size, f] : fonts_) TTF_CloseFont(f);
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
    newTextsThisFrame_ = 0;
    textsLeftOut_ = false;
    textsWaiting_.swap(textsLeftOutNow_);
    textsLeftOutNow_.clear();
    SDL_SetRenderDrawColor(renderer_, channel(color.r), channel(color.g), channel(color.b), channel(color.a));
    SDL_RenderClear(renderer_);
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
    SDL_RenderFlush(renderer_);
    SDL_SetSurfaceColorMod(copy.surface, channel(quad.tint.r), channel(quad.tint.g), channel(quad.tint.b));
    SDL_SetSurfaceAlphaMod(copy.surface, alpha);
    // Opaque pixels at full alpha blend to themselves: a plain copy is the same.
    SDL_SetSurfaceBlendMode(copy.surface, copy.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // The part is already inside the renderer's clip; the target's clip is the renderer's
    // to set, and is put back.
    SDL_Rect targetClip{};
    SDL_GetClipRect(target, &targetClip);
    SDL_SetClipRect(target, nullptr);
    SDL_Rect source = copy.source;
    SDL_Rect destination = copy.destination;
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
            if (surfaceFill_->blend(*target, rect, clip_, c)) return;
        }
    }
    SDL_SetRenderDrawColor(renderer_, channel(color.r), channel(color.g), channel(color.b), alpha);
    // An opaque colour blends to itself: filled without blending, it is the same pixels at a
    // fraction of the cost (SDL's software renderer blends each pixel of a blended fill).
    if (alpha == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRectF(renderer_, &rect);
    if (alpha == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

TTF_Font* SdlRenderer::font(int pixelHeight) {
    auto it = fonts_.find(pixelHeight);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(kFontPath, pixelHeight);
    if (f == nullptr) Log::error("platform", std::string("cannot open font ") + kFontPath + ": " + TTF_GetError());
    fonts_[pixelHeight] = f;
    return f;
}

void SdlRenderer::trimTextCache() {
    while (texts_.size() > kTextCacheSize) {
        auto oldest = std::min_element(texts_.begin(), texts_.end(),
                                       [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; });
        SDL_DestroyTexture(oldest->second.texture);
        texts_.erase(oldest);
    }
}

void SdlRenderer::drawText(const std::string& text, float x, float y, float pixelHeight, Tint color,
                           TextAlign align) {
    if (text.empty() || pixelHeight < 1) return;
    int size = std::clamp(static_cast<int>(std::lround(pixelHeight)), 4, 512);
    auto key = std::make_pair(text, size);
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        if (newTextsPerFrame_ > 0 && newTextsThisFrame_ >= newTextsPerFrame_ &&
            std::find(textsWaiting_.begin(), textsWaiting_.end(), key) == textsWaiting_.end()) {
            textsLeftOut_ = true;
            textsLeftOutNow_.push_back(key);
            return;
        }
        ++newTextsThisFrame_;
        TTF_Font* f = font(size);
        if (f == nullptr) return;
        // Rendered white; the colour is applied as a modulation so one texture serves all tints.
        SDL_Surface* surface = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
        if (surface == nullptr) return;
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
        // Marked used before the cache is trimmed, so that the trim evicts an older text and
        // never the one being drawn (a new entry marked 0 was the oldest of all).
        CachedText cached{texture, surface->w, surface->h, ++useCounter_};
        SDL_FreeSurface(surface);
        if (texture == nullptr) return;
        texts_.emplace(key, cached);
        trimTextCache();
        it = texts_.find(key);
    } else {
        it->second.lastUsed = ++useCounter_;
    }
    SDL_Texture* texture = it->second.texture;
    SDL_SetTextureColorMod(texture, channel(color.r), channel(color.g), channel(color.b));
    SDL_SetTextureAlphaMod(texture, channel(color.a));
    float w = static_cast<float>(it->second.w);
    float h = static_cast<float>(it->second.h);
    float left = align == TextAlign::Left ? x : align == TextAlign::Center ? x - w * 0.5f : x - w;
    SDL_FRect dst{left, y - h * 0.5f, w, h};
    SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
}

void SdlRenderer::setClip(std::optional<PixelRect> clip) {
    clip_ = clip;
    if (!clip) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    SDL_Rect rect{clip->x, clip->y, clip->w, clip->h};
    SDL_RenderSetClipRect(renderer_, &rect);
}

void SdlRenderer::present() {
    if (surface_ == nullptr) SDL_RenderPresent(renderer_);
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
