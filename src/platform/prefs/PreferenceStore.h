// The preference store: named 32-bit integers and strings that survive restarts.
//
// Reads come from memory (one hash lookup, no I/O). Every set is written through to a SQLite
// database (WAL mode, synchronous=NORMAL) before it returns, so a normal quit or a killed
// process loses nothing that was set. A database that cannot be opened or read is moved aside
// (renamed with a timestamp), the error is logged naming both paths, and the store starts
// empty. A second process on the same data directory is refused (an advisory lock file). A
// data folder on a read-only file system is read as it is, and nothing is saved (logged).
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace mudlark::platform {

class PreferenceStore {
public:
    // An in-memory store that writes nothing to disk (tests, benchmarks).
    PreferenceStore();
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    struct OpenResult {
        std::unique_ptr<PreferenceStore> store;  // null when the directory is locked or unusable
        std::string error;                       // why it is null, for the player
    };
    // Opens (or creates) `dataDir`/prefs.sqlite3, creating the directory if needed. Null when
    // another process holds `dataDir` (or the directory cannot be made or locked); a damaged or
    // unusable database still gives a store (empty, or from memory only), with the error logged.
    static OpenResult open(const std::string& dataDir);

    // Absent keys read as `fallback` (0) and the empty string. A key of the other type reads as
    // absent.
    int32_t getInt(std::string_view key, int32_t fallback = 0) const;
    std::string getString(std::string_view key) const;
    bool hasKey(std::string_view key) const;

    void setInt(std::string_view key, int32_t value);
    void setString(std::string_view key, std::string_view value);

    // Called after every set with the key and the value written (the runner's `pref` event).
    using Value = std::variant<int32_t, std::string>;
    using Observer = std::function<void(std::string_view key, const Value& value)>;
    void setObserver(Observer observer);

    // Whether open() found a damaged database and moved it aside (the player's progress is gone
    // from this run: the game tells them).
    bool startedFresh() const;
    // Whether the data folder cannot be written: what it holds is read, and every set logs that
    // it is kept for this run only.
    bool readOnly() const;

    // The database file, empty for an in-memory store.
    const std::string& path() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace mudlark::platform
