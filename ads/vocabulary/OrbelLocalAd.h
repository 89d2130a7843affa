#pragma once
// One house ad with its image files, as cached in "localBannerAds.dat" and
// "localInterstitialAds.dat". Stored in this member order. The images are kept exactly as
// downloaded (PNG or JPEG bytes) and decoded only when a view shows them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ads/vocabulary/Nullable.h"

namespace ui {
class Texture;
}

namespace orbel {

struct OrbelLocalAd {
    // Opens an address in the system's browser or store; false when it was refused.
    using LinkOpener = std::function<bool(const std::string& url)>;
    // Name of the texture given for image bytes that are missing or cannot be decoded.
    static constexpr const char* kPlaceholderTexture = "OrbelAds/Placeholder";

    NullableText Ad_Id;            // the key ("Ad_ID"); read-only
    NullableText Ad_Link;          // address opened on a click
    std::int32_t Ad_Version = 0;   // server version; the only trigger for a refresh
    std::int32_t Ad_Priority = 0;  // weight in the module's own choice
    std::int32_t Ad_Width = 0;     // pixels, of the ad and of each animation frame
    std::int32_t Ad_Height = 0;
    float Banner_Delay = 0.0f;     // seconds per animation frame
    NullableBytes Ad_Banner;       // still image; nothing after a failed download
    NullableBytes Ad_Animated;     // animation sheet (a grid of frames)
    NullableText WiFiAd;           // address for Wi-Fi connections; only its emptiness matters

    OrbelLocalAd() = default;
    OrbelLocalAd(NullableText ID, NullableText LINK, std::int32_t VER, std::int32_t PRI, std::int32_t WIDTH,
                 std::int32_t HEIGHT, float SPF, NullableBytes BANNER, NullableBytes AD, NullableText WIFI);

    // A new texture of the still image / the animation sheet, decoded now (nothing is
    // cached). Never null: bytes that are missing, empty, not an image or over the
    // platform's size cap give a 1x1 placeholder (IsPlaceholder) and a log line.
    std::shared_ptr<ui::Texture> GetTextureBanner() const;
    std::shared_ptr<ui::Texture> GetTextureAnimated() const;
    static bool IsPlaceholder(const ui::Texture& texture);
    // The name GetTexture* give a decoded picture (`what`: "banner" or "animation").
    std::string PictureName(const char* what) const;

    // Opens Ad_Link with the platform's link opener (an argument vector, never a shell), or
    // with OPENER. False, with a log line, when there is no link or the opener refused it.
    bool OpenLink() const;
    bool OpenLink(const LinkOpener& OPENER) const;

    friend bool operator==(const OrbelLocalAd&, const OrbelLocalAd&) = default;

private:
    std::shared_ptr<ui::Texture> LoadTexture(const NullableBytes& TEXTURE_IN, const char* what) const;
};

}  // namespace orbel
