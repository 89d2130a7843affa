#pragma once
// Loads every sprite under a folder of text pixel art and hands them out by name.
//
// File format (NAME.txt):
//   # comment lines
//   ppu 8                 pixels per world unit (optional, default 8)
//   g = #3aa835           palette: one character = one colour (#RRGGBB or #RRGGBBAA)
//   ---                   then the rows, top to bottom, all the same width;
//   ..gggg..              '.' and ' ' are transparent
// A sprite is an image like any other: at most platform::kMaxImageSide pixels on each side.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/render/Sprite.h"

namespace engine {

class SpriteLibrary {
public:
    // Loads all *.txt in `folder`; a malformed or oversized file is logged with its name and skipped.
    void loadFolder(const std::filesystem::path& folder);
    // Parses one sprite; nothing (and `error` set) when the text is malformed or over the cap.
    static std::optional<Sprite> parse(const std::string& name, const std::string& text, std::string& error);

    void add(Sprite sprite);
    // The sprite of that name, or null.
    const Sprite* get(const std::string& name) const;
    std::size_t size() const { return sprites_.size(); }

private:
    std::map<std::string, std::unique_ptr<Sprite>> sprites_;
};

}  // namespace engine
