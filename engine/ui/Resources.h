#pragma once
// Textures loaded by name from the game's UI resource folder (<assets>/ui): the name
// "OrbelAds/Close Icon" is the file "OrbelAds/Close Icon.png" (or .jpg / .jpeg) below it.
// Each name is loaded once; a missing or undecodable file is logged once and gives null.
// Names that would leave the folder (absolute, "..", backslashes) are refused.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/Texture.h"

namespace ui {

class Resources {
public:
    // An empty root means <assets>/ui as the platform reports it at the first lookup.
    explicit Resources(std::filesystem::path root = {}) : root_(std::move(root)) {}

    std::shared_ptr<Texture> texture(const std::string& name);
    static bool safeName(std::string_view name);

private:
    std::shared_ptr<Texture> load(const std::string& name);
    std::filesystem::path root_;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> cache_;
};

}  // namespace ui
