/*
 * Maps the platform's file results to the cache's own terms: a missing file becomes an empty
 * optional, and other failures become a StorageError with the path and the platform's message.
 */
#include "ads/storage/CacheFile.h"

#include <string>

#include "ads/storage/StorageError.h"
#include "platform/files/Files.h"

namespace orbel {

std::optional<std::vector<std::uint8_t>> CacheFile::read(const std::filesystem::path& path, std::size_t maxBytes) {
    platform::RegularFileRead file = platform::readRegularFile(path, maxBytes);
    switch (file.status) {
        case platform::RegularFileRead::Status::Missing: return std::nullopt;
        case platform::RegularFileRead::Status::Failed: throw StorageError(path, file.error);
        case platform::RegularFileRead::Status::Read: break;
    }
    // The move is explicit because a member of a local is not moved on return by itself.
    return std::move(file.bytes);
}

void CacheFile::writeAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::string error;
    if (!platform::writeBytesAtomically(path, bytes, error)) throw StorageError(path, error);
}

}  // namespace orbel
