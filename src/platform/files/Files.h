// Whole-file storage in one folder (the game's persistent data folder).
//
// Names are plain file names inside the folder; anything else is refused (logged, and the
// call fails) because names may come from downloaded text: no '/', '\\', "..", NUL, nothing
// empty or longer than MaxFileNameLength. Writes are atomic: the bytes go to a temporary file
// in the same folder, reach the disk (fsync), and are renamed over the target, so a reader or
// a later run sees the old file or the new one, never a mix, even when the process is
// killed mid-write. A killed write leaves its temporary file behind, named
// ".<name>.<unique>.partial", which no valid read ever returns. The folder is created on the
// first write. Failures log one line "files: [path] reason". POSIX; main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mudlark::platform {

inline constexpr size_t MaxFileNameLength = 200;
// What one read of the data folder may hold: a cached download is capped at 8 MiB when it is
// fetched, so a larger file there was put by something else and is refused, not loaded.
inline constexpr size_t MaxDataFileBytes = size_t(16) << 20;

// The whole of a regular file of at most `maxBytes` bytes; nullopt with `error` ("cannot read:
// not a regular file (a folder)") otherwise. Does not log. Any thread.
std::optional<std::string> readWholeFile(const std::string& path, size_t maxBytes,
                                         std::string& error);

class FileStore {
public:
    explicit FileStore(std::string folder);

    // Whether `name` is a regular file in the folder.
    bool exists(std::string_view name) const;

    // The whole file; nullopt (and a logged line) when it is missing, unreadable or larger
    // than the read limit.
    std::optional<std::string> readText(std::string_view name) const;
    std::optional<std::vector<uint8_t>> readBytes(std::string_view name) const;

    // Replaces the file atomically. False (logged) on failure; the old file, if any, stays.
    bool writeText(std::string_view name, std::string_view text);
    bool writeBytes(std::string_view name, std::span<const uint8_t> bytes);

    // True when the file was removed; false when there was none (not logged) or it could not
    // be removed (logged).
    bool remove(std::string_view name);

    const std::string& folder() const { return folder_; }
    // The folder joined with `name`; empty (logged) for a refused name.
    std::string pathOf(std::string_view name) const;

    // Testing seam: called after each chunk of a write reaches the temporary file, with the
    // bytes written so far; returning false fails the write there, as a full disk would.
    using WriteProgressHook = std::function<bool(size_t bytesWritten)>;
    void setWriteProgressHookForTesting(WriteProgressHook hook) { hook_ = std::move(hook); }
    // Testing seam: a smaller read limit than MaxDataFileBytes.
    void setReadLimitForTesting(size_t maxBytes) { maxReadBytes_ = maxBytes; }

private:
    bool write(std::string_view name, const void* data, size_t size);

    std::string folder_;
    WriteProgressHook hook_;
    size_t maxReadBytes_ = MaxDataFileBytes;
};

}  // namespace mudlark::platform
