#pragma once
// Whole-file reads and crash-safe whole-file writes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Writes `bytes` to a temporary file in the same folder, syncs it, renames it over `path`
// and syncs the folder: after a crash the file holds either the old or the new bytes.
// Returns false (with `error` set) when any step fails; the old file is then untouched.
bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes, std::string& error);

// The whole file, or nothing when it does not exist or cannot be read (`error` says why).
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& error);

}  // namespace platform
