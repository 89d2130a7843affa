#pragma once
// Renderer over an SDL_Renderer (window or software). Owns its textures and text cache.
#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/video/Renderer.h"
#include "platform/video/ScaledCopies.h"
#include "platform/video/SurfaceFill.h"

namespace platform {

class SdlRenderer : public Renderer {
public:
    // Takes ownership of `renderer`; `surface` (software target) may be null. On SDL's
    // software renderer `making` says how scaled copies are made (ScaledCopies.h): at once
    // for pictures, on a worker in a window.
    SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface,
                ScaledCopies::Making making = ScaledCopies::Making::AtOnce);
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
    void present() override;
    bool screenshot(const std::string& path) override;

    // At most `count` texts not drawn before are rendered in one frame (from one clear() to
    // the next; 0: no limit); the others are left out of that frame and rendered in the next,
    // whatever that frame's count. A panel coming up with many new texts then spreads their
    // rendering (0.5-1 ms each, a font's first use more) over two frames instead of stalling
    // one. (Texts whose strings change every frame, more of them than the allowance, would
    // wait longer: no screen has those.) For windows: pictures and headless runs keep every
    // text in the frame that draws it.
    void limitNewTextsPerFrame(int count) { newTextsPerFrame_ = count; }
    // Whether the last frame drawn left out something: a picture whose scaled copy is being
    // made, or a text past the frame's allowance. The next one must be drawn whatever it
    // repeats.
    bool leftOut() const { return textsLeftOut_ || waitingForCopies(); }
    // Whether the last frame drawn left out a picture whose scaled copy is being made.
    bool waitingForCopies() const { return scaledCopies_ && scaledCopies_->leftOut(); }
    // Tests: waits for the scaled copies being made, and counts the copies asked for.
    void waitForCopies() {
        if (scaledCopies_) scaledCopies_->waitForWorker();
    }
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
    struct CachedText {
        SDL_Texture* texture;
        int w, h;
        std::uint64_t lastUsed;
    };
    SDL_Texture* upload(const Image& image);
    SDL_Texture* sdlTexture(Texture& texture);
    void drawCopy(const ScaledCopies::Placed& copy, const Quad& quad, Uint8 alpha);
    SDL_Surface* output();
    TTF_Font* font(int pixelHeight);
    void trimTextCache();

    SDL_Renderer* renderer_;
    SDL_Surface* surface_;
    // SDL's software renderer only: copies of pictures drawn past the output's edge.
    std::unique_ptr<ScaledCopies> scaledCopies_;
    // SDL's software renderer only: translucent fills blended into the output.
    std::unique_ptr<SurfaceFill> surfaceFill_;
    std::optional<PixelRect> clip_;
    std::unordered_map<TextureId, Texture> textures_;
    TextureId nextTexture_ = 1;
    std::map<int, TTF_Font*> fonts_;
    std::map<std::pair<std::string, int>, CachedText> texts_;
    std::uint64_t useCounter_ = 0;
    using TextKey = std::pair<std::string, int>;
    int newTextsPerFrame_ = 0;
    int newTextsThisFrame_ = 0;
    bool textsLeftOut_ = false;
    std::vector<TextKey> textsWaiting_;   // left out of the frame before: rendered in this one
    std::vector<TextKey> textsLeftOutNow_;
};

}  // namespace platform
