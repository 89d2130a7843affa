#pragma once
// Where orbel-adview takes its house ad from: a catalogue folder of the reference server
// (catalog.json and images/, as assets/adserver) or a record file the framework caches
// ("localBannerAds.dat", "localInterstitialAds.dat", or one written by orbel-cache write).
#include <filesystem>
#include <memory>
#include <string>

#include "ads/vocabulary/OrbelLocalAd.h"

namespace adview {

enum class ViewKind { Banner, Interstitial };

// The ad with id AD_ID (empty: the first of its kind). Throws std::runtime_error naming the
// source when it cannot be read or holds no such ad.
std::shared_ptr<orbel::OrbelLocalAd> adFromCatalogue(const std::filesystem::path& folder, ViewKind kind,
                                              const std::string& AD_ID);
std::shared_ptr<orbel::OrbelLocalAd> adFromRecordFile(const std::filesystem::path& file, const std::string& AD_ID);

}  // namespace adview
