#include "platform/files/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <cstring>
#include <system_error>

namespace platform {
namespace {

constexpr std::string_view kTemporaryMarker = ".skx-tmp-";

std::string describe(const std::string& what, const std::filesystem::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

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

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(int fd, std::uint8_t* data, std::size_t size, std::string& error) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = systemError("cannot read");
            return false;
        }
        if (n == 0) {
            error = "the file shrank while it was read";
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Whether `name` is a temporary file of a save whose process is gone ("<name>.skx-tmp-<pid>-<n>"
// with no process <pid>). A live process's file (another instance saving now, or this one
// saving from another thread) is not; nor is one whose pid cannot be read.
bool isDeadProcessTemporary(const std::string& name) {
    const std::size_t marker = name.rfind(kTemporaryMarker);
    if (marker == std::string::npos) return false;
    const char* digits = name.c_str() + marker + kTemporaryMarker.size();
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || errno != 0 || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
    if (pid == ::getpid()) return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the entry when it is a regular file (never what a link points to) left by a dead
// process's save; one that cannot be removed is left for the next time.
void removeIfDeadTemporary(const std::filesystem::directory_entry& entry) {
    std::error_code typeError;
    if (entry.is_symlink(typeError) || !entry.is_regular_file(typeError)) return;
    if (isDeadProcessTemporary(entry.path().filename().string())) ::unlink(entry.path().c_str());
}

// Temporary files of earlier saves into `folder` that a crash left behind.
void removeLeftTemporaries(const std::filesystem::path& folder) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        removeIfDeadTemporary(*it);
    }
}

// A new temporary file beside `path`, created exclusively so that no other file is reused.
int createTemporary(const std::filesystem::path& path, std::filesystem::path& temporary) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path;
        temporary += std::string(kTemporaryMarker) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool syncFolder(const std::filesystem::path& folder, std::string& error) {
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
        error = describe("saved, but cannot open the folder to sync it", folder);
        return false;
    }
    if (::fsync(dir.get()) != 0 && !isUnsupportedSyncError(errno)) {
        error = describe("saved, but cannot sync the folder", folder);
        return false;
    }
    return true;
}

}  // namespace

void removeDeadTemporaries(const std::filesystem::path& folder) {
    std::error_code ec;
    // Links to folders are not followed, and the walk goes one folder deep (where the caches
    // are), so a data folder given as a large tree costs no more than its top.
    const auto options = std::filesystem::directory_options::skip_permission_denied;
    for (std::filesystem::recursive_directory_iterator it(folder, options, ec), end; !ec && it != end; it.increment(ec)) {
        if (it.depth() >= 1) it.disable_recursion_pending();
        removeIfDeadTemporary(*it);
    }
}

bool isUnsupportedSyncError(int errnoValue) { return errnoValue == EINVAL || errnoValue == ENOTSUP; }

bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes, std::string& error) {
    return writeBytesAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), error);
}

bool writeBytesAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string& error) {
    const std::filesystem::path folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    removeLeftTemporaries(folder);
    std::filesystem::path temp;
    FileDescriptor file(createTemporary(path, temp));
    if (file.get() < 0) {
        error = describe("cannot create", temp);
        return false;
    }
    const auto fail = [&](const std::string& what, const std::filesystem::path& where) {
        error = describe(what, where);
        ::unlink(temp.c_str());
        return false;
    };
    if (!writeAll(file.get(), bytes) || ::fsync(file.get()) != 0) return fail("cannot write", temp);
    if (!file.close()) return fail("cannot close", temp);
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot replace", path);
    return syncFolder(folder, error);
}

RegularFileRead readRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    RegularFileRead result;
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT) {
            result.status = RegularFileRead::Status::Missing;
        } else {
            result.error = systemError("cannot open");
        }
        return result;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        result.error = systemError("cannot inspect");
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.error = "not a regular file";
        return result;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > maxBytes) {
        result.error = "the file holds " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) +
                       " it may";
        return result;
    }
    result.bytes.resize(static_cast<std::size_t>(size));
    if (!readAll(file.get(), result.bytes.data(), result.bytes.size(), result.error)) {
        result.bytes.clear();
        return result;
    }
    result.status = RegularFileRead::Status::Read;
    return result;
}

std::optional<std::string> readTextFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& error) {
    RegularFileRead read = readRegularFile(path, maxBytes);
    switch (read.status) {
        case RegularFileRead::Status::Read:
            return std::string(read.bytes.begin(), read.bytes.end());
        case RegularFileRead::Status::Missing:
            error = path.string() + ": no such file";
            return std::nullopt;
        case RegularFileRead::Status::Failed:
            break;
    }
    error = path.string() + ": " + read.error;
    return std::nullopt;
}

}  // namespace platform
