#pragma once
// The XML answers of the ad server, in the shapes the ad framework's parsers read.
// `base` is the server address the request came in on ("http://127.0.0.1:8642/"); every
// image location in an answer is built from it, so the links work on any port.
#include <string>
#include <string_view>
#include <vector>

#include "apps/orbel-ad-server/AdCatalog.h"

namespace adserver {

// Where the images are served, relative to the base address.
inline constexpr std::string_view kImagePath = "AppAds/Images/";

std::string imageUrl(std::string_view base, std::string_view name);

// GetAds: <Ads><Ad><Priority>2</Priority><Type>AdMob</Type></Ad>...</Ads>
std::string providerListXml(const std::vector<ProviderWeight>& entries);

// ServeAds: <Served_Ad>AdMob</Served_Ad>
std::string servedProviderXml(std::string_view provider);

// GetOrbelApps: <OrbelApps><OrbelApp><App_Ad_Id/><App_Id/><App_Icon_Version/><App_Icon/></OrbelApp>...
std::string appListXml(const std::vector<const MakerApp*>& apps, std::string_view base);

// GetOrbelAds: <OrbelLocalAds><OrbelLocalAd>...ten fields...</OrbelLocalAd>...</OrbelLocalAds>
std::string houseAdListXml(const AdCatalog& catalog, const std::vector<const HouseAd*>& ads,
                           std::string_view device, std::string_view base);

// ServeOrbelAds: <OrbelAd>...the eight fields of a served ad...</OrbelAd>
std::string servedHouseAdXml(const AdCatalog& catalog, const HouseAd& ad, std::string_view device,
                             std::string_view base);

// Seconds with a decimal point and no exponent: 0.25 -> "0.25", 2 -> "2.0".
std::string decimalText(float seconds);

}  // namespace adserver
