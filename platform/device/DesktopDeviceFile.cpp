/*
 * Turns the device file into a DeviceState by starting from the defaults and overwriting them key
 * by key. A file that fails as a whole leaves the defaults untouched, while a bad key affects only
 * itself. No failure handled here reaches the caller as an error; it sees a usable state either
 * way.
 */
#include "platform/device/DesktopDeviceFile.h"

#include <nlohmann/json.hpp>

#include "platform/system/AppInfo.h"
#include "platform/files/Files.h"
#include "platform/files/JsonParse.h"
#include "platform/Log.h"

namespace platform::device {
namespace {

void warn(const std::filesystem::path& file, const std::string& what) {
    Log::warning("device", "device stand-in: " + file.string() + ": " + what);
}

void readFlag(const nlohmann::json& doc, const char* key, bool& flag, const std::filesystem::path& file) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    if (it->is_boolean()) {
        flag = it->get<bool>();
    } else {
        warn(file, std::string("\"") + key + "\" must be true or false; default kept");
    }
}

void readApps(const nlohmann::json& doc, std::vector<std::string>& apps, const std::filesystem::path& file) {
    auto it = doc.find("installedApps");
    if (it == doc.end()) return;
    bool allText = it->is_array();
    if (allText) {
        // One entry that is not text rejects the whole list, because the conversion below would
        // throw on it.
        for (const auto& entry : *it) allText = allText && entry.is_string();
    }
    if (!allText) {
        warn(file, "\"installedApps\" must be a list of package ids; default kept");
        return;
    }
    // The list replaces the default instead of adding to it, so the game's own id stays only if
    // the file names it. An empty list means no apps at all.
    apps = it->get<std::vector<std::string>>();
}

}  // namespace

DeviceState DesktopDeviceFile::defaults() {
    DeviceState state;
    state.installedApps = {packageId()};
    return state;
}

DeviceState DesktopDeviceFile::read(const std::filesystem::path& dataFolder) {
    DeviceState state = defaults();
    const std::filesystem::path file = pathIn(dataFolder);
    const RegularFileRead read = readRegularFile(file, kMaxFileBytes);
    // A missing file is the normal case and returns without a warning, unlike a failed read.
    if (read.status == RegularFileRead::Status::Missing) return state;
    if (read.status == RegularFileRead::Status::Failed) {
        warn(file, "cannot be read (" + read.error + "); answering as if absent");
        return state;
    }
    // The view borrows the read buffer, so it must not outlive `read`.
    const std::string_view text(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
    const JsonParseOf<nlohmann::json> parsed = parseJsonPruned(text);
    const nlohmann::json& doc = parsed.value;
    // Checked before the general test below, so that the warning gives the depth as the cause.
    if (parsed.tooDeep) {
        warn(file, "nests deeper than " + std::to_string(kMaxJsonDepth) + " levels; answering as if absent");
        return state;
    }
    if (doc.is_discarded() || !doc.is_object()) {
        warn(file, "is not a JSON object; answering as if absent");
        return state;
    }
    readApps(doc, state.installedApps, file);
    readFlag(doc, "online", state.online, file);
    readFlag(doc, "wifi", state.wifi, file);
    readFlag(doc, "mobile", state.mobile, file);
    return state;
}

}  // namespace platform::device
