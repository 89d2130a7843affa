/*
 * Turns text files into sprites and keeps them by name. loadFolder() reads each file, hands its
 * text to parse(), and stores the result through add(), from where get() lends out pointers.
 * parse() reads a header of settings and palette up to the "---" line, gathers the rows, and only
 * then allocates and fills the pixels, because the width is known only after the last row. A
 * failure in one file leaves the others unaffected.
 */
#include "engine/render/SpriteLibrary.h"

#include <array>
#include <sstream>
#include <vector>

#include "platform/files/Files.h"
#include "platform/Log.h"

namespace engine {
namespace {

// Far more than the text of the largest sprite the image cap allows (a row per line of
// kMaxImageSide characters, with room for palette and comments); larger files are not read.
constexpr std::size_t kMaxSpriteFileBytes =
    std::size_t{platform::kMaxImageSide} * (platform::kMaxImageSide + 2) + (std::size_t{1} << 20);

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Alpha starts at 255 and is replaced only when the text has nine characters. "#3aa835" gives 58,
// 168, 53, 255. On a bad digit `out` may already be partly written, so use it only after true.
bool parseColour(const std::string& text, std::array<std::uint8_t, 4>& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    out = {0, 0, 0, 255};
    for (std::size_t i = 0; i < (text.size() - 1) / 2; ++i) {
        int hi = hexDigit(text[1 + i * 2]), lo = hexDigit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return true;
}

std::string trimRight(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

}  // namespace

std::optional<Sprite> SpriteLibrary::parse(const std::string& name, const std::string& text, std::string& error) {
    Sprite sprite;
    sprite.name = name;
    std::map<char, std::array<std::uint8_t, 4>> palette;
    std::vector<std::string> rows;
    bool inRows = false;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!inRows) {
            line = trimRight(line);
            // Since '#' opens a comment here, it cannot be defined as a palette character.
            if (line.empty() || line[0] == '#') continue;
            if (line == "---") {
                inRows = true;
                continue;
            }
            if (line.rfind("ppu ", 0) == 0) {
                sprite.pixelsPerUnit = std::strtof(line.c_str() + 4, nullptr);
                // Written as a negated comparison so that NaN is refused too; text without a
                // number reads as 0 and also fails.
                if (!(sprite.pixelsPerUnit > 0)) {
                    error = "line " + std::to_string(lineNo) + ": ppu must be positive";
                    return std::nullopt;
                }
                continue;
            }
            std::array<std::uint8_t, 4> colour{};
            // The length test comes first because it makes the fixed positions readable. A
            // character defined twice keeps its last colour.
            if (line.size() >= 5 && line[1] == ' ' && line[2] == '=' && line[3] == ' ' && parseColour(line.substr(4), colour)) {
                palette[line[0]] = colour;
                continue;
            }
            error = "line " + std::to_string(lineNo) + ": expected 'ppu N', 'c = #RRGGBB' or '---'";
            return std::nullopt;
        }
        std::string row = trimRight(line);
        // Blank lines are dropped and add no height, so a fully transparent row has to be written
        // with at least one dot.
        if (row.empty()) continue;
        // Checked row by row, before any pixel memory is taken.
        if (row.size() > static_cast<std::size_t>(platform::kMaxImageSide) ||
            rows.size() == static_cast<std::size_t>(platform::kMaxImageSide)) {
            error = "line " + std::to_string(lineNo) + ": the sprite is larger than " + std::to_string(platform::kMaxImageSide) +
                    " x " + std::to_string(platform::kMaxImageSide) + " pixels";
            return std::nullopt;
        }
        rows.push_back(std::move(row));
    }
    if (rows.empty()) {
        error = "no pixel rows";
        return std::nullopt;
    }
    std::size_t width = 0;
    for (const auto& r : rows) width = std::max(width, r.size());
    sprite.image.width = static_cast<int>(width);
    sprite.image.height = static_cast<int>(rows.size());
    // Zero fill makes every pixel transparent at first, so skipped characters and the missing ends
    // of short rows need no work of their own.
    sprite.image.rgba.assign(width * rows.size() * 4, 0);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            char c = rows[y][x];
            if (c == '.' || c == ' ') continue;
            auto it = palette.find(c);
            if (it == palette.end()) {
                error = std::string("row ") + std::to_string(y + 1) + ": colour '" + c + "' is not in the palette";
                return std::nullopt;
            }
            // Four bytes per pixel, row after row: at width 6, the pixel x 2, y 1 starts at byte
            // (1 * 6 + 2) * 4 = 32.
            std::copy(it->second.begin(), it->second.end(), sprite.image.rgba.begin() + static_cast<long>((y * width + x) * 4));
        }
    }
    return sprite;
}

void SpriteLibrary::loadFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        platform::Log::warning("engine", "sprites: no folder " + folder.string());
        return;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    }
    // Directory iteration has no specified order; sorting gives the same load and log order for
    // the same files.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::string error;
        std::optional<std::string> text = platform::readTextFile(file, kMaxSpriteFileBytes, error);
        std::optional<Sprite> sprite;
        if (text) sprite = parse(file.stem().string(), *text, error);
        if (!sprite) {
            platform::Log::error("engine", "sprites: " + file.filename().string() + " skipped: " + error);
            continue;
        }
        add(std::move(*sprite));
    }
}

void SpriteLibrary::add(Sprite sprite) {
    // The key is copied out first because the sprite, name included, is moved from in the next
    // statement. Adding a name already present destroys the earlier Sprite, which ends the
    // pointers get() returned for it.
    std::string name = sprite.name;
    sprites_[name] = std::make_unique<Sprite>(std::move(sprite));
}

// Each Sprite has its own heap allocation, so the pointer stays good while other names are added.
const Sprite* SpriteLibrary::get(const std::string& name) const {
    auto it = sprites_.find(name);
    return it != sprites_.end() ? it->second.get() : nullptr;
}

}  // namespace engine
