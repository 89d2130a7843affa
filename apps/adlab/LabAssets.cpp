/*
 * Builds the bench's view of the shipped data in three stages that stop at the first failure. The
 * settings folder is made first, then links to the other shipped entries, then rewritten copies of
 * two settings files. Each helper reports through the caller's error string, which LabAssets::make
 * leaves filled when it returns nothing. A failure part way leaves what was already made on disk,
 * and a later run over the same folder replaces it.
 */
#include "apps/adlab/LabAssets.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/storage/Settings.h"
#include "platform/files/Files.h"
#include "platform/files/JsonParse.h"

namespace adlab {
namespace {

namespace fs = std::filesystem;

const char* const kManagerSettings = "OrbelAdSettings.json";
const char* const kAdMobSettings = "OrbelAdSettings.AdMob.json";

std::optional<nlohmann::json> readObject(const fs::path& file, std::string& error) {
    std::optional<std::string> text = platform::readTextFile(file, engine::Settings::kMaxFileBytes, error);
    if (!text) return std::nullopt;
    std::string why;
    std::optional<nlohmann::json> doc = platform::parseJson(*text, why);
    // Two failures share this message: text that did not parse, which adds the parser's reason,
    // and valid JSON of another kind such as an array, which has no reason to add.
    if (!doc || !doc->is_object()) {
        error = file.string() + ": not a JSON object" + (doc ? "" : " (" + why + ")");
        return std::nullopt;
    }
    return doc;
}

bool writeObject(const fs::path& file, const nlohmann::json& doc, std::string& error) {
    std::ofstream out(file, std::ios::trunc);
    out << doc.dump(2) << "\n";
    // A file that could not be opened leaves the stream failed, so this test after the output
    // catches that too.
    if (!out) error = "cannot write " + file.string();
    return static_cast<bool>(out);
}

// Every shipped entry but "settings", as a link, so the view costs nothing to make.
bool linkEntries(const fs::path& source, const fs::path& folder, std::string& error) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(source, ec)) {
        const fs::path name = entry.path().filename();
        if (name == "settings") continue;
        const fs::path link = folder / name;
        // An earlier run's link would make the new one fail. On a symbolic link, remove_all
        // deletes the link and not what it points to, so the shipped data stays.
        fs::remove_all(link, ec);
        // The target is made absolute because a relative one would be resolved from the link's own
        // folder, not from the working directory.
        fs::create_directory_symlink(fs::absolute(entry.path()), link, ec);
        if (ec) {
            error = "cannot link " + link.string() + ": " + ec.message();
            return false;
        }
    }
    // Reached with an error when the source folder could not be opened: the iterator is then empty
    // and the loop body never ran.
    if (ec) error = "cannot list " + source.string() + ": " + ec.message();
    return !ec;
}

}  // namespace

std::optional<LabAssets> LabAssets::make(const fs::path& source, const fs::path& folder, const std::string& adServer,
                                         std::string& error) {
    std::error_code ec;
    fs::create_directories(folder / "settings", ec);
    if (ec) {
        error = "cannot make " + folder.string() + ": " + ec.message();
        return std::nullopt;
    }
    if (!linkEntries(source, folder, error)) return std::nullopt;
    for (const char* name : {kManagerSettings, kAdMobSettings}) {
        std::optional<nlohmann::json> doc = readObject(source / "settings" / name, error);
        if (!doc) return std::nullopt;
        // Comparing pointers is enough here, since the loop's list holds these same two constants.
        // The AdMob settings are copied without a server address.
        if (name == kManagerSettings) {
            (*doc)["TargetServer"] = adServer;
            (*doc)["DevServer"] = adServer;
        }
        if (!writeObject(folder / "settings" / name, *doc, error)) return std::nullopt;
    }
    LabAssets assets;
    assets.source_ = source;
    assets.folder_ = folder;
    return assets;
}

}  // namespace adlab
