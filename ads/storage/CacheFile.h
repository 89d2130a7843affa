#pragma once
// Whole-file reads and crash-safe whole-file writes of cache files. Failures throw
// StorageError naming the file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace orbel {

class CacheFile {
public:
    // The file's bytes, or nothing when it does not exist. Anything but a regular file (a FIFO,
    // a device, a folder: refused without waiting on it), a file larger than `maxBytes`, or one
    // that cannot be opened or read, is an error.
    static std::optional<std::vector<std::uint8_t>> read(const std::filesystem::path& path, std::size_t maxBytes);

    // Writes a temporary file in the same folder, syncs it, renames it over `path` and syncs
    // the folder: after a crash the file holds the old bytes or the new ones. Temporary files
    // a crash left in the folder are removed first. The folder must exist.
    // (platform::writeBytesAtomically.)
    static void writeAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
};

}  // namespace orbel
