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

class FileStore {
public:
    explicit FileStore(std::string folder);

    // Whether `name` is a regular file in the folder.
    bool exists(std::string_view name) const;

    // The whole file; nullopt (and a logged line) when it is missing or unreadable.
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

private:
    bool write(std::string_view name, const void* data, size_t size);

    std::string folder_;
    WriteProgressHook hook_;
};

}  // namespace mudlark::platform
