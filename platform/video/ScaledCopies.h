#pragma once
// Scaled copies of pictures that a software renderer draws reaching past the edge of its
// target. SDL's software renderer scales such a picture into a temporary surface of its whole
// destination size on every draw (a slide sheet drawn at three times the screen is tens of
// megabytes to allocate, clear and fill each frame) and then copies the part that shows.
// This keeps that scaled picture, made the same way, for as long as the picture is drawn at
// that size, so that each frame is one unscaled copy with the same pixels as before: a small
// one whole (a banner's sheet of frames whose rows showing change costs no new scale), a big
// one only for the rows that show, at full width (a sheet sliding sideways, and its copy
// beside it, keep theirs).
//
// In a window the copies are made on a worker thread and taken by the first frame that finds
// them done; meanwhile a kept copy of the same picture that covers the rows is drawn, or
// nothing (a picture's first frames). A quad whose rows reach the output but whose columns
// do not yet (the sheet's copy waiting beside the screen) has its copy made ahead. Off-screen
// targets (screenshots, headless runs) make each copy at once, so every picture is drawn
// from its first frame.
#include <SDL.h>

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/video/Making.h"
#include "platform/video/Renderer.h"

namespace platform {

class ScaledCopies {
public:
    using Making = platform::Making;

    // `targetFormat`: the pixel format of the renderer's output; opaque copies are kept in
    // it, so that drawing one is a plain copy of memory.
    ScaledCopies(Uint32 targetFormat, Making making) : targetFormat_(targetFormat), making_(making) {}
    ~ScaledCopies();  // waits for the copies being made
    ScaledCopies(const ScaledCopies&) = delete;
    ScaledCopies& operator=(const ScaledCopies&) = delete;

    // What to copy unscaled in place of a quad: the part `source` of `surface` (null: nothing
    // to draw now) to `destination`.
    struct Placed {
        SDL_Surface* surface = nullptr;
        SDL_Rect source{};
        SDL_Rect destination{};
        bool opaque = false;  // every pixel kept is opaque and drawn at full alpha: no blending
    };
    // The copy for `quad` when the quad is scaled, upright and unflipped, its pixels are at
    // hand and its destination leaves the renderer's output (`width` × `height` from 0,0);
    // nothing when it is not such a quad (or its copy cannot be made), for the caller to
    // draw as usual. Only the part inside `clip` (the renderer's clip, nothing: none) is
    // drawn. `alpha` is the quad's tint alpha as the renderer applies it.
    std::optional<Placed> copyFor(const Quad& quad, Uint8 alpha, int width, int height,
                                  const std::optional<PixelRect>& clip);
    // Drops the copies of a texture that is being destroyed.
    void forget(TextureId id);
    // Starts a frame: drops the copies of big destinations that were not drawn in the frame
    // before, and the whole copies not drawn for kIdleFrames or past kIdleBytes of them.
    void newFrame();

    // Whether the frame drawn since the last newFrame() left out a part of a picture whose
    // copy is still being made: the next frame must be drawn even if it repeats this one.
    bool leftOut() const { return leftOut_; }
    // Waits until every copy being made is done (tests); the next draw takes them.
    void waitForWorker();
    // How many copies have been asked for since the start.
    std::uint64_t made() const { return made_; }

    // Destinations of at most this many pixels are kept whole (8 MiB); bigger ones only for
    // the rows that show.
    static constexpr std::int64_t kWholeCopyPixels = std::int64_t{1} << 21;
    // A whole copy outlives frames without it (a banner's sheet hidden between its showings
    // comes back without a new scale, or a frame left out) for this many drawn frames, while
    // such idle copies hold at most kIdleBytes (the least recently drawn go first).
    static constexpr std::uint64_t kIdleFrames = 600;
    static constexpr std::int64_t kIdleBytes = std::int64_t{32} << 20;
    // Copies the worker makes at a time at most (each is one thread and up to a whole
    // destination's pixels: 38 MB for a sheet drawn 3110 × 3110).
    static constexpr std::size_t kMakingAtMost = 3;

    struct SurfaceFree {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;
    // A copy as the worker leaves it: null surface and an error when it could not be made.
    struct Made {
        SurfacePtr surface;
        bool opaque = false;
        std::string error;
    };

private:
    // The texture, its source rectangle, the destination size, the first row kept and how
    // many (rows of the destination), and whether it is drawn at full alpha.
    using Key = std::tuple<TextureId, int, int, int, int, int, int, int, int, bool>;
    struct Copy {
        std::future<Made> making;  // valid until taken
        SurfacePtr surface;        // null while being made, or when it could not be made
        bool opaque = false;
        bool failed = false;
        std::uint64_t lastDrawn = 0;
    };

    Copy* copyOf(const Key& key, const Quad& quad, const SDL_Rect& src);
    std::size_t beingMade() const;
    void take(Copy& copy);
    // A done copy of the same picture at the same size that holds destination rows
    // [firstRow, endRow) and may be drawn at `fullAlpha`; null when there is none.
    std::pair<const Key, Copy>* cover(const Key& key, int firstRow, int endRow);
    void retire(Copy& copy);
    // Whether a copy not drawn in the frame before is dropped; `idleBytes` counts the idle
    // whole copies kept so far, most recently drawn first.
    bool dropped(const Key& key, const Copy& copy, std::int64_t& idleBytes) const;

    Uint32 targetFormat_;
    Making making_;
    std::map<Key, Copy> copies_;
    std::vector<std::map<Key, Copy>::iterator> byLastDrawn_;  // newFrame's, kept for its storage
    std::vector<std::future<Made>> retired_;  // copies no longer wanted, still being made
    std::uint64_t frame_ = 1;
    std::uint64_t made_ = 0;
    bool leftOut_ = false;
};

}  // namespace platform
