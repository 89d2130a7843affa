#include "platform/video/ScaledCopies.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <system_error>

#include "platform/Log.h"

namespace platform {
namespace {

SDL_Rect sourceOf(const Quad& quad, const Image& pixels) {
    const SDL_Rect whole{0, 0, pixels.width, pixels.height};
    if (quad.srcW <= 0) return whole;
    const SDL_Rect asked{quad.srcX, quad.srcY, quad.srcW, quad.srcH};
    SDL_Rect src{};
    SDL_IntersectRect(&asked, &whole, &src);
    return src;
}

// The destination in whole pixels, as SDL's software renderer takes a float rectangle.
SDL_Rect destinationOf(const Quad& quad) {
    const float x = quad.centerX - quad.width * 0.5f;
    const float y = quad.centerY - quad.height * 0.5f;
    return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(quad.width), static_cast<int>(quad.height)};
}

bool within(const SDL_Rect& r, int width, int height) {
    return r.x >= 0 && r.y >= 0 && r.x + r.w <= width && r.y + r.h <= height;
}

// Whether every pixel of `rows` rows of `width` RGBA pixels, `pitch` bytes apart, is opaque.
bool opaqueRows(const std::uint8_t* first, int pitch, int width, int rows) {
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* row = first + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            if (row[x * 4 + 3] != 255) return false;
        }
    }
    return true;
}

bool ready(const std::future<ScaledCopies::Made>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// What one copy is made of. The pixels are shared, so that they outlive the picture's
// texture while the worker reads them.
struct Job {
    std::shared_ptr<const Image> pixels;
    SDL_Rect src{};
    int width = 0, height = 0;  // the whole destination
    int firstRow = 0, rows = 0;
    bool fullAlpha = false;
    Uint32 targetFormat = 0;
};

// Scaled as SDL's software renderer scales for a destination past its output: the whole
// source to the whole destination size, nearest texel, without blending or tints (those
// apply when the copy is drawn). Then the rows kept, opaque ones drawn at full alpha
// converted to the output's format once (as each draw would convert them), blended ones in
// their own. Touches no renderer: safe on any thread.
ScaledCopies::Made makeCopy(const Job& job) {
    using SurfacePtr = ScaledCopies::SurfacePtr;
    const Image& pixels = *job.pixels;
    SurfacePtr source(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels.rgba.data()), pixels.width,
                                                         pixels.height, 32, pixels.width * 4, SDL_PIXELFORMAT_RGBA32));
    SurfacePtr scaled(SDL_CreateRGBSurfaceWithFormat(0, job.width, job.height, 32, SDL_PIXELFORMAT_RGBA32));
    ScaledCopies::Made made;
    if (source == nullptr || scaled == nullptr) {
        made.error = SDL_GetError();
        return made;
    }
    SDL_SetSurfaceBlendMode(source.get(), SDL_BLENDMODE_NONE);
    SDL_Rect from = job.src;
    SDL_Rect to{0, 0, job.width, job.height};
    SDL_BlitScaled(source.get(), &from, scaled.get(), &to);
    const auto* first = static_cast<const std::uint8_t*>(scaled->pixels) + job.firstRow * scaled->pitch;
    made.opaque = job.fullAlpha && opaqueRows(first, scaled->pitch, job.width, job.rows);
    const Uint32 format = made.opaque ? job.targetFormat : static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32);
    if (format == SDL_PIXELFORMAT_RGBA32 && job.firstRow == 0 && job.rows == job.height) {
        made.surface = std::move(scaled);  // kept whole, as it is
        return made;
    }
    SurfacePtr kept(SDL_CreateRGBSurfaceWithFormat(0, job.width, job.rows, 32, format));
    if (kept == nullptr || SDL_ConvertPixels(job.width, job.rows, SDL_PIXELFORMAT_RGBA32, first, scaled->pitch, format,
                                             kept->pixels, kept->pitch) != 0) {
        made.error = SDL_GetError();
        return made;
    }
    made.surface = std::move(kept);
    return made;
}

}  // namespace

ScaledCopies::~ScaledCopies() = default;  // each future of a copy being made waits for it

std::optional<ScaledCopies::Placed> ScaledCopies::copyFor(const Quad& quad, Uint8 alpha, int width, int height,
                                                          const std::optional<PixelRect>& clip) {
    if (quad.pixels == nullptr || quad.angleDegrees != 0 || quad.flipX || quad.flipY) return std::nullopt;
    const SDL_Rect src = sourceOf(quad, *quad.pixels);
    const SDL_Rect dst = destinationOf(quad);
    if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) return std::nullopt;
    // Unscaled, or scaled wholly inside the output: SDL blits it directly, without a
    // temporary surface.
    if ((src.w == dst.w && src.h == dst.h) || within(dst, width, height)) return std::nullopt;

    SDL_Rect visible{0, 0, width, height};
    if (clip) {
        const SDL_Rect c{clip->x, clip->y, clip->w, clip->h};
        if (!SDL_IntersectRect(&visible, &c, &visible)) return Placed{};
    }
    // Rows and columns of the destination that show; rows that show while no column does
    // yet still have their copy made, ahead of the quad sliding into view.
    const int top = std::max(dst.y, visible.y), bottom = std::min(dst.y + dst.h, visible.y + visible.h);
    const int left = std::max(dst.x, visible.x), right = std::min(dst.x + dst.w, visible.x + visible.w);
    if (top >= bottom) return Placed{};
    const bool whole = std::int64_t{dst.w} * dst.h <= kWholeCopyPixels;
    const int firstRow = whole ? 0 : top - dst.y;
    const int rows = whole ? dst.h : bottom - top;

    const bool fullAlpha = alpha == 255;
    const Key key{quad.texture, src.x, src.y, src.w, src.h, dst.w, dst.h, firstRow, rows, fullAlpha};
    Copy* copy = copyOf(key, quad, src);
    if (copy != nullptr) copy->lastDrawn = frame_;
    if (copy != nullptr && copy->failed) return std::nullopt;  // drawn as SDL draws it
    if (left >= right) return Placed{};

    const SDL_Rect part{left, top, right - left, bottom - top};
    SDL_Surface* surface = copy != nullptr ? copy->surface.get() : nullptr;
    bool opaque = copy != nullptr && copy->opaque;
    int keptFirstRow = firstRow;
    if (surface == nullptr) {
        auto* other = cover(key, top - dst.y, bottom - dst.y);
        // Too many copies being made (a picture changing size every frame): drawn as SDL
        // draws it, slowly but right, until one is done.
        if (other == nullptr && copy == nullptr) return std::nullopt;
        if (other == nullptr) {
            leftOut_ = true;
            return Placed{};
        }
        other->second.lastDrawn = frame_;
        surface = other->second.surface.get();
        opaque = other->second.opaque;
        keptFirstRow = std::get<7>(other->first);
    }
    return Placed{surface, SDL_Rect{left - dst.x, top - dst.y - keptFirstRow, part.w, part.h}, part, opaque};
}

// The copy for `key`: kept, or started now (made at once off-screen, on a worker in a
// window), and taken when it is done. Null when the worker has too many copies to make.
ScaledCopies::Copy* ScaledCopies::copyOf(const Key& key, const Quad& quad, const SDL_Rect& src) {
    auto it = copies_.find(key);
    if (it == copies_.end()) {
        if (making_ == Making::OnWorker && beingMade() >= kMakingAtMost) return nullptr;
        const auto [id, sx, sy, sw, sh, width, height, firstRow, rows, fullAlpha] = key;
        Job job{quad.pixels, src, width, height, firstRow, rows, fullAlpha, targetFormat_};
        Copy copy;
        bool onWorker = making_ == Making::OnWorker;
        if (onWorker) {
            try {
                copy.making = std::async(std::launch::async, [job] { return makeCopy(job); });
            } catch (const std::system_error& e) {  // no thread to be had: made here
                Log::warning("platform", std::string("scaled copy made on the frame: ") + e.what());
                onWorker = false;
            }
        }
        if (!onWorker) {
            std::promise<Made> done;
            done.set_value(makeCopy(job));
            copy.making = done.get_future();
        }
        ++made_;
        it = copies_.emplace(key, std::move(copy)).first;
        // One started on the worker is taken by a later frame, never by the one that
        // started it: what a frame draws does not hang on the worker's speed.
        if (onWorker) return &it->second;
    }
    take(it->second);
    return &it->second;
}

std::size_t ScaledCopies::beingMade() const {
    std::size_t n = 0;
    for (const auto& [key, copy] : copies_) n += copy.making.valid() && !ready(copy.making) ? 1 : 0;
    for (const auto& f : retired_) n += ready(f) ? 0 : 1;
    return n;
}

void ScaledCopies::take(Copy& copy) {
    if (!copy.making.valid() || !ready(copy.making)) return;
    Made made = copy.making.get();
    copy.surface = std::move(made.surface);
    copy.opaque = made.opaque;
    copy.failed = copy.surface == nullptr;
    if (copy.failed) Log::error("platform", "cannot make a scaled copy: " + made.error);
}

std::pair<const ScaledCopies::Key, ScaledCopies::Copy>* ScaledCopies::cover(const Key& key, int firstRow, int endRow) {
    const auto [id, sx, sy, sw, sh, width, height, keyFirstRow, keyRows, fullAlpha] = key;
    // Kept in the output's format, an opaque copy is right only at full alpha; one in its
    // own format is what SDL draws from at any alpha.
    for (auto it = copies_.lower_bound(Key{id, sx, sy, sw, sh, width, height, INT_MIN, INT_MIN, false});
         it != copies_.end(); ++it) {
        const auto [otherId, ox, oy, ow, oh, otherWidth, otherHeight, otherFirst, otherRows, otherAlpha] = it->first;
        if (std::tie(otherId, ox, oy, ow, oh, otherWidth, otherHeight) != std::tie(id, sx, sy, sw, sh, width, height)) {
            break;
        }
        const Copy& other = it->second;
        if (other.surface != nullptr && otherFirst <= firstRow && otherFirst + otherRows >= endRow &&
            (!other.opaque || fullAlpha)) {
            return &*it;
        }
    }
    return nullptr;
}

void ScaledCopies::retire(Copy& copy) {
    if (copy.making.valid()) retired_.push_back(std::move(copy.making));
}

void ScaledCopies::forget(TextureId id) {
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (std::get<0>(it->first) == id) {
            retire(it->second);
            it = copies_.erase(it);
        } else {
            ++it;
        }
    }
}

bool ScaledCopies::dropped(const Key& key, const Copy& copy, std::int64_t& idleBytes) const {
    if (copy.lastDrawn >= frame_) return false;
    const auto [id, sx, sy, sw, sh, width, height, firstRow, rows, fullAlpha] = key;
    const bool whole = std::int64_t{width} * height <= kWholeCopyPixels;
    if (!whole || frame_ - copy.lastDrawn > kIdleFrames) return true;
    idleBytes += std::int64_t{width} * height * 4;
    return idleBytes > kIdleBytes;
}

void ScaledCopies::newFrame() {
    byLastDrawn_.clear();
    for (auto it = copies_.begin(); it != copies_.end(); ++it) byLastDrawn_.push_back(it);
    std::sort(byLastDrawn_.begin(), byLastDrawn_.end(),
              [](const auto& a, const auto& b) { return a->second.lastDrawn > b->second.lastDrawn; });
    std::int64_t idleBytes = 0;
    for (auto it : byLastDrawn_) {
        if (dropped(it->first, it->second, idleBytes)) {
            retire(it->second);
            copies_.erase(it);
        }
    }
    // A retired copy is freed once its worker is done, never waited for here.
    std::erase_if(retired_, [](const std::future<Made>& f) { return ready(f); });
    leftOut_ = false;
    ++frame_;
}

void ScaledCopies::waitForWorker() {
    for (auto& [key, copy] : copies_) {
        if (copy.making.valid()) copy.making.wait();
    }
    for (auto& f : retired_) f.wait();
}

}  // namespace platform
