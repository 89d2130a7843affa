#include "platform/video/RedrawOnChange.h"

#include <algorithm>

namespace platform {
namespace {

bool sameTint(const Tint& a, const Tint& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

bool sameQuad(const Quad& a, const Quad& b) {
    return a.texture == b.texture && a.centerX == b.centerX && a.centerY == b.centerY && a.width == b.width &&
           a.height == b.height && a.angleDegrees == b.angleDegrees && a.flipX == b.flipX && a.flipY == b.flipY &&
           sameTint(a.tint, b.tint) && a.srcX == b.srcX && a.srcY == b.srcY && a.srcW == b.srcW && a.srcH == b.srcH &&
           a.pixels == b.pixels;
}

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
    const bool used = std::any_of(frame_.begin(), frame_.begin() + static_cast<std::ptrdiff_t>(held_),
                                  [id](const Call& call) { return call.kind == Kind::Draw && call.quad.texture == id; });
    if (used) drawHeld();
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
    if (passingOn_) replay(call);
}

void RedrawOnChange::present() {
    ++presented_;
    const bool repeat = !passingOn_ && !invalid_ && held_ == lastCount_ &&
                        std::equal(frame_.begin(), frame_.begin() + static_cast<std::ptrdiff_t>(held_), last_.begin());
    if (!repeat) {
        drawHeld();
        target_->present();
        ++drawn_;
        std::swap(frame_, last_);
        lastCount_ = held_;
        invalid_ = false;
    }
    held_ = 0;
    passingOn_ = false;
}

bool RedrawOnChange::screenshot(const std::string& path) {
    // What has been drawn since the last clear: the held calls, or the last frame's when this
    // one has none yet (the target still shows it).
    if (held_ > 0) drawHeld();
    return target_->screenshot(path);
}

}  // namespace platform
