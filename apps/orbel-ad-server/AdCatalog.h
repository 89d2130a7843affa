#pragma once
// The reference server's catalogue: which providers may serve each ad type and with what
// weight, the maker's apps with their icons, and the house banners and interstitials with
// their images. Loaded once from a folder holding "catalog.json" and an "images" folder;
// everything is checked at load so that a request never meets a broken entry.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ads/vocabulary/FrameDelay.h"
#include "apps/orbel-ad-server/PngInfo.h"

namespace adserver {

// Ad slots as they travel in requests ("Ad_Type", "AD_TYPE").
enum class AdType : int { Banner = 0, Interstitial = 1, Reward = 2 };

std::optional<AdType> adTypeFromValue(int value);

struct ProviderWeight {
    std::string provider;  // "OrbelAds", "AdMob" or "AppLovin"
    int weight = 0;        // 0 keeps the entry listed but never chosen
};

struct MakerApp {
    std::string adId;       // id on the ad server ("App_Ad_Id")
    std::string packageId;  // store package id, as listed in "List_Of_Apps"
    // What the app's builds send as "App" (one id per store, say); adId when none are listed.
    std::vector<std::string> clientIds;
    std::string title;
    int iconVersion = 0;
    std::string icon;  // image name
    // Store link per device name ("Google", "Amazon", "Apple"); "Google" is always present
    // and stands for any device without its own link.
    std::map<std::string, std::string, std::less<>> links;
};

struct HouseAd {
    std::string id;
    std::string app;  // adId of the promoted app
    int version = 0;
    int priority = 0;
    int width = 0;   // frame size of the animation sheet (and the banner's own size)
    int height = 0;
    orbel::FrameDelay delay;   // always in range: the catalogue refuses any other
    std::string image;  // still picture, image name
    std::string sheet;  // animation sheet, image name
    std::string wifi;   // passed through as "WiFi_Location"
};

struct CatalogImage {
    std::vector<std::uint8_t> bytes;
    PngSize size;
};

class CatalogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AdCatalog {
public:
    static constexpr const char* kFileName = "catalog.json";
    static constexpr const char* kImageFolder = "images";

    // Throws CatalogError naming the file and entry at fault.
    static AdCatalog load(const std::filesystem::path& folder);

    const std::vector<ProviderWeight>& providers(AdType type) const;
    const std::vector<MakerApp>& apps() const { return apps_; }
    // Banners or interstitials; reward videos have no house ads (empty list).
    const std::vector<HouseAd>& houseAds(AdType type) const;

    const MakerApp* findApp(std::string_view adId) const;
    // The app whose build sent `appField` as "App", if it is one of the maker's.
    const MakerApp* findRequester(std::string_view appField) const;
    const CatalogImage* image(std::string_view name) const;
    // The promoted app's store link for the device.
    const std::string& linkFor(const HouseAd& ad, std::string_view device) const;

private:
    std::map<AdType, std::vector<ProviderWeight>> providers_;
    std::vector<MakerApp> apps_;
    std::vector<HouseAd> banners_;
    std::vector<HouseAd> interstitials_;
    std::map<std::string, CatalogImage, std::less<>> images_;

    friend class CatalogReader;
};

}  // namespace adserver
