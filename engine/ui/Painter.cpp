/*
 * Walks the given layers bottom to top and turns each visible element's pixel rectangle, as left
 * by the last layout, into fills, textured quads and text. The clip last sent to the renderer is
 * remembered in clipSet_ so that equal clips are not sent twice, and uploaded textures are kept in
 * uploads_ by serial number. The helpers use renderer_ and screenHeight_, which draw sets first;
 * renderer_ is null again once draw returns, so none of them may run outside it.
 */
#include "engine/ui/ClipMask.h"
#include "engine/ui/Painter.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layer.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Texture.h"

namespace ui {
namespace {

// Textures whose owners are gone are released this often (in drawn frames).
constexpr std::uint64_t releaseEvery = 120;

bool shown(const engine::Object& o) { return o.activeInHierarchy() && !o.removed(); }

engine::Color times(engine::Color a, engine::Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

platform::Tint tintOf(engine::Color c) { return {c.r, c.g, c.b, c.a}; }

// The byte count is checked along with the size because colourOf reads four bytes without a check
// of its own.
bool isSolid(const Texture& t) { return t.width() == 1 && t.height() == 1 && t.image().rgba.size() == 4; }

engine::Color colourOf(const Texture& t) {
    const auto& p = t.image().rgba;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

}  // namespace

void Painter::draw(const std::vector<engine::Object*>& layersBottomFirst, platform::Renderer& renderer, int screenHeight) {
    renderer_ = &renderer;
    screenHeight_ = screenHeight;
    // The remembered clip and the renderer's real one are reset together; if they disagreed,
    // applyClip could skip a change that is needed.
    clipSet_.reset();
    renderer.setClip(std::nullopt);
    for (engine::Object* layerObject : layersBottomFirst) {
        const Layer* layer = layerObject->get<Layer>();
        if (layer == nullptr || !layer->enabled() || !shown(*layerObject)) continue;
        drawTree(*layerObject, std::nullopt, layer->scale());
    }
    // Leaves the renderer unclipped, so that whatever is drawn after the UI is not cut to the last
    // mask.
    if (clipSet_) renderer.setClip(std::nullopt);
    // Runs on draws 120, 240 and so on, and has to come before renderer_ is cleared, since
    // releaseUnowned uses it.
    if (++draws_ % releaseEvery == 0) releaseUnowned();
    renderer_ = nullptr;
}

void Painter::drawTree(engine::Object& node, const std::optional<Rect>& clip, float scale) {
    const Element* element = node.get<Element>();
    // Drawn before the node's own mask is looked at: a mask cuts what lies below it, not the image
    // or text on its own object.
    if (element != nullptr) drawElement(node, element->pixelRect(), scale);
    std::optional<Rect> childClip = clip;
    if (element != nullptr && node.get<ClipMask>() != nullptr && node.get<ClipMask>()->enabled()) {
        // Nested masks can only narrow the clip. A mask over x 0 to 100 holding one over x 60 to
        // 200 leaves x 60 to 100 for the inner children.
        childClip = clip ? intersect(*clip, element->pixelRect()) : element->pixelRect();
        if (childClip->w <= 0 || childClip->h <= 0) return;  // nothing below can show
    }
    for (engine::Object* child : node.children()) {
        if (!shown(*child) || child->get<Layer>() != nullptr || child->get<Element>() == nullptr) continue;
        // Set again for every child, because the subtree of the sibling before it may have left a
        // narrower clip in place.
        applyClip(childClip);
        drawTree(*child, childClip, scale);
    }
}

void Painter::drawElement(engine::Object& node, const Rect& pixels, float scale) {
    if (pixels.w <= 0 || pixels.h <= 0) return;
    const Selectable* selectable = node.get<Selectable>();
    engine::Color state = selectable != nullptr && selectable->enabled() ? selectable->stateColor() : engine::Color{};
    if (const Image* image = node.get<Image>(); image != nullptr && image->enabled()) {
        engine::Color c = times(image->color, state);
        // A fully transparent image is skipped before textureFor, so it costs no upload either.
        if (c.a > 0) {
            if (image->texture == nullptr) {
                fill(pixels, tintOf(c));
            } else if (isSolid(*image->texture)) {
                // One pixel stretched is a filled rectangle; SDL's software renderer scales
                // a clipped copy's source in whole texels and would drop a single one.
                fill(pixels, tintOf(times(colourOf(*image->texture), c)));
            } else if (platform::TextureId id = textureFor(image->texture); id != 0) {
                platform::Quad q;
                q.texture = id;
                q.centerX = pixels.x + pixels.w * 0.5f;
                // top() turns the bottom-left origin into a distance from the screen's top. On a
                // screen 1080 pixels high, a rectangle with y 100 and h 50 has its top at 930 and
                // its centre at 955.
                q.centerY = top(pixels) + pixels.h * 0.5f;
                q.width = pixels.w;
                q.height = pixels.h;
                q.tint = tintOf(c);
                q.pixels = image->texture->sharedImage();
                renderer_->draw(q);
            }
        }
    }
    if (const Text* text = node.get<Text>(); text != nullptr && text->enabled() && !text->text.empty()) {
        engine::Color c = times(text->color, state);
        float x = text->align == Text::Align::Left     ? pixels.x
                  : text->align == Text::Align::Right ? pixels.x + pixels.w
                                                      : pixels.x + pixels.w * 0.5f;
        platform::TextAlign align = text->align == Text::Align::Left     ? platform::TextAlign::Left
                                    : text->align == Text::Align::Right ? platform::TextAlign::Right
                                                                        : platform::TextAlign::Center;
        // The font size is in UI units, unlike the rectangle, which is already in pixels: size 20
        // at scale 1.5 is drawn at 30.
        renderer_->drawText(text->text, x, top(pixels) + pixels.h * 0.5f, text->fontSize * scale, tintOf(c), align);
    }
}

// Each edge to the nearest pixel boundary: the pixels whose centres the rectangle holds.
platform::PixelRect Painter::wholePixels(const Rect& r) const {
    // Edges are rounded, not the size, so rectangles sharing an edge meet without a gap or
    // overlap. With x 10.4 and w 5.2 the edges 10.4 and 15.6 become 10 and 16, a width of 6;
    // rounding the width alone would give 5.
    const int x0 = static_cast<int>(std::lround(r.x));
    const int x1 = static_cast<int>(std::lround(r.x + r.w));
    const int y0 = static_cast<int>(std::lround(top(r)));
    const int y1 = static_cast<int>(std::lround(top(r) + r.h));
    return {x0, y0, x1 - x0, y1 - y0};
}

// In whole pixels, as clips are: a renderer that truncates a float place and size each
// would leave the last row or column of a rectangle that reaches the screen's edge only
// within a pixel (a full-screen background laid out in rounded UI units) unfilled. A line
// thinner than a pixel still shows as one.
void Painter::fill(const Rect& r, platform::Tint tint) {
    platform::PixelRect p = wholePixels(r);
    p.w = std::max(p.w, 1), p.h = std::max(p.h, 1);
    renderer_->fillRect(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.w),
                        static_cast<float>(p.h), tint);
}

void Painter::applyClip(const std::optional<Rect>& clip) {
    std::optional<platform::PixelRect> want;
    if (clip) want = wholePixels(*clip);
    // Compared after rounding, so clips that differ by less than a pixel often count as the same
    // and cause no call.
    if (want == clipSet_) return;
    clipSet_ = want;
    renderer_->setClip(want);
}

platform::TextureId Painter::textureFor(const std::shared_ptr<Texture>& texture) {
    auto it = uploads_.find(texture->serial());
    // An id means something only to the renderer instance that issued it, so an entry from another
    // instance is uploaded again and overwritten below. An id of 0 is kept like any other:
    // drawElement then skips the texture, and no new upload is tried on this renderer.
    if (it != uploads_.end() && it->second.renderer == renderer_->instanceId()) return it->second.id;
    platform::TextureId id = renderer_->createSharedTexture(texture->sharedImage());
    if (it != uploads_.end()) {
        it->second = {texture, renderer_->instanceId(), id};
    } else {
        uploads_.emplace(texture->serial(), Upload{texture, renderer_->instanceId(), id});
    }
    return id;
}

void Painter::releaseUnowned() {
    for (auto it = uploads_.begin(); it != uploads_.end();) {
        if (it->second.owner.expired()) {
            // An id from an earlier renderer instance is just forgotten, as the same number may
            // name a different texture on the current one.
            if (it->second.renderer == renderer_->instanceId()) renderer_->destroyTexture(it->second.id);
            // erase returns the next entry, which is why the loop header does not advance the
            // iterator.
            it = uploads_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace ui
