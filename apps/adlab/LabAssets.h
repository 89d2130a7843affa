#pragma once
// The bench's own view of the shipped data files: a folder whose entries link to the
// shipped ones, except "settings", which holds copies of the settings assets with the ad
// server's address (TargetServer, DevServer) set from the command line, which the framework
// reads as it reads any asset; and the simulated SDK's behaviour file the script chose,
// which the scene hands to the network module.
#include <filesystem>
#include <memory>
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

    // Sets the behaviour file the network module's SDK is next made with (relative: to the
    // assets); the shipped "adsdk/fill-all.json" until a script step sets another.
    void setBehaviourFile(const std::string& file) const { *behaviourFile_ = file; }
    std::shared_ptr<const std::string> behaviourFile() const { return behaviourFile_; }
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path source_;
    std::filesystem::path folder_;
    std::shared_ptr<std::string> behaviourFile_ = std::make_shared<std::string>("adsdk/fill-all.json");
};

}  // namespace adlab
