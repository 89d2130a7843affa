/*
 * Saves cache objects by encoding them to bytes and writing these either at once or through a
 * write queue, and loads them by the reverse path. A direct save throws its StorageError, while a
 * queued one hands it to the callback. Loading gives nothing for an absent file or a foreign
 * object graph, and throws for other failures.
 */
#include "ads/storage/FileManager.h"

#include <memory>
#include <system_error>

#include "ads/storage/CacheCodec.h"
#include "ads/storage/CacheFile.h"
#include "ads/storage/nrbf/CacheSchema.h"
#include "ads/storage/nrbf/NrbfError.h"
#include "platform/files/FileWriteQueue.h"
#include "platform/Log.h"
#include "platform/files/Paths.h"

namespace orbel {

namespace {

std::filesystem::path workingDirectoryPath(const std::string& file) { return std::filesystem::path("./" + file); }

std::filesystem::path persistentPath(const std::string& file, const std::string& folder) {
    return platform::persistentDataPath() / folder / file;
}

}  // namespace

void FileManager::SaveObject(const CacheObject& data, const std::string& file) {
    SaveObjectAt(data, workingDirectoryPath(file));
}

void FileManager::SaveObject(const CacheObject& data, const std::string& file, const std::string& folder) {
    const std::filesystem::path path = persistentPath(file, folder);
    std::error_code error;
    // An existing folder is not an error here. The step is needed because the atomic write expects
    // the folder to exist.
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) throw StorageError(path, "cannot create the folder: " + error.message());
    SaveObjectAt(data, path);
}

void FileManager::SaveObject(platform::FileWriteQueue& writes, CacheObject data, const std::string& file,
                             const std::string& folder, SaveFailed failed) {
    // Shared, as std::function copies what it holds: the snapshot is never copied again.
    auto snapshot = std::make_shared<const CacheObject>(std::move(data));
    // The object was taken by value, so later changes by the caller do not reach the file. The
    // encoder shares ownership, which keeps the snapshot alive until the job is dropped.
    submit(writes, persistentPath(file, folder), [snapshot] { return nrbf::encodeCache(*snapshot); },
           std::move(failed));
}

void FileManager::SaveObject(platform::FileWriteQueue& writes, SharedCatalogue catalogue, const std::string& file,
                             const std::string& folder, SaveFailed failed) {
    // Held the same way as the snapshot above, so copying the encoder copies a pointer and not the
    // catalogue handle.
    auto records = std::make_shared<const SharedCatalogue>(std::move(catalogue));
    submit(writes, persistentPath(file, folder), [records] { return nrbf::NrbfWriter::encode(*records); },
           std::move(failed));
}

void FileManager::submit(platform::FileWriteQueue& writes, const std::filesystem::path& path,
                         std::function<std::vector<std::uint8_t>()> encode, SaveFailed failed) {
    // The callback keeps its own copy of the path, since the reference passed in may be gone when
    // the result arrives. Success is not reported, and an empty callback means a failure is
    // silently dropped.
    writes.submit(path, std::move(encode), true,
                  [path, failed = std::move(failed)](const platform::FileWriteQueue::Result& result) {
                      if (!result.written && failed) failed(StorageError(path, result.error));
                  });
}

std::optional<CacheObject> FileManager::LoadObject(const std::string& file) {
    return LoadObjectAt(workingDirectoryPath(file));
}

std::optional<CacheObject> FileManager::LoadObject(const std::string& file, const std::string& folder) {
    return LoadObjectAt(persistentPath(file, folder));
}

void FileManager::SaveObjectAt(const CacheObject& data, const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes;
    // Encoding finishes before the file is touched, so an object that cannot be encoded leaves the
    // old file as it was.
    try {
        bytes = nrbf::encodeCache(data);
    } catch (const nrbf::NrbfError& error) {
        throw StorageError(path, error.what());
    }
    CacheFile::writeAtomically(path, bytes);
}

std::optional<CacheObject> FileManager::LoadObjectAt(const std::filesystem::path& path) {
    std::optional<std::vector<std::uint8_t>> bytes = CacheFile::read(path, nrbf::kMaxFileBytes);
    if (!bytes) return std::nullopt;
    try {
        // Handlers are tried in order, so the one for foreign graphs stands ahead of the general
        // one. It turns that case into a warning and an empty result, while other decoding errors
        // are rethrown with the path.
        return nrbf::decodeCache(*bytes);
    } catch (const nrbf::ForeignGraphError& error) {
        platform::Log::warning("ads.storage", path.string() + ": holds an object graph of another kind (" + error.what() +
                               "); loaded as nothing");
        return std::nullopt;
    } catch (const nrbf::NrbfError& error) {
        throw StorageError(path, error.what());
    }
}

}  // namespace orbel
