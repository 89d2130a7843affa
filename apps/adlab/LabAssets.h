#pragma once
// The bench's own view of the shipped data files: a folder whose entries link to the
// shipped ones, except "settings", which holds copies of the settings assets with the ad
// server's address (TargetServer, DevServer) and the simulated SDK's behaviour file set
// from the command line and the script. The framework reads them as it reads any asset.
#include <filesystem>
#include <optional>
#include <string>

namespace adlab {

class LabAssets {
public:
    // SOURCE: the shipped assets; FOLDER: where the view is made (created, its settings
    // rewritten). Nothing, with `error` naming the file and field, when a settings asset
    // is not valid JSON or a link cannot be made.
    static std::optional<LabAssets> make(const std::filesystem::path& source, const std::filesystem::path& folder,
                                         const std::string& adServer, std::string& error);

    // Sets "SdkBehaviourFile" of "OrbelAdSettings.AdMob" (read when the network module is made).
    bool setBehaviourFile(const std::string& file, std::string& error) const;
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path source_;
    std::filesystem::path folder_;
};

}  // namespace adlab
