// FileStore over POSIX file calls (open/write/fsync/rename), for the durability guarantees
// std::fstream cannot give.
#include "platform/files/Files.h"

#include "platform/log/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace mudlark::platform {

namespace {

// write() ends its temporary files with this and refusal() turns such names down, so no FileStore
// call can reach a leftover by name.
constexpr std::string_view PartialSuffix = ".partial";
// Size of the read buffer and of one write step. The progress hook runs once per step, so 150000
// bytes give calls at 65536, 131072 and 150000.
constexpr size_t ChunkBytes = 64 * 1024;

// Why `name` is not a plain file name, or nullopt when it is one.
std::optional<std::string> refusal(std::string_view name) {
    if (name.empty()) {
        return "it is empty";
    }
    // write() adds dots, the pid, a counter and the suffix to the name, so the limit has to stay
    // well below the 255 bytes that common file systems allow for one name.
    if (name.size() > MaxFileNameLength) {
        return "it is longer than " + std::to_string(MaxFileNameLength) + " bytes";
    }
    // System calls take C strings, so a name with a NUL inside would be cut there and reach a
    // different file.
    if (name.find('\0') != std::string_view::npos) {
        return "it contains a NUL byte";
    }
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) {
        return "it contains a path separator";
    }
    if (name == "." || name.find("..") != std::string_view::npos) {
        return "it contains '..' or is '.'";
    }
    if (name.ends_with(PartialSuffix)) {
        return "names ending in .partial are kept for unfinished writes";
    }
    return std::nullopt;
}

// The name as text fit for a log line (NUL bytes would cut it short).
std::string printable(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if (c == '\0') {
            out += "\\0";
        } else {
            out += c;
        }
    }
    return out;
}

// Reads errno, so it must run before any other call that may change it; callers build the text
// first and clean up afterwards.
std::string errnoText() {
    return std::strerror(errno);
}

void fail(const std::string& path, std::string_view what, const std::string& reason) {
    log::warning("files: [" + path + "] " + std::string(what) + ": " + reason);
}

// Closes `fd` on scope exit.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    // Closes now, reporting a failed close (with NFS, write errors can surface here).
    bool close() {
        if (fd < 0) {
            return true;
        }
        const int result = ::close(fd);
        // Cleared even when the close failed, so the destructor or a second close() cannot close a
        // number the system may have handed out again.
        fd = -1;
        return result == 0;
    }
};

// The size is the end offset in data, not a count from *written, and *written moves on with each
// partial write. On failure it holds how far the data got. A signal that interrupts the call
// before anything was written (EINTR) only repeats it.
bool writeAll(int fd, const uint8_t* data, size_t size, size_t* written) {
    while (*written < size) {
        const ssize_t n = ::write(fd, data + *written, size - *written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        *written += static_cast<size_t>(n);
    }
    return true;
}

// Works for std::string and std::vector<uint8_t> alike because it needs only reserve, size and
// insert. The checks run on the open descriptor, not on the path, so they describe the very file
// that is then read. On failure the error text is set and partial content is dropped; logging is
// left to the caller, which lets readWholeFile() stay silent.
template <typename Container>
std::optional<Container> readWhole(const std::string& path, size_t maxBytes, std::string& error) {
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        error = "cannot read: " + errnoText();
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        error = "cannot read: " + errnoText();
        return std::nullopt;
    }
    if (S_ISDIR(info.st_mode)) {
        error = "cannot read: not a regular file (a folder)";
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "cannot read: not a regular file";
        return std::nullopt;
    }
    const auto tooLarge = [&] {
        error = "cannot read: larger than the limit of " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    };
    if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        return tooLarge();
    }
    Container content;
    content.reserve(static_cast<size_t>(info.st_size));
    // Read to the end rather than trusting st_size (the file may have grown since), but never
    // past the limit.
    char buffer[ChunkBytes];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = "cannot read: " + errnoText();
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        if (content.size() + static_cast<size_t>(n) > maxBytes) {
            return tooLarge();
        }
        content.insert(content.end(), buffer, buffer + n);
    }
    return content;
}

}  // namespace

FileStore::FileStore(std::string folder) : folder_(std::move(folder)) {
    // "/data//" becomes "/data", while the root "/" keeps its one slash; pathOf() relies on this
    // form when it joins.
    while (folder_.size() > 1 && folder_.back() == '/') {
        folder_.pop_back();
    }
    if (folder_.empty()) {
        log::error("files: FileStore was given an empty folder; pass the data folder's path");
    }
}

// The one gate for names: exists(), the reads, write() and remove() all go through it and take an
// empty result as failure. An empty folder gives an empty path without a line here, since the
// constructor has already logged it.
std::string FileStore::pathOf(std::string_view name) const {
    if (const std::optional<std::string> reason = refusal(name)) {
        log::error("files: [" + folder_ + "] refused file name \"" + printable(name) +
                   "\": " + *reason);
        return {};
    }
    if (folder_.empty()) {
        return {};
    }
    return folder_ + (folder_ == "/" ? "" : "/") + std::string(name);
}

bool FileStore::exists(std::string_view name) const {
    const std::string path = pathOf(name);
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> FileStore::readText(std::string_view name) const {
    const std::string path = pathOf(name);
    if (path.empty()) {
        return std::nullopt;
    }
    std::string error;
    auto text = readWhole<std::string>(path, maxReadBytes_, error);
    if (!text) {
        log::warning("files: [" + path + "] " + error);
    }
    return text;
}

std::optional<std::vector<uint8_t>> FileStore::readBytes(std::string_view name) const {
    const std::string path = pathOf(name);
    if (path.empty()) {
        return std::nullopt;
    }
    std::string error;
    auto bytes = readWhole<std::vector<uint8_t>>(path, maxReadBytes_, error);
    if (!bytes) {
        log::warning("files: [" + path + "] " + error);
    }
    return bytes;
}

std::optional<std::string> readWholeFile(const std::string& path, size_t maxBytes,
                                         std::string& error) {
    return readWhole<std::string>(path, maxBytes, error);
}

bool FileStore::writeText(std::string_view name, std::string_view text) {
    return write(name, text.data(), text.size());
}

bool FileStore::writeBytes(std::string_view name, std::span<const uint8_t> bytes) {
    return write(name, bytes.data(), bytes.size());
}

// The order of steps matters: write the temporary file, fsync it, close it, rename it over the
// target, then fsync the folder. Renaming before the first fsync could leave the final name on a
// file with missing content after a power cut. Empty data skips the loop and the hook, and still
// replaces the target with an empty file.
bool FileStore::write(std::string_view name, const void* data, size_t size) {
    const std::string path = pathOf(name);
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) {
        fail(folder_, "cannot create the folder", error.message());
        return false;
    }

    // Unique within this process by the counter, and among processes by the pid; O_EXCL
    // refuses to reuse a file a killed run left behind.
    static unsigned long counter = 0;
    std::string partial;
    FileDescriptor file;
    // A name already taken gets another counter value, up to 100 tries; any other error ends the
    // loop at once, as a new name would not help with a full disk or a missing permission.
    for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
        partial = folder_ + "/." + std::string(name) + "." + std::to_string(::getpid()) + "-" +
                  std::to_string(++counter) + std::string(PartialSuffix);
        file.fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (file.fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (file.fd < 0) {
        fail(path, "cannot write", "cannot create a temporary file: " + errnoText());
        return false;
    }

    // The reason comes as a finished string because closing and unlinking may change errno. The
    // target has not been touched yet, so the old file stays as it was.
    const auto abandon = [&](const std::string& reason) {
        file.close();
        ::unlink(partial.c_str());
        fail(path, "cannot write", reason);
        return false;
    };
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t written = 0;
    while (written < size) {
        const size_t chunkEnd = std::min(size, written + ChunkBytes);
        if (!writeAll(file.fd, bytes, chunkEnd, &written)) {
            return abandon(errnoText());
        }
        if (hook_ && !hook_(written)) {
            return abandon("stopped by the test hook after " + std::to_string(written) + " bytes");
        }
    }
    if (::fsync(file.fd) != 0) {
        return abandon(errnoText());
    }
    if (!file.close()) {
        return abandon(errnoText());
    }
    if (::rename(partial.c_str(), path.c_str()) != 0) {
        return abandon(errnoText());
    }

    // The rename itself reaches the disk only with the directory.
    FileDescriptor directory{::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    // Only a warning: the new file is already in place, so returning false would wrongly tell the
    // caller that the old one stayed.
    if (directory.fd < 0 || ::fsync(directory.fd) != 0) {
        fail(folder_, "cannot sync the folder (the write may not survive a power cut)",
             errnoText());
    }
    return true;
}

bool FileStore::remove(std::string_view name) {
    const std::string path = pathOf(name);
    if (path.empty()) {
        return false;
    }
    if (::unlink(path.c_str()) == 0) {
        return true;
    }
    if (errno != ENOENT) {
        fail(path, "cannot remove", errnoText());
    }
    return false;
}

}  // namespace mudlark::platform
