#pragma once
// A renderer in front of another that passes a frame on only when it differs from the one
// before. A frame's draw calls are held until present(); when they are the last frame's
// calls again (same textures, places, tints, texts, clips) and nothing has spoilt what the
// target shows, the frame is neither drawn nor presented. A window on SDL's software
// renderer keeps its surface between presents, so a still screen (a title at rest, an ad
// that has settled, a paused game under a panel) costs next to nothing a frame.
//
// Texture ids are never reused and a texture's pixels never change, so equal calls draw
// equal pixels. Creating or destroying a texture passes straight on; a texture destroyed
// while the frame holds calls to it has them drawn first, as they would have been.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/video/Renderer.h"

namespace platform {

class RedrawOnChange : public Renderer {
public:
    explicit RedrawOnChange(std::unique_ptr<Renderer> target) : target_(std::move(target)) {}

    // The next frame is drawn whatever it holds: the target's picture was lost or is out of
    // date (the window was exposed, resized or restored).
    void invalidate() { invalid_ = true; }
    // Frames presented and frames passed on to the target since the start.
    std::uint64_t framesPresented() const { return presented_; }
    std::uint64_t framesDrawn() const { return drawn_; }

    int width() const override { return target_->width(); }
    int height() const override { return target_->height(); }
    TextureId createTexture(const Image& image) override { return target_->createTexture(image); }
    TextureId createSharedTexture(std::shared_ptr<const Image> image) override {
        return target_->createSharedTexture(std::move(image));
    }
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
    enum class Kind { Clear, Draw, Fill, Text, Clip };
    struct Call {
        Kind kind = Kind::Clear;
        Quad quad;                     // Draw
        float x = 0, y = 0, w = 0, h = 0;  // Fill (x, y, w, h); Text (x, y, w = pixel height)
        Tint color;                    // Clear, Fill, Text
        std::string text;              // Text
        TextAlign align = TextAlign::Left;
        std::optional<PixelRect> clip;  // Clip
        bool operator==(const Call& other) const;
    };

    Call& next(Kind kind);
    // Passes the held calls to the target; later calls of this frame go straight on.
    void drawHeld();
    void replay(const Call& call);

    std::unique_ptr<Renderer> target_;
    std::vector<Call> frame_;  // this frame's calls (frame_[0..held_)); storage is reused
    std::vector<Call> last_;   // the calls of the last frame passed on
    std::size_t held_ = 0;
    std::size_t lastCount_ = 0;
    bool passingOn_ = false;  // this frame's calls go straight to the target
    bool invalid_ = true;
    std::uint64_t presented_ = 0;
    std::uint64_t drawn_ = 0;
};

}  // namespace platform
