#include "platform/video/RedrawOnChange.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace platform {
namespace {

bool sameTint(const Tint& a, const Tint& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

bool sameQuad(const Quad& a, const Quad& b) {
    return a.texture == b.texture && a.centerX == b.centerX && a.centerY == b.centerY && a.width == b.width &&
           a.height == b.height && a.angleDegrees == b.angleDegrees && a.flipX == b.flipX && a.flipY == b.flipY &&
           sameTint(a.tint, b.tint) && a.srcX == b.srcX && a.srcY == b.srcY && a.srcW == b.srcW && a.srcH == b.srcH &&
           a.pixels == b.pixels;
}

// Boxes are this many pixels larger all round than the float places they come from: SDL
// turns a place into pixels by truncating, and puts a turned picture around its centre.
constexpr int kMargin = 2;
// Places this far out are as good as infinitely far (and stay clear of int overflow).
constexpr float kFar = 1 << 24;

float lowEdge(float v) { return v > -kFar ? std::min(v, kFar) : -kFar; }  // NaN: -kFar
float highEdge(float v) { return v < kFar ? std::max(v, -kFar) : kFar; }  // NaN: kFar

// The pixels from (left, top) to (right, bottom), and `margin` more all round.
PixelRect box(float left, float top, float right, float bottom, int margin = kMargin) {
    const int x0 = static_cast<int>(std::floor(lowEdge(left))) - margin;
    const int y0 = static_cast<int>(std::floor(lowEdge(top))) - margin;
    const int x1 = static_cast<int>(std::ceil(highEdge(right))) + margin;
    const int y1 = static_cast<int>(std::ceil(highEdge(bottom))) + margin;
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

// The smallest rectangle that holds both.
PixelRect unite(const PixelRect& a, const PixelRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.w, b.x + b.w), bottom = std::max(a.y + a.h, b.y + b.h);
    return {left, top, right - left, bottom - top};
}

bool contains(const PixelRect& outer, const PixelRect& inner) { return intersection(outer, inner) == inner; }

std::int64_t areaOf(const PixelRect& r) { return r.empty() ? 0 : std::int64_t{r.w} * r.h; }

// A turned picture reaches as far as its corners do.
PixelRect quadBox(const Quad& q) {
    const double turn = q.angleDegrees * std::numbers::pi / 180.0;
    const double c = std::abs(std::cos(turn)), s = std::abs(std::sin(turn));
    const double halfW = std::abs(q.width) * 0.5, halfH = std::abs(q.height) * 0.5;
    const auto reachX = static_cast<float>(halfW * c + halfH * s), reachY = static_cast<float>(halfW * s + halfH * c);
    return box(q.centerX - reachX, q.centerY - reachY, q.centerX + reachX, q.centerY + reachY,
               q.angleDegrees == 0 ? kMargin : 2 * kMargin);
}

// Whether the fill paints every pixel of `area`, both as SDL turns its place into pixels
// (each of x, y, w and h truncated, at least one pixel wide) and as any rounding would.
bool fillCovers(float x, float y, float w, float h, const PixelRect& area) {
    const float right = x + w, bottom = y + h;
    if (!(x <= area.x && y <= area.y && right >= area.x + area.w && bottom >= area.y + area.h)) return false;
    const auto truncated = [](float v) { return static_cast<std::int64_t>(std::clamp(v, -kFar, kFar)); };
    const std::int64_t px = truncated(x), py = truncated(y);
    return px <= area.x && py <= area.y && px + std::max<std::int64_t>(truncated(w), 1) >= area.x + area.w &&
           py + std::max<std::int64_t>(truncated(h), 1) >= area.y + area.h;
}

// Whether SDL may draw the picture scaled into place through the clip: its texels then
// fall differently when the clip cuts it, so a damage must hold it whole. An upright
// picture inside the target, unless it is known to be drawn at its own size (turned and
// flipped pictures, and ones reaching past the target, are scaled whole first and then
// copied through the clip).
bool scaledThroughClip(const Quad& q, int width, int height) {
    if (q.angleDegrees != 0 || q.flipX || q.flipY) return false;
    const float left = q.centerX - q.width * 0.5f, top = q.centerY - q.height * 0.5f;
    if (left <= -1 || top <= -1 || left + q.width >= width + 2 || top + q.height >= height + 2) return false;
    const int srcW = q.srcW > 0 ? q.srcW : q.pixels != nullptr ? q.pixels->width : -1;
    const int srcH = q.srcW > 0 ? q.srcH : q.pixels != nullptr ? q.pixels->height : -1;
    return static_cast<int>(q.width) != srcW || static_cast<int>(q.height) != srcH;
}

// Whether the target may keep a scaled copy of the picture (ScaledCopies.h), which it
// keeps only while the picture is drawn each frame: it is passed on however little of it
// the damage holds, as texts are (a text being made stands in with the last one drawn at
// its place, TextCache.h).
bool mayKeepCopy(const Quad& q) { return q.pixels != nullptr && q.angleDegrees == 0 && !q.flipX && !q.flipY; }

}  // namespace

bool RedrawOnChange::Call::operator==(const Call& other) const {
    if (kind != other.kind) return false;
    switch (kind) {
        case Kind::Clear: return sameTint(color, other.color);
        case Kind::Draw: return sameQuad(quad, other.quad);
        case Kind::Fill:
            return x == other.x && y == other.y && w == other.w && h == other.h && sameTint(color, other.color);
        case Kind::Text:
            return x == other.x && y == other.y && w == other.w && sameTint(color, other.color) &&
                   align == other.align && text == other.text;
        case Kind::Clip: return clip == other.clip;
    }
    return false;
}

RedrawOnChange::Call& RedrawOnChange::next(Kind kind) {
    if (held_ == frame_.size()) frame_.emplace_back();
    Call& call = frame_[held_++];
    call.kind = kind;
    return call;
}

void RedrawOnChange::replay(const Call& call) {
    switch (call.kind) {
        case Kind::Clear: target_->clear(call.color); break;
        case Kind::Draw: target_->draw(call.quad); break;
        case Kind::Fill: target_->fillRect(call.x, call.y, call.w, call.h, call.color); break;
        case Kind::Text: target_->drawText(call.text, call.x, call.y, call.w, call.color, call.align); break;
        case Kind::Clip: target_->setClip(call.clip); break;
    }
}

void RedrawOnChange::drawHeld() {
    if (passingOn_) return;
    passingOn_ = true;
    for (std::size_t i = 0; i < held_; ++i) replay(frame_[i]);
}

void RedrawOnChange::destroyTexture(TextureId id) {
    const auto uses = [id](const std::vector<Call>& calls, std::size_t count) {
        return std::any_of(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(count),
                           [id](const Call& call) { return call.kind == Kind::Draw && call.quad.texture == id; });
    };
    // The target shows it: the same calls would no longer draw what it shows.
    if (uses(last_, lastCount_)) invalid_ = true;
    if (uses(frame_, held_)) drawHeld();
    target_->destroyTexture(id);
}

void RedrawOnChange::clear(Tint color) {
    Call& call = next(Kind::Clear);
    call.color = color;
    if (passingOn_) replay(call);
}

void RedrawOnChange::draw(const Quad& quad) {
    Call& call = next(Kind::Draw);
    call.quad = quad;
    if (passingOn_) replay(call);
}

void RedrawOnChange::fillRect(float x, float y, float w, float h, Tint color) {
    Call& call = next(Kind::Fill);
    call.x = x, call.y = y, call.w = w, call.h = h;
    call.color = color;
    if (passingOn_) replay(call);
}

void RedrawOnChange::drawText(const std::string& text, float x, float y, float pixelHeight, Tint color,
                              TextAlign align) {
    Call& call = next(Kind::Text);
    call.text = text;
    call.x = x, call.y = y, call.w = pixelHeight;
    call.color = color;
    call.align = align;
    if (passingOn_) replay(call);
}

void RedrawOnChange::setClip(std::optional<PixelRect> clip) {
    Call& call = next(Kind::Clip);
    call.clip = clip;
    clip_ = clip;
    if (passingOn_) replay(call);
}

void RedrawOnChange::present() {
    ++presented_;
    const bool repeat = !passingOn_ && !invalid_ && !redrawTexts_ && held_ == lastCount_ && startClip_ == lastStartClip_ &&
                        std::equal(frame_.begin(), frame_.begin() + static_cast<std::ptrdiff_t>(held_), last_.begin());
    if (!repeat) {
        const bool passedOn = passingOn_;
        if (passedOn) {
            target_->present();  // drawn whole as it came
        } else {
            drawFrame(damage());
        }
        ++drawn_;
        std::swap(frame_, last_);
        lastCount_ = held_;
        lastStartClip_ = startClip_;
        // A frame passed on as it came may have drawn a picture destroyed since.
        invalid_ = passedOn;
        redrawTexts_ = false;
    }
    held_ = 0;
    passingOn_ = false;
    startClip_ = clip_;
}

std::optional<PixelRect> RedrawOnChange::damage() const {
    if (invalid_ || startClip_ != lastStartClip_) return std::nullopt;
    std::size_t prefix = 0;
    while (prefix < held_ && prefix < lastCount_ && frame_[prefix] == last_[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < held_ - prefix && suffix < lastCount_ - prefix &&
           frame_[held_ - 1 - suffix] == last_[lastCount_ - 1 - suffix]) {
        ++suffix;
    }
    std::optional<PixelRect> clip = startClip_;
    for (std::size_t i = 0; i < prefix; ++i) {
        if (frame_[i].kind == Kind::Clip) clip = frame_[i].clip;
    }
    // Every call of either middle; the clip each leaves for the calls after it.
    PixelRect area;
    const auto middle = [&](const std::vector<Call>& calls, std::size_t from, std::size_t to) {
        std::optional<PixelRect> in = clip;
        for (std::size_t i = from; i < to; ++i) {
            if (calls[i].kind == Kind::Clip) {
                in = calls[i].clip;
            } else {
                area = unite(area, reach(calls[i], in));
            }
        }
        return in;
    };
    if (redrawTexts_) {
        std::optional<PixelRect> in = lastStartClip_;
        for (std::size_t i = 0; i < lastCount_; ++i) {
            if (last_[i].kind == Kind::Clip) in = last_[i].clip;
            if (last_[i].kind == Kind::Text) area = unite(area, reach(last_[i], in));
        }
    }
    const std::optional<PixelRect> clipNow = middle(frame_, prefix, held_ - suffix);
    const std::optional<PixelRect> clipBefore = middle(last_, prefix, lastCount_ - suffix);
    // The shared calls at the end, up to a clip of their own, are drawn through another clip.
    if (clipNow != clipBefore) {
        for (std::size_t i = held_ - suffix; i < held_ && frame_[i].kind != Kind::Clip; ++i) {
            area = unite(area, unite(reach(frame_[i], clipNow), reach(frame_[i], clipBefore)));
        }
    }
    area = intersection(area, whole());
    // No picture SDL scales through the clip is cut by the damage: it holds each it reaches whole.
    for (bool grown = !area.empty(); grown;) {
        grown = false;
        for (std::size_t i = 0; i < held_; ++i) {
            const Call& call = frame_[i];
            if (call.kind != Kind::Draw || !scaledThroughClip(call.quad, width(), height())) continue;
            const PixelRect reached = intersection(quadBox(call.quad), whole());
            if (!intersection(reached, area).empty() && !contains(area, reached)) {
                area = unite(area, reached);
                grown = true;
            }
        }
    }
    if (static_cast<double>(areaOf(area)) > kMostOfTheTarget * static_cast<double>(areaOf(whole()))) return std::nullopt;
    return area;
}

PixelRect RedrawOnChange::reach(const Call& call, const std::optional<PixelRect>& clip) const {
    PixelRect r;
    switch (call.kind) {
        case Kind::Clear: return whole();  // whatever the clip
        case Kind::Clip: return {};
        case Kind::Draw: r = quadBox(call.quad); break;
        case Kind::Fill: r = box(call.x, call.y, call.x + std::max(call.w, 1.0f), call.y + std::max(call.h, 1.0f)); break;
        case Kind::Text: {
            // Its extent is the target's to know: as high as twice its size at most, as wide
            // as the target on the side the alignment lets it grow.
            if (call.text.empty() || !(call.w >= 1)) return {};
            const float size = static_cast<float>(std::clamp(static_cast<int>(std::lround(call.w)), 4, 512));
            const float left = call.align == TextAlign::Left ? call.x : -kFar;
            const float right = call.align == TextAlign::Right ? call.x : kFar;
            r = box(left, call.y - size, right, call.y + size);
            break;
        }
    }
    if (clip) r = intersection(r, *clip);
    return intersection(r, whole());
}

std::size_t RedrawOnChange::lastCovering(const PixelRect& area) const {
    std::size_t cover = 0;
    std::optional<PixelRect> clip = startClip_;
    for (std::size_t i = 0; i < held_; ++i) {
        const Call& call = frame_[i];
        if (call.kind == Kind::Clip) clip = call.clip;
        const bool opaqueFill = call.kind == Kind::Fill && call.color.a >= 1 && (!clip || contains(*clip, area)) &&
                                fillCovers(call.x, call.y, call.w, call.h, area);
        if (call.kind == Kind::Clear || opaqueFill) cover = i;
    }
    return cover;
}

void RedrawOnChange::drawFrame(const std::optional<PixelRect>& damage) {
    const PixelRect area = damage.value_or(whole());
    if (damage) target_->setDamage(damage);
    const std::size_t cover = lastCovering(area);
    std::optional<PixelRect> clip = startClip_;
    for (std::size_t i = 0; i < held_; ++i) {
        const Call& call = frame_[i];
        if (call.kind == Kind::Clip) clip = call.clip;
        // Clips and clears always: the target's clip, and its frames, are the caller's.
        const bool always = call.kind == Kind::Clip || call.kind == Kind::Clear;
        const bool hidden = i < cover;
        const bool away = intersection(reach(call, clip), area).empty() && call.kind != Kind::Text &&
                          !(call.kind == Kind::Draw && mayKeepCopy(call.quad));
        if (always || (!hidden && !away)) replay(call);
    }
    target_->present();
    if (damage) {
        target_->setDamage(std::nullopt);
        ++drawnInPart_;
    }
}

bool RedrawOnChange::screenshot(const std::string& path) {
    // What has been drawn since the last clear: the held calls, or the last frame's when this
    // one has none yet (the target still shows it).
    if (held_ > 0) drawHeld();
    return target_->screenshot(path);
}

}  // namespace platform
