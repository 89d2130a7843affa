/*
 * Loads an ad server's catalogue from a folder and answers lookups in it. CatalogReader parses the
 * JSON file and fills an AdCatalog section by section, loading and measuring the pictures as
 * entries name them; the first problem throws a CatalogError, so a caller gets a fully checked
 * catalogue or none. The sections build on each other: ads refer to apps by adId, so apps are read
 * first. The lookups then rely on what loading proved, linkFor() most of all, which follows an ad
 * to its app without a check of its own.
 */
#include "apps/orbel-ad-server/AdCatalog.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/files/Files.h"
#include "platform/files/JsonParse.h"

namespace adserver {

using nlohmann::json;

// Values outside 0 to 2 give nullopt, so a number from outside never becomes an AdType without a
// name.
std::optional<AdType> adTypeFromValue(int value) {
    switch (value) {
        case 0: return AdType::Banner;
        case 1: return AdType::Interstitial;
        case 2: return AdType::Reward;
        default: return std::nullopt;
    }
}

namespace {

// The catalogue lists entries and picture names, never pictures; a larger file is not read.
constexpr std::size_t kMaxFileBytes = 16u << 20;

// Letters, digits, "-" and "_" before ".png": nothing that could leave the images folder.
bool isPlainPngName(std::string_view name) {
    constexpr std::string_view kSuffix = ".png";
    // The length test refuses a bare ".png", which has no name before the suffix. The suffix is
    // matched in lower case only.
    if (name.size() <= kSuffix.size() || !name.ends_with(kSuffix)) return false;
    name.remove_suffix(kSuffix.size());
    // Dots and slashes are not in the set, so "../a.png" and even "a.b.png" are refused.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

}  // namespace

// Reads and checks catalog.json; every error names the entry ("banners[2].width").
class CatalogReader {
public:
    explicit CatalogReader(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Good for one call, since the catalogue is moved out at the end. Apps must come before both
    // ad lists, because readAd looks its app up in what was read so far.
    AdCatalog read() {
        const json root = parseFile();
        if (!root.is_object()) fail("the top level must be an object");
        readProviders(member(root, "providers", "providers"));
        readApps(member(root, "apps", "apps"));
        readAds(member(root, "banners", "banners"), AdType::Banner, catalog_.banners_);
        readAds(member(root, "interstitials", "interstitials"), AdType::Interstitial, catalog_.interstitials_);
        return std::move(catalog_);
    }

private:
    std::filesystem::path folder_;
    AdCatalog catalog_;
    // Shared by banners and interstitials, so an id is unique across both lists, not just within
    // one.
    std::set<std::string> adIds_;

    // Never returns, which is why callers go on to use a value right after a failed check without
    // an else.
    [[noreturn]] void fail(const std::string& what) const {
        throw CatalogError((folder_ / AdCatalog::kFileName).string() + ": " + what);
    }

    json parseFile() const {
        const std::filesystem::path path = folder_ / AdCatalog::kFileName;
        std::string error;
        const std::optional<std::string> text = platform::readTextFile(path, kMaxFileBytes, error);
        // The read error is passed on as it is, while a parse error goes through fail(), which
        // puts the file's path in front.
        if (!text) throw CatalogError(error);
        std::optional<json> root = platform::parseJson(*text, error);
        if (!root) fail(error);
        return std::move(*root);
    }

    // `object` must already be known to be a JSON object. The reference points into the document
    // held by read(), so it must not outlive that call.
    const json& member(const json& object, const char* key, const std::string& where) const {
        const auto it = object.find(key);
        if (it == object.end()) fail(where + " is missing");
        return *it;
    }

    const json& array(const json& object, const char* key, const std::string& where) const {
        const json& value = member(object, key, where);
        if (!value.is_array()) fail(where + " must be an array");
        return value;
    }

    // The server's answers count as failed when they contain "ERROR", so no catalogue text may.
    std::string checkedText(const json& value, const std::string& where) const {
        if (!value.is_string()) fail(where + " must be a string");
        std::string text = value.get<std::string>();
        if (text.find("ERROR") != std::string::npos) fail(where + " must not contain \"ERROR\"");
        return text;
    }

    std::string text(const json& object, const char* key, const std::string& where) const {
        std::string value = checkedText(member(object, key, where), where);
        if (value.empty()) fail(where + " must not be empty");
        return value;
    }

    // A missing key and an empty string both give an empty result, unlike text(), which refuses
    // both. A null is still an error, as it is no string.
    std::string optionalText(const json& object, const char* key, const std::string& where) const {
        const auto it = object.find(key);
        return it == object.end() ? std::string() : checkedText(*it, where);
    }

    // The list may be missing or empty, but an element that is there must be a non-empty string.
    std::vector<std::string> optionalTexts(const json& object, const char* key, const std::string& where) const {
        std::vector<std::string> texts;
        const auto it = object.find(key);
        if (it == object.end()) return texts;
        if (!it->is_array()) fail(where + " must be an array");
        for (std::size_t i = 0; i < it->size(); ++i) {
            const std::string at = where + "[" + std::to_string(i) + "]";
            texts.push_back(checkedText((*it)[i], at));
            if (texts.back().empty()) fail(at + " must not be empty");
        }
        return texts;
    }

    int integer(const json& object, const char* key, const std::string& where, int minimum) const {
        const json& value = member(object, key, where);
        if (!value.is_number_integer()) fail(where + " must be an integer");
        const auto number = value.get<long long>();
        // The range is checked in the wider type, so 2147483648 is refused here instead of being
        // changed by the cast to int.
        if (number < minimum || number > std::numeric_limits<int>::max()) {
            fail(where + " must lie between " + std::to_string(minimum) + " and 2147483647");
        }
        return static_cast<int>(number);
    }

    // All three keys must be present, even for a type without providers, which gets an empty list.
    // A weight may be 0, but a provider may appear once per type.
    void readProviders(const json& providers) {
        if (!providers.is_object()) fail("providers must be an object");
        static const std::pair<const char*, AdType> kTypes[] = {
            {"Banner", AdType::Banner}, {"Interstitial", AdType::Interstitial}, {"Reward", AdType::Reward}};
        for (const auto& [key, type] : kTypes) {
            const std::string where = std::string("providers.") + key;
            const json& list = array(providers, key, where);
            // Indexing creates the type's list even if nothing is added to it, so after loading
            // each of the three types has one.
            std::vector<ProviderWeight>& entries = catalog_.providers_[type];
            for (std::size_t i = 0; i < list.size(); ++i) {
                entries.push_back(readProvider(list[i], where + "[" + std::to_string(i) + "]"));
            }
            std::set<std::string> seen;
            for (const ProviderWeight& entry : entries) {
                if (!seen.insert(entry.provider).second) fail(where + " lists " + entry.provider + " twice");
            }
        }
    }

    ProviderWeight readProvider(const json& entry, const std::string& where) const {
        if (!entry.is_object()) fail(where + " must be an object");
        ProviderWeight weight{text(entry, "provider", where + ".provider"),
                              integer(entry, "weight", where + ".weight", 0)};
        // Compared exactly, letter case included.
        if (weight.provider != "OrbelAds" && weight.provider != "AdMob" && weight.provider != "AppLovin") {
            fail(where + ".provider \"" + weight.provider + "\" is not OrbelAds, AdMob or AppLovin");
        }
        return weight;
    }

    // An app joins the catalogue only after its checks, so both lookups compare it with the apps
    // before it and not with itself.
    void readApps(const json& apps) {
        if (!apps.is_array()) fail("apps must be an array");
        for (std::size_t i = 0; i < apps.size(); ++i) {
            const std::string where = "apps[" + std::to_string(i) + "]";
            MakerApp app = readApp(apps[i], where);
            if (catalog_.findApp(app.adId) != nullptr) fail(where + ".adId \"" + app.adId + "\" is listed twice");
            for (const std::string& id : app.clientIds) {
                // A client id must lead to one app, or findRequester() would silently answer with
                // whichever is listed first.
                if (catalog_.findRequester(id) != nullptr) fail(where + ".clientIds: \"" + id + "\" names two apps");
            }
            catalog_.apps_.push_back(std::move(app));
        }
    }

    MakerApp readApp(const json& entry, const std::string& where) {
        if (!entry.is_object()) fail(where + " must be an object");
        MakerApp app;
        app.adId = text(entry, "adId", where + ".adId");
        app.packageId = text(entry, "packageId", where + ".packageId");
        app.title = text(entry, "title", where + ".title");
        app.iconVersion = integer(entry, "iconVersion", where + ".iconVersion", std::numeric_limits<int>::min());
        app.clientIds = optionalTexts(entry, "clientIds", where + ".clientIds");
        // Without client ids the app is known by its adId. This happens before readApps checks for
        // clashes, so another app that lists this adId among its clientIds is caught too.
        if (app.clientIds.empty()) app.clientIds.push_back(app.adId);
        app.icon = text(entry, "icon", where + ".icon");
        // Called for its effect: it checks the icon and stores its bytes in the catalogue under
        // this name.
        loadImage(app.icon, where + ".icon");
        const json& links = member(entry, "links", where + ".links");
        if (!links.is_object()) fail(where + ".links must be an object");
        for (const auto& [device, link] : links.items()) {
            std::string address = checkedText(link, where + ".links." + device);
            if (address.empty()) fail(where + ".links." + device + " must not be empty");
            app.links[device] = std::move(address);
        }
        // linkFor() falls back on this link without testing that it exists.
        if (!app.links.contains("Google")) fail(where + ".links needs a \"Google\" link");
        return app;
    }

    void readAds(const json& ads, AdType type, std::vector<HouseAd>& into) {
        const std::string list = type == AdType::Banner ? "banners" : "interstitials";
        if (!ads.is_array()) fail(list + " must be an array");
        for (std::size_t i = 0; i < ads.size(); ++i) {
            into.push_back(readAd(ads[i], type, list + "[" + std::to_string(i) + "]"));
        }
    }

    HouseAd readAd(const json& entry, AdType type, const std::string& where) {
        if (!entry.is_object()) fail(where + " must be an object");
        HouseAd ad;
        ad.id = text(entry, "id", where + ".id");
        // insert() reports whether the id was new, so checking and recording are one step.
        if (!adIds_.insert(ad.id).second) fail(where + ".id \"" + ad.id + "\" is used twice");
        ad.app = text(entry, "app", where + ".app");
        // linkFor() dereferences the app found by this name, so an ad with an unlisted app must
        // not get through.
        if (catalog_.findApp(ad.app) == nullptr) fail(where + ".app \"" + ad.app + "\" is not in apps");
        ad.version = integer(entry, "version", where + ".version", std::numeric_limits<int>::min());
        ad.priority = integer(entry, "priority", where + ".priority", 0);
        // The minimum of 1 for both sides also keeps checkImages from dividing by zero.
        ad.width = integer(entry, "width", where + ".width", 1);
        ad.height = integer(entry, "height", where + ".height", 1);
        ad.delay = readDelay(member(entry, "delay", where + ".delay"), where + ".delay");
        ad.image = text(entry, "image", where + ".image");
        ad.sheet = text(entry, "sheet", where + ".sheet");
        ad.wifi = optionalText(entry, "wifi", where + ".wifi");
        checkImages(ad, type, where);
        return ad;
    }

    // Only delays that play as given are served.
    orbel::FrameDelay readDelay(const json& value, const std::string& where) const {
        if (!value.is_number()) fail(where + " must be a number");
        // Checked as the float it is served as: 1e-50 would be served as 0.
        const orbel::FrameDelay delay(static_cast<float>(value.get<double>()));
        if (!delay.inRange()) fail(where + " must lie in (0, 60] seconds");
        return delay;
    }

    // The views cut the sheet into frames of the ad's size, and a house banner shows its still
    // picture in a window of that size.
    void checkImages(const HouseAd& ad, AdType type, const std::string& where) {
        // Both pictures are loaded for either type, but only a banner's still picture has to match
        // the ad's size; an interstitial's may differ.
        const PngSize still = loadImage(ad.image, where + ".image").size;
        const PngSize sheet = loadImage(ad.sheet, where + ".sheet").size;
        if (type == AdType::Banner && (still.width != ad.width || still.height != ad.height)) {
            fail(where + ".image is " + sizeText(still) + ", not the banner's " +
                 sizeText({ad.width, ad.height}));
        }
        // For a 320x50 ad, a 1280x200 sheet is a grid of 4 by 4 frames and passes; a 1000x200 one
        // leaves 40 pixels over in width and is refused.
        if (sheet.width % ad.width != 0 || sheet.height % ad.height != 0) {
            fail(where + ".sheet is " + sizeText(sheet) + ", not a whole grid of " +
                 sizeText({ad.width, ad.height}) + " frames");
        }
    }

    static std::string sizeText(PngSize size) {
        return std::to_string(size.width) + "x" + std::to_string(size.height);
    }

    // Reads a picture on its first mention and answers later ones from the catalogue, so entries
    // may share a file. The early return can skip the name check because only names that passed it
    // are ever stored.
    const CatalogImage& loadImage(const std::string& name, const std::string& where) {
        if (const CatalogImage* known = catalog_.image(name)) return *known;
        if (!isPlainPngName(name)) fail(where + " \"" + name + "\" is not a plain .png file name");
        const std::filesystem::path path = folder_ / AdCatalog::kImageFolder / name;
        // Binary mode keeps the bytes exactly as they are in the file, without any newline
        // translation.
        std::ifstream in(path, std::ios::binary);
        if (!in) fail(where + ": " + path.string() + " cannot be opened");
        CatalogImage image;
        image.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const std::optional<PngSize> size = readPngSize(image.bytes);
        if (!size) fail(where + ": " + path.string() + " is not a PNG file");
        image.size = *size;
        // Stored only once its size could be read, so each picture in the catalogue has a known
        // size.
        return catalog_.images_.emplace(name, std::move(image)).first->second;
    }
};

// Throws CatalogError when the folder's catalogue doesn't pass a check.
AdCatalog AdCatalog::load(const std::filesystem::path& folder) { return CatalogReader(folder).read(); }

const std::vector<ProviderWeight>& AdCatalog::providers(AdType type) const {
    // Static, so that the returned reference stays valid; it serves a catalogue that has no list
    // for the type.
    static const std::vector<ProviderWeight> kNone;
    const auto it = providers_.find(type);
    return it == providers_.end() ? kNone : it->second;
}

const std::vector<HouseAd>& AdCatalog::houseAds(AdType type) const {
    static const std::vector<HouseAd> kNone;
    switch (type) {
        case AdType::Banner: return banners_;
        case AdType::Interstitial: return interstitials_;
        // The catalogue keeps no house ads for rewards, so this type always gets the empty list.
        case AdType::Reward: break;
    }
    return kNone;
}

// Compares the adId alone and gives null when nothing matches. The loader also calls it on the
// half-built catalogue to find duplicates.
const MakerApp* AdCatalog::findApp(std::string_view adId) const {
    for (const MakerApp& app : apps_) {
        if (app.adId == adId) return &app;
    }
    return nullptr;
}

// Searches the client ids, not the adId: an app that lists its own clientIds is found by its adId
// only if that is among them.
const MakerApp* AdCatalog::findRequester(std::string_view appField) const {
    for (const MakerApp& app : apps_) {
        if (std::find(app.clientIds.begin(), app.clientIds.end(), appField) != app.clientIds.end()) return &app;
    }
    return nullptr;
}

// Finds only pictures that some app or ad named, by that exact name; no file is opened here, and
// an unknown name gives null.
const CatalogImage* AdCatalog::image(std::string_view name) const {
    const auto it = images_.find(name);
    return it == images_.end() ? nullptr : &it->second;
}

// `ad` has to come from this catalogue, as the app lookup is dereferenced unchecked. The device
// must match a key of the links exactly; any other device gets the "Google" link.
const std::string& AdCatalog::linkFor(const HouseAd& ad, std::string_view device) const {
    // Every ad names a listed app (checked at load), and every app has a "Google" link.
    const MakerApp& app = *findApp(ad.app);
    const auto it = app.links.find(device);
    return it != app.links.end() ? it->second : app.links.find("Google")->second;
}

}  // namespace adserver
