/*
 * Turns a cached house ad's image bytes into textures and opens its link. Both texture getters go
 * through LoadTexture, which decodes on each call and falls back to a placeholder, so a view has
 * something to draw even after a failed download. The link goes through one checked path whichever
 * opener is used.
 */
#include "ads/vocabulary/OrbelLocalAd.h"

#include <span>
#include <utility>

#include "engine/ui/Texture.h"
#include "platform/video/Image.h"
#include "platform/system/Links.h"
#include "platform/Log.h"

namespace orbel {

// SPF is kept as given, even 0 or out of range; no value is checked or corrected here.
OrbelLocalAd::OrbelLocalAd(NullableText ID, NullableText LINK, std::int32_t VER, std::int32_t PRI,
                           std::int32_t WIDTH, std::int32_t HEIGHT, float SPF, NullableBytes BANNER,
                           NullableBytes AD, NullableText WIFI)
    : Ad_Id(std::move(ID)),
      Ad_Link(std::move(LINK)),
      Ad_Version(VER),
      Ad_Priority(PRI),
      Ad_Width(WIDTH),
      Ad_Height(HEIGHT),
      Banner_Delay(SPF),
      Ad_Banner(std::move(BANNER)),
      Ad_Animated(std::move(AD)),
      WiFiAd(std::move(WIFI)) {}

std::shared_ptr<ui::Texture> OrbelLocalAd::GetTextureBanner() const { return LoadTexture(Ad_Banner, "banner"); }

std::shared_ptr<ui::Texture> OrbelLocalAd::GetTextureAnimated() const { return LoadTexture(Ad_Animated, "animation"); }

// Judged by name alone; decoded pictures are named "house ad ..." by PictureName, so they never
// match.
bool OrbelLocalAd::IsPlaceholder(const ui::Texture& texture) { return texture.name() == kPlaceholderTexture; }

std::string OrbelLocalAd::PictureName(const char* what) const {
    return std::string("house ad ") + Ad_Id.value_or("(no id)") + " " + what + " image";
}

// The same name goes to the decoder and the texture, so a log line can be matched to its picture:
// id "7" gives "house ad 7 banner image".
std::shared_ptr<ui::Texture> OrbelLocalAd::LoadTexture(const NullableBytes& TEXTURE_IN, const char* what) const {
    const std::string source = PictureName(what);
    // Bytes that fail to decode skip the else branch and fall through to the placeholder, avoiding
    // a second warning.
    if (TEXTURE_IN && !TEXTURE_IN->empty()) {
        // The platform's decoder checks the image's size before it allocates any pixels and
        // logs a failure itself, naming the source.
        if (std::optional<platform::Image> image = platform::decodeImage(std::span(*TEXTURE_IN), source)) {
            return std::make_shared<ui::Texture>(source, std::move(*image));
        }
    } else {
        platform::Log::warning("ads", source + " is missing; showing a placeholder");
    }
    // Mid grey, half transparent: visible as "something is missing" over any art.
    platform::Image pixel;
    // One RGBA pixel, so exactly four bytes must follow.
    pixel.width = 1;
    pixel.height = 1;
    pixel.rgba = {128, 128, 128, 128};
    return std::make_shared<ui::Texture>(kPlaceholderTexture, std::move(pixel));
}

bool OrbelLocalAd::OpenLink() const { return OpenLink(platform::openLink); }

bool OrbelLocalAd::OpenLink(const LinkOpener& OPENER) const {
    if (!Ad_Link || Ad_Link->empty()) {
        platform::Log::warning("ads", "house ad " + Ad_Id.value_or("(no id)") + " has no link to open");
        return false;
    }
    // An empty std::function counts as a refusal; calling it would throw.
    if (!OPENER || !OPENER(*Ad_Link)) {
        platform::Log::warning("ads", "house ad " + Ad_Id.value_or("(no id)") + ": link " + *Ad_Link + " was not opened");
        return false;
    }
    return true;
}

}  // namespace orbel
