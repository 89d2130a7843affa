#pragma once
// Writes one whole object to a cache file and reads it back, in MS-NRBF as .NET's binary
// formatter writes it. Nothing is appended or patched: every save replaces the file
// atomically, every load reads it whole.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ads/storage/CacheObject.h"
#include "ads/storage/StorageError.h"

namespace platform {
class FileWriteQueue;
}

namespace orbel {

class FileManager {
public:
    // Writes to "./" + file (relative to the working directory).
    static void SaveObject(const CacheObject& data, const std::string& file);
    // Writes to persistent data folder / folder / file, creating the folder if needed.
    static void SaveObject(const CacheObject& data, const std::string& file, const std::string& folder);

    // The object stored at "./" + file, or nothing when the file does not exist or holds a
    // well-formed graph of another kind (logged as a warning naming the file).
    static std::optional<CacheObject> LoadObject(const std::string& file);
    // The same at persistent data folder / folder / file.
    static std::optional<CacheObject> LoadObject(const std::string& file, const std::string& folder);

    // The same, encoded and written through `writes` (both on its worker once it is started,
    // so a catalogue's megabytes of pictures are not encoded on the frame thread; `data` is
    // the snapshot that is saved): an object that cannot be encoded, or a write that fails,
    // reaches `failed` when the queue's completions run.
    using SaveFailed = std::function<void(const StorageError& error)>;
    static void SaveObject(platform::FileWriteQueue& writes, CacheObject data, const std::string& file,
                           const std::string& folder, SaveFailed failed);
    // The same for a house-ad catalogue given as its shared records (which never change), so
    // that not even a snapshot of its pictures is made on the frame thread.
    using SharedCatalogue = std::vector<std::shared_ptr<const OrbelLocalAd>>;
    static void SaveObject(platform::FileWriteQueue& writes, SharedCatalogue catalogue, const std::string& file,
                           const std::string& folder, SaveFailed failed);

    // The same for a full path. Every failure (unreadable or unwritable file, a file that is not
    // a regular file, too large, truncated or corrupt) throws StorageError naming the file.
    static void SaveObjectAt(const CacheObject& data, const std::filesystem::path& path);
    static std::optional<CacheObject> LoadObjectAt(const std::filesystem::path& path);

private:
    static void submit(platform::FileWriteQueue& writes, const std::filesystem::path& path,
                       std::function<std::vector<std::uint8_t>()> encode, SaveFailed failed);
};

}  // namespace orbel
