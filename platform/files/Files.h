#pragma once
// Whole-file reads and crash-safe whole-file writes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Writes `bytes` to a temporary file in the same folder, syncs it, renames it over `path`
// and syncs the folder: after a crash the file holds either the old or the new bytes.
// Returns false (with `error` set) when any step fails; before the rename the old file is
// then untouched. A folder sync the filesystem does not offer (EINVAL, ENOTSUP) is no failure:
// the rename is as durable as that filesystem makes anything.
//
// Temporary files are named "<name>.skx-tmp-<pid>-<n>", and those in the folder whose process
// is gone are removed first: what a crash left behind goes at the next save into that folder.
bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes, std::string& error);
// The same for binary bytes (a name of its own: callers pass writeFileAtomically as a value).
bool writeBytesAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string& error);

// Removes the temporary files of saves whose process is gone (killed mid-save) from `folder`
// and the folders directly in it (the caches' folders); called at start-up, before anything there is read. Files of
// live processes, links and what they point to are left alone.
void removeDeadTemporaries(const std::filesystem::path& folder);

// Whether a folder sync that failed with this errno only says the filesystem has no such
// operation (some network and FUSE filesystems), so that a save is not failed for it.
bool isUnsupportedSyncError(int errnoValue);

// A whole file that must be a regular file of at most `maxBytes`, read without ever waiting
// on what stands at `path`: it is opened non-blocking (a FIFO or a device there does not
// wait for a writer) and checked on the open descriptor before anything is read. Symbolic
// links are followed; what they lead to is checked the same way.
struct RegularFileRead {
    enum class Status { Read, Missing, Failed };
    Status status = Status::Failed;
    std::vector<std::uint8_t> bytes;  // Read
    std::string error;                // Failed: why, without the path
};
RegularFileRead readRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

// The same as text: nothing when the file is missing or refused, `error` naming the path and why.
std::optional<std::string> readTextFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& error);

}  // namespace platform
