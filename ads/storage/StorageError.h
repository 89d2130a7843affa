#pragma once
// A cache file that cannot be written, read or understood. The message starts with the
// file's path.
#include <filesystem>
#include <stdexcept>
#include <string>

namespace orbel {

class StorageError : public std::runtime_error {
public:
    StorageError(const std::filesystem::path& file, const std::string& what)
        : std::runtime_error(file.string() + ": " + what), file_(file) {}

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
};

}  // namespace orbel
