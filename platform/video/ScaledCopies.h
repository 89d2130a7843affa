#pragma once
// Scaled copies of pictures that a software renderer draws reaching past the edge of its
// target. SDL's software renderer scales such a picture into a temporary surface of its whole
// destination size on every draw (a slide sheet drawn at three times the screen is tens of
// megabytes to allocate, clear and fill each frame) and then copies the part that shows.
// This keeps the rows that show, made the same way and at full width, for as long as the
// picture is drawn at that size with those rows showing (a sheet sliding sideways, and its
// copy beside it, keep theirs), so that each frame is one unscaled copy with the same pixels
// as before.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <tuple>

#include "platform/video/Renderer.h"

namespace platform {

class ScaledCopies {
public:
    // `targetFormat`: the pixel format of the renderer's output; opaque copies are kept in
    // it, so that drawing one is a plain copy of memory.
    ScaledCopies(SDL_Renderer* renderer, Uint32 targetFormat) : renderer_(renderer), targetFormat_(targetFormat) {}
    ~ScaledCopies();
    ScaledCopies(const ScaledCopies&) = delete;
    ScaledCopies& operator=(const ScaledCopies&) = delete;

    // What to copy unscaled in place of a quad: the part `source` of `texture` (null: no
    // part of the quad shows) to `destination`.
    struct Placed {
        SDL_Texture* texture = nullptr;
        SDL_Rect source{};
        SDL_Rect destination{};
        bool opaque = false;  // every pixel kept is opaque and drawn at full alpha: no blending
    };
    // The copy for `quad` of texture `id` when the quad is scaled, upright and unflipped, its
    // pixels are at hand and its destination leaves the renderer's output (`width` × `height`
    // from 0,0); nothing when it is not such a quad, for the caller to draw as usual. Only
    // the part inside `clip` (the renderer's clip, nothing: none) is kept. `alpha` is the
    // quad's tint alpha as the renderer applies it.
    std::optional<Placed> copyFor(TextureId id, const Quad& quad, Uint8 alpha, int width, int height,
                                  const std::optional<PixelRect>& clip);
    // Drops the copies of a texture that is being destroyed.
    void forget(TextureId id);
    // Starts a frame: drops the copies that were not drawn in the frame before.
    void newFrame();

private:
    // The texture, its source rectangle, the destination size, the first row kept and how
    // many (rows of the destination), and whether it is drawn at full alpha.
    using Key = std::tuple<TextureId, int, int, int, int, int, int, int, int, bool>;
    struct Copy {
        SDL_Texture* texture = nullptr;
        bool opaque = false;
        std::uint64_t lastDrawn = 0;
    };
    // Nothing when SDL cannot make the copy.
    std::optional<Copy> make(const Image& pixels, const SDL_Rect& src, int width, int height, int firstRow, int rows,
                             bool fullAlpha);

    SDL_Texture* texture(Uint32 format, const std::uint8_t* rgba, int pitch, int width, int rows);

    SDL_Renderer* renderer_;
    Uint32 targetFormat_;
    std::map<Key, Copy> copies_;
    std::uint64_t frame_ = 1;
};

}  // namespace platform
