#pragma once
// Renderer over an SDL_Renderer (window or software). Owns its textures and text cache.
#include <SDL.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/video/Renderer.h"
#include "platform/video/ScaledCopies.h"
#include "platform/video/SurfaceFill.h"
#include "platform/video/TextCache.h"

namespace platform {

class SdlRenderer : public Renderer {
public:
    // Takes ownership of `renderer`; `surface` (software target) may be null. `making` says
    // how texts (TextCache.h) and, on SDL's software renderer, scaled copies of pictures
    // (ScaledCopies.h) are made: at once for pictures, on a worker in a window.
    SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface, Making making = Making::AtOnce);
    ~SdlRenderer() override;

    int width() const override;
    int height() const override;
    TextureId createTexture(const Image& image) override;
    TextureId createSharedTexture(std::shared_ptr<const Image> image) override;
    void destroyTexture(TextureId id) override;
    void clear(Tint color) override;
    void draw(const Quad& quad) override;
    void fillRect(float x, float y, float w, float h, Tint color) override;
    void drawText(const std::string& text, float x, float y, float pixelHeight, Tint color,
                  TextAlign align) override;
    void setClip(std::optional<PixelRect> clip) override;
    // In a window on SDL's software renderer, present() then updates only the damage of
    // the window's surface.
    void setDamage(std::optional<PixelRect> area) override;
    void present() override;
    bool screenshot(const std::string& path) override;

    // Whether the last frame drawn left out something made on a worker: a picture whose
    // scaled copy or a text that is being made. The next one must be drawn whatever it
    // repeats.
    bool leftOut() const { return texts_->leftOut() || waitingForCopies(); }
    // Whether the last frame drawn left out a picture whose scaled copy is being made.
    bool waitingForCopies() const { return scaledCopies_ && scaledCopies_->leftOut(); }
    // Tests: waits for the scaled copies and the texts being made, and counts the copies
    // asked for.
    void waitForCopies() {
        if (scaledCopies_) scaledCopies_->waitForWorker();
    }
    void waitForTexts() { texts_->waitForWorker(); }
    std::uint64_t scaledCopiesMade() const { return scaledCopies_ ? scaledCopies_->made() : 0; }
    // Tests: the translucent fills blended straight into the output (SurfaceFill).
    std::uint64_t surfaceFills() const { return surfaceFill_ ? surfaceFill_->fillsDrawn() : 0; }

private:
    // A texture: SDL's, or (software renderer, shared pixels) the pixels it is made of when
    // a draw first needs it; a picture only ever drawn from its scaled copies never is.
    struct Texture {
        SDL_Texture* sdl = nullptr;
        std::shared_ptr<const Image> pending;
    };
    SDL_Texture* upload(const Image& image);
    SDL_Texture* sdlTexture(Texture& texture);
    void drawCopy(const ScaledCopies::Placed& copy, const Quad& quad, Uint8 alpha);
    SDL_Surface* output();
    std::optional<PixelRect> drawnWithin() const;
    void applyClip();

    SDL_Renderer* renderer_;
    SDL_Surface* surface_;
    // SDL's software renderer only: copies of pictures drawn past the output's edge.
    std::unique_ptr<ScaledCopies> scaledCopies_;
    // SDL's software renderer only: translucent fills blended into the output.
    std::unique_ptr<SurfaceFill> surfaceFill_;
    std::optional<PixelRect> clip_;    // the caller's
    std::optional<PixelRect> damage_;  // drawn within as well as within clip_
    std::unordered_map<TextureId, Texture> textures_;
    TextureId nextTexture_ = 1;
    std::unique_ptr<TextCache> texts_;
};

}  // namespace platform
