#pragma once
// An engine on a given screen with helpers that build UI elements in code, and a renderer
// that records the draw calls the UI makes.
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Element.h"
#include "engine/ui/HitTesting.h"
#include "engine/ui/Layer.h"
#include "engine/ui/Scaler.h"
#include "platform/video/Renderer.h"
#include "tests/engine/EngineFixture.h"

namespace skxtest {

struct UiFixture : EngineFixture {
    void screen(int w, int h, float dpi = 96) {
        engine::ScreenInfo s;
        s.width = w;
        s.height = h;
        s.dpi = dpi;
        engine.input().setScreen(s);
    }

    engine::Object& layer(const std::string& name, int sortOrder, bool hitTesting = true) {
        engine::Object& o = scene.create(name);
        o.add<ui::Layer>().sortOrder = sortOrder;
        if (hitTesting) o.add<ui::HitTesting>();
        return o;
    }

    engine::Object& element(const std::string& name, engine::Object& parent, engine::Vec2 anchor, engine::Vec2 position,
                            engine::Vec2 size, engine::Vec2 pivot = {0.5f, 0.5f}) {
        engine::Object& o = scene.create(name, &parent);
        auto& e = o.add<ui::Element>();
        e.anchor = anchor;
        e.pivot = pivot;
        e.anchoredPosition = position;
        e.size = size;
        return o;
    }

    static const ui::Rect& pixels(const engine::Object& o) { return o.get<ui::Element>()->pixelRect(); }
};

// Records fills, quads and texts with the clip that was set when each was drawn.
class RecordingRenderer : public platform::Renderer {
public:
    struct Call {
        std::string what;  // "fill", "quad" or the text drawn
        float x, y, w, h;  // top-left origin; for texts x, y are the anchor point
        std::optional<platform::PixelRect> clip;
    };
    RecordingRenderer(int w, int h) : w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    platform::TextureId createTexture(const platform::Image&) override {
        ++created;
        return next_++;
    }
    void destroyTexture(platform::TextureId) override { ++destroyed; }
    void clear(platform::Tint) override {}
    void draw(const platform::Quad& q) override {
        calls.push_back({"quad", q.centerX - q.width / 2, q.centerY - q.height / 2, q.width, q.height, clip_});
    }
    void fillRect(float x, float y, float w, float h, platform::Tint) override { calls.push_back({"fill", x, y, w, h, clip_}); }
    void drawText(const std::string& text, float x, float y, float pixelHeight, platform::Tint, platform::TextAlign) override {
        calls.push_back({text, x, y, 0, pixelHeight, clip_});
    }
    void setClip(std::optional<platform::PixelRect> clip) override { clip_ = clip; }
    void present() override {}
    bool screenshot(const std::string&) override { return false; }

    std::vector<Call> calls;
    int created = 0;
    int destroyed = 0;

private:
    int w_, h_;
    platform::TextureId next_ = 1;
    std::optional<platform::PixelRect> clip_;
};

}  // namespace skxtest
