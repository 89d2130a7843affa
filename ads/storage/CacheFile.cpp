#include "ads/storage/CacheFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "ads/storage/StorageError.h"

namespace {

std::string systemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Closes the descriptor when the scope ends, whatever way it ends.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    // Closes now and reports whether the close succeeded (a late write error shows here).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

void readAll(int fd, std::uint8_t* data, std::size_t size, const std::filesystem::path& path) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw StorageError(path, systemError("cannot read"));
        if (n == 0) throw StorageError(path, "the file shrank while it was read");
        done += static_cast<std::size_t>(n);
    }
}

void writeAll(int fd, std::span<const std::uint8_t> bytes, const std::filesystem::path& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw StorageError(path, systemError("cannot write"));
        done += static_cast<std::size_t>(n);
    }
}

void syncFolder(const std::filesystem::path& folder, const std::filesystem::path& path) {
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 || ::fsync(dir.get()) != 0) throw StorageError(path, systemError("cannot sync the folder"));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> CacheFile::read(const std::filesystem::path& path, std::size_t maxBytes) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        throw StorageError(path, systemError("cannot open"));
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) throw StorageError(path, systemError("cannot inspect"));
    if (!S_ISREG(info.st_mode)) throw StorageError(path, "not a regular file");
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > maxBytes) {
        throw StorageError(path, "the file holds " + std::to_string(size) + " bytes, more than a cache file may (" +
                                     std::to_string(maxBytes) + ")");
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    readAll(file.get(), bytes.data(), bytes.size(), path);
    return bytes;
}

void CacheFile::writeAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string temporary = (folder / (path.filename().string() + ".tmp-XXXXXX")).string();
    FileDescriptor file(::mkstemp(temporary.data()));
    if (file.get() < 0) throw StorageError(path, systemError("cannot create a temporary file"));
    try {
        writeAll(file.get(), bytes, path);
        if (::fsync(file.get()) != 0) throw StorageError(path, systemError("cannot sync"));
        if (!file.close()) throw StorageError(path, systemError("cannot close"));
        if (::rename(temporary.c_str(), path.c_str()) != 0) throw StorageError(path, systemError("cannot replace"));
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    syncFolder(folder, path);
}
