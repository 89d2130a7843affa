#pragma once
// Renderer over an SDL_Renderer (window or software). Owns its textures and text cache.
#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/video/Renderer.h"
#include "platform/video/ScaledCopies.h"

namespace platform {

class SdlRenderer : public Renderer {
public:
    // Takes ownership of `renderer`; `surface` (software target) may be null.
    SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface);
    ~SdlRenderer() override;

    int width() const override;
    int height() const override;
    TextureId createTexture(const Image& image) override;
    void destroyTexture(TextureId id) override;
    void clear(Tint color) override;
    void draw(const Quad& quad) override;
    void fillRect(float x, float y, float w, float h, Tint color) override;
    void drawText(const std::string& text, float x, float y, float pixelHeight, Tint color,
                  TextAlign align) override;
    void setClip(std::optional<PixelRect> clip) override;
    void present() override;
    bool screenshot(const std::string& path) override;

private:
    struct CachedText {
        SDL_Texture* texture;
        int w, h;
        std::uint64_t lastUsed;
    };
    TTF_Font* font(int pixelHeight);
    void trimTextCache();

    SDL_Renderer* renderer_;
    SDL_Surface* surface_;
    // SDL's software renderer only: copies of pictures drawn past the output's edge.
    std::unique_ptr<ScaledCopies> scaledCopies_;
    std::optional<PixelRect> clip_;
    std::unordered_map<TextureId, SDL_Texture*> textures_;
    TextureId nextTexture_ = 1;
    std::map<int, TTF_Font*> fonts_;
    std::map<std::pair<std::string, int>, CachedText> texts_;
    std::uint64_t useCounter_ = 0;
};

}  // namespace platform
