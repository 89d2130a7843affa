/*
 * Turns a resource name into a shared texture: texture answers from the cache or calls load, which
 * checks the name, tries the extensions in turn and decodes the first file found. The cache holds
 * a strong reference, so a loaded texture keeps an owner even when no image shows it.
 */
#include "engine/ui/Resources.h"

#include <span>

#include "platform/files/Files.h"
#include "platform/http/HttpLimits.h"
#include "platform/Log.h"
#include "platform/files/Paths.h"

namespace ui {

bool Resources::safeName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    // The bound includes the end of the string, so a trailing slash yields an empty last part and
    // is refused: "a/" fails as "a//b" does, while "a/b..c" passes.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        std::string_view part = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

std::shared_ptr<Texture> Resources::texture(const std::string& name) {
    auto it = cache_.find(name);
    if (it != cache_.end()) return it->second;
    std::shared_ptr<Texture> loaded = load(name);
    // A null result is stored too, so a failed name is neither read nor logged again.
    cache_.emplace(name, loaded);
    return loaded;
}

std::shared_ptr<Texture> Resources::load(const std::string& name) {
    if (!safeName(name)) {
        platform::Log::error("engine.ui", "UI resource name \"" + name + "\" refused: it must be a relative path inside the resource folder");
        return nullptr;
    }
    if (root_.empty()) root_ = platform::assetPath() / "ui";
    for (const char* extension : {".png", ".jpg", ".jpeg"}) {
        std::filesystem::path file = root_ / (name + extension);
        std::error_code ec;
        // With the error code, a failed file query does not throw; it counts as not found and the
        // next extension is tried.
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        std::string error;
        // No larger than a downloaded picture may be.
        std::optional<std::string> bytes = platform::readTextFile(file, platform::kImageLimits.maxBodyBytes, error);
        // A file that exists but can't be read ends the search; a .jpg of the same name is not
        // tried instead.
        if (!bytes) {
            platform::Log::error("engine.ui", "UI resource \"" + name + "\": " + error);
            return nullptr;
        }
        std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
        std::optional<platform::Image> image = platform::decodeImage(data, file.string());
        if (!image) return nullptr;  // decodeImage logged why
        return std::make_shared<Texture>(name, std::move(*image));
    }
    platform::Log::warning("engine.ui", "UI resource \"" + name + "\" not found under " + root_.string());
    return nullptr;
}

}  // namespace ui
