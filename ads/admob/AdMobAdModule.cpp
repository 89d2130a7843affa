/*
 * Turns the AdMob settings into one running bridge in the scene and passes the ad operations on to
 * it. Both constructors check the unit ids and then meet in construct(), which picks the ids for
 * the device and either reuses a bridge already in the scene or makes the SDK and a new bridge.
 * Afterwards the module holds a reference to the scene object and looks the bridge up on each
 * call, so the object may disappear between calls. Missing settings or a missing SDK are thrown as
 * InvalidOperationError, while empty ids are only logged.
 */
#include "ads/admob/AdMobAdModule.h"

#include <vector>

#include "ads/admob/AdMobBridge.h"
#include "ads/core/InvalidOperationError.h"
#include "ads/core/OrbelAdHandlers.h"
#include "ads/core/SettingsAsset.h"
#include "ads/vocabulary/AdSetting.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "platform/Log.h"

namespace orbel {

namespace {

using OrbelDatabaseIds::Device;

const std::string kPrefix = "AdMobAdModule";
const std::string kWhere = " in \"Orbel Ads\" -> \"AdMob Settings\"";

// The ids of one device family; an empty string means that this kind of ad has no id configured.
struct UnitIds {
    std::string banner;
    std::string interstitial;
    std::string reward;
};

// Google and Amazon share the Android settings fields, so the choice of ids and the wording of the
// warnings both go through this test.
bool usesAndroidIds(Device device) { return device == Device::Google || device == Device::Amazon; }

// A device outside both families gets three empty ids rather than an error.
UnitIds unitIdsFor(const AdMobModuleSettings& settings, Device device) {
    if (usesAndroidIds(device)) return {settings.AndroidBanner, settings.AndroidInt, settings.AndroidReward};
    if (device == Device::Apple) return {settings.iOSBanner, settings.iOSInt, settings.iOSReward};
    return {};
}

// The empty ones of the three ids, in the order banner, interstitial, reward: as the
// warning names them ("Banner ID,Interstitial ID,Reward ID") or as the settings fields
// ("AndroidBanner, AndroidInt").
std::string emptyIds(const UnitIds& ids, const char* const (&labels)[3], const char* separator) {
    std::string names;
    // The index pairs each id with its label, so this order has to match every label table passed
    // in.
    const std::string* fields[] = {&ids.banner, &ids.interstitial, &ids.reward};
    for (int i = 0; i < 3; ++i) {
        if (!fields[i]->empty()) continue;
        // The separator goes in only before a second or later name: with banner and reward empty
        // the names become "Banner ID,Reward ID". With no id empty the result stays "", which the
        // caller takes as nothing to warn about.
        if (!names.empty()) names += separator;
        names += labels[i];
    }
    return names;
}

std::string emptyIdNames(const UnitIds& ids) {
    static const char* const kNames[3] = {"Banner ID", "Interstitial ID", "Reward ID"};
    return emptyIds(ids, kNames, ",");
}

std::string emptyIdFields(const UnitIds& ids, Device device) {
    static const char* const kAndroid[3] = {"AndroidBanner", "AndroidInt", "AndroidReward"};
    static const char* const kApple[3] = {"iOSBanner", "iOSInt", "iOSReward"};
    // Both tables hold exactly three labels because emptyIds takes the array by reference; a table
    // of another length would not compile.
    return emptyIds(ids, usesAndroidIds(device) ? kAndroid : kApple, ", ");
}

std::string notCorrectlyImplemented(Device device, const std::string& names) {
    const char* hint = usesAndroidIds(device) ? "\nPlease Add the correct Android " : "\nPlease Add the correct iOS ";
    return kPrefix + " ERROR 01: AdMob has not been correctly implemented for " + OrbelDatabaseIds::memberName(device) +
           hint + names + kWhere;
}

// Warns, as the settings check does, about a store device's empty ids when its flag is set,
// and names the fields to fill on the line after.
void warnAboutEmptyIds(const AdMobModuleSettings& settings, Device device) {
    // A platform whose enabled flag is off may leave its ids empty without a warning.
    const bool checked =
        (usesAndroidIds(device) && settings.AndroidEnabled) || (device == Device::Apple && settings.iOSEnabled);
    if (!checked) return;
    const UnitIds ids = unitIdsFor(settings, device);
    const std::string names = emptyIdNames(ids);
    if (names.empty()) return;
    platform::Log::warning("ads.network", notCorrectlyImplemented(device, names));
    platform::Log::warning("ads.network", settingLine(emptyIdFields(ids, device), OrbelDatabaseIds::AdSetting::AdMob));
}

// A missing factory and a factory that throws std::invalid_argument both come out as ERROR 02, so
// the caller has one exception type to catch. Other exceptions from the factory pass through
// unchanged.
std::unique_ptr<platform::adsdk::AdSdk> makeSdk(const NetworkSdk& sdk) {
    if (!sdk.make) throw InvalidOperationError(kPrefix + " ERROR 02: the ad SDK cannot be started: none was handed in");
    try {
        return sdk.make();
    } catch (const std::invalid_argument& e) {
        throw InvalidOperationError(kPrefix + " ERROR 02: the ad SDK cannot be started: " + e.what());
    }
}

}  // namespace

AdMobModuleSettings AdMobAdModule::LoadSettings(Device CURR_DEVICE) {
    std::optional<AdMobModuleSettings> settings = AdMobModuleSettings::load();
    if (!settings) {
        throw InvalidOperationError(kPrefix +
                                        " ERROR 00: AdMob has not been implemented\nPlease Configure \"Orbel Ads\" -> "
                                        "\"AdMob Settings\" to implement",
                                    settingLine("", OrbelDatabaseIds::AdSetting::AdMob));
    }
    // Empty ids do not stop the load; the settings are returned as they are.
    warnAboutEmptyIds(*settings, CURR_DEVICE);
    return *settings;
}

AdMobAdModule::AdMobAdModule(OrbelAdHandlers& AD_HANDLER, engine::Component& HOST, Device CURR_DEVICE, NetworkSdk SDK)
    : adHandler_(&AD_HANDLER) {
    construct(HOST, CURR_DEVICE, LoadSettings(CURR_DEVICE), SDK);
}

AdMobAdModule::AdMobAdModule(OrbelAdHandlers& AD_HANDLER, engine::Component& HOST, Device CURR_DEVICE,
                             const AdMobModuleSettings& settings, NetworkSdk SDK)
    : adHandler_(&AD_HANDLER) {
    // Settings handed in have not been through LoadSettings, which does this check for the other
    // constructor, so each path warns once.
    warnAboutEmptyIds(settings, CURR_DEVICE);
    construct(HOST, CURR_DEVICE, settings, SDK);
}

void AdMobAdModule::construct(engine::Component& HOST, Device CURR_DEVICE, const AdMobModuleSettings& settings,
                              const NetworkSdk& SDK) {
    // On Development the ids come from the device chosen in the settings: with DevTarget set to
    // Apple, the iOS ids are used.
    const Device device = CURR_DEVICE == Device::Development ? settings.DevTarget : CURR_DEVICE;
    // An empty unit id was warned about; the module is made all the same, and only a show of
    // that kind fails (the bridge refuses it with its "No Valid ID" error).
    const UnitIds ids = unitIdsFor(settings, device);

    engine::Scene& scene = HOST.scene();
    engine::Object* object = scene.find(kBridgeObjectName);
    if (object != nullptr) {
        // An object of this name without the component falls through and gets a bridge added
        // below. If the bridge is there, the settings and the SDK factory passed this time go
        // unused.
        if (object->get<AdMobBridge>() != nullptr) {
            AdMobBridgeModule = object->ref();  // reused with its state, not initialised again
            return;
        }
    }
    // Made before the scene is touched, so that an exception here leaves no bridge object without
    // an SDK behind.
    std::unique_ptr<platform::adsdk::AdSdk> sdk = makeSdk(SDK);
    if (object == nullptr) object = &scene.create(kBridgeObjectName);
    AdMobBridgeModule = object->ref();
    AdMobBridge& bridge = object->add<AdMobBridge>();
    bridge.InitilizeModule(*adHandler_, ids.banner, ids.interstitial, ids.reward, std::move(sdk));
    bridge.behaviourFile = SDK.behaviourFile;
}

AdMobBridge* AdMobAdModule::bridgeModule() const { return AdMobBridgeModule.get<AdMobBridge>(); }

// Looks the bridge up afresh for each operation, since a pointer kept from construction would
// dangle once the scene object is destroyed.
AdMobBridge* AdMobAdModule::bridgeFor(const char* operation) const {
    AdMobBridge* bridge = bridgeModule();
    if (bridge == nullptr) {
        platform::Log::warning("ads.network", kPrefix + ": the object \"" + kBridgeObjectName + "\" is gone; " + operation +
                               " ignored");
    }
    return bridge;
}

void AdMobAdModule::ShowBannerAd() {
    if (AdMobBridge* bridge = bridgeFor("ShowBannerAd")) bridge->ShowBannerAd();
}
void AdMobAdModule::HideBannerAd() {
    if (AdMobBridge* bridge = bridgeFor("HideBannerAd")) bridge->HideBannerAd();
}
void AdMobAdModule::DestroyBannerAd() {
    if (AdMobBridge* bridge = bridgeFor("DestroyBannerAd")) bridge->DestroyBannerAd();
}
// Without the bridge a full-screen show is reported closed at once, so that the game does
// not wait for a close that cannot come.
void AdMobAdModule::ShowInterstitialAd() {
    if (AdMobBridge* bridge = bridgeFor("ShowInterstitialAd")) {
        bridge->ShowInterstitialAd();
    } else {
        adHandler_->OnInterstitialClosed(OrbelDatabaseIds::AdSource::AdMob, std::nullopt);
    }
}
// Hiding without a bridge needs no report to the router, as no show is waiting for an end.
void AdMobAdModule::HideInterstitial() {
    if (AdMobBridge* bridge = bridgeFor("HideInterstitial")) bridge->HideInterstitial();
}
void AdMobAdModule::ShowRewardVideo() {
    if (AdMobBridge* bridge = bridgeFor("ShowRewardVideo")) {
        bridge->ShowRewardVideo();
    } else {
        // This report is made inside the ShowRewardVideo call itself, so the router hears of the
        // close before the caller gets control back.
        adHandler_->OnRewardClosed(OrbelDatabaseIds::AdSource::AdMob, std::nullopt);
    }
}
void AdMobAdModule::HideRewardVideo() {
    if (AdMobBridge* bridge = bridgeFor("HideRewardVideo")) bridge->HideRewardVideo();
}

}  // namespace orbel
