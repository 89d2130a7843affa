#pragma once
// A renderer in front of another that passes on only what a frame changes. A frame's draw
// calls are held until present(); when they are the last frame's calls again (same
// textures, places, tints, texts, clips) and nothing has spoilt what the target shows, the
// frame is neither drawn nor presented. A window on SDL's software renderer keeps its
// surface between presents, so a still screen (a title at rest, an ad that has settled, a
// paused game under a panel) costs next to nothing a frame.
//
// A frame that differs is drawn only where it can differ: the calls the two frames share at
// their start and at their end are left aside, and the damage is the bounding box of every
// other call of either frame (conservatively, in pixels). The whole new frame is replayed
// with the target limited to the damage (Renderer::setDamage), skipping the calls that
// cannot reach it (but texts, and pictures the target may keep a scaled copy of), and only
// the damage is shown. Damage over most of the target, a spoilt target (invalidate()) or a
// first frame draw the whole frame; texts left out of the last frame (redrawTexts()) add
// where its texts are.
//
// Either way calls wholly hidden under a later opaque one covering all that is drawn (a
// clear, or an opaque fill that surely covers every pixel with no clip in force) are not
// passed on; clips and clears are, so that the target's clip and its frames stay as the
// caller set them.
//
// Texture ids are never reused and a texture's pixels never change, so equal calls draw
// equal pixels. Creating or destroying a texture passes straight on; a texture destroyed
// while the frame holds calls to it has them drawn first, as they would have been, and the
// next frame is drawn whole.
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
    // The next frame redraws where the last one drew texts, whatever it holds: texts were
    // left out of it, still being made.
    void redrawTexts() { redrawTexts_ = true; }
    // Frames presented and frames passed on to the target since the start.
    std::uint64_t framesPresented() const { return presented_; }
    std::uint64_t framesDrawn() const { return drawn_; }
    // Of those drawn, the ones drawn only where they changed.
    std::uint64_t framesDrawnInPart() const { return drawnInPart_; }
    // Damage over this share of the target is drawn as the whole target.
    static constexpr double kMostOfTheTarget = 0.75;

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
    // Where this frame can differ from the last one drawn; nothing: anywhere.
    std::optional<PixelRect> damage() const;
    // The pixels `call` can change, with `clip` in force.
    PixelRect reach(const Call& call, const std::optional<PixelRect>& clip) const;
    // The index of the last call that paints every pixel of `area` opaquely (0: none).
    std::size_t lastCovering(const PixelRect& area) const;
    // Passes the frame on within `damage` (nothing: the whole target) and presents it.
    void drawFrame(const std::optional<PixelRect>& damage);
    PixelRect whole() const { return {0, 0, width(), height()}; }

    std::unique_ptr<Renderer> target_;
    std::vector<Call> frame_;  // this frame's calls (frame_[0..held_)); storage is reused
    std::vector<Call> last_;   // the calls of the last frame passed on
    std::size_t held_ = 0;
    std::size_t lastCount_ = 0;
    std::optional<PixelRect> clip_;       // the clip the calls so far leave in force
    std::optional<PixelRect> startClip_;  // the clip in force when this frame began
    std::optional<PixelRect> lastStartClip_;
    bool passingOn_ = false;  // this frame's calls go straight to the target
    bool invalid_ = true;
    bool redrawTexts_ = false;
    std::uint64_t presented_ = 0;
    std::uint64_t drawn_ = 0;
    std::uint64_t drawnInPart_ = 0;
};

}  // namespace platform
