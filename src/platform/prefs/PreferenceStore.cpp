// The preference store over SQLite: an in-memory hash map that every set writes through to
// `prefs(key, kind, ivalue, svalue)` in DATADIR/prefs.sqlite3.
//
// Depends on SQLite 3 and POSIX flock. The whole table is loaded at open; reads never touch the
// database. A database whose content is bad (not SQLite, damaged, another schema) is renamed
// aside with its -wal and -shm, never rewritten or deleted. A database that cannot be used for
// another reason (busy, I/O error, no space) is left alone and the store runs from memory for
// this run. The lock on DATADIR/prefs.lock is held for the store's lifetime; the kernel drops it
// when the process dies, however it dies.
#include "platform/prefs/PreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/log/Log.h"

namespace mudlark::platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* DatabaseFileName = "prefs.sqlite3";
constexpr const char* LockFileName = "prefs.lock";

// Stored in the `kind` column; never renumber.
enum class Kind : int32_t { Int = 0, String = 1 };

struct Entry {
    int32_t ivalue = 0;
    Kind kind = Kind::Int;
    bool unsaved = false;  // the last write-through failed, so an equal set must still write
    std::string svalue;
};

// Transparent, so that a lookup by string_view builds no std::string. Deliberately not
// noexcept: libstdc++ then keeps each key's hash in its node and compares hashes before keys
// while walking a bucket, as it does for std::hash<std::string>. Without that a read costs about
// 1.8 times a std::unordered_map<std::string, int> lookup (bench/prefs_read.cpp).
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

using EntryMap = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;

constexpr const char* CreateTableSql =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ivalue INTEGER, "
    "svalue TEXT)";
constexpr const char* SelectAllSql = "SELECT key, kind, ivalue, svalue FROM prefs";
constexpr const char* UpsertSql =
    "INSERT OR REPLACE INTO prefs(key, kind, ivalue, svalue) VALUES(?1, ?2, ?3, ?4)";

// Why a database could not be loaded. `damaged` is about the file's content (it is moved aside);
// otherwise the file may be fine and is left where it is.
struct LoadFailure {
    std::string reason;
    bool damaged = true;
};

bool isContentError(int code) {
    if (code == SQLITE_IOERR_SHORT_READ) {
        return true;  // a truncated file
    }
    switch (code & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
        case SQLITE_SCHEMA:
        case SQLITE_ERROR:  // a statement the file's schema cannot run
        case SQLITE_MISMATCH:
            return true;
        default:
            return false;
    }
}

LoadFailure sqliteFailure(sqlite3* db, int code, std::string_view what) {
    std::string reason(what);
    reason += ": ";
    reason += db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return {std::move(reason), isContentError(code)};
}

std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text) {
        return {};
    }
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

// Runs a statement to the end, keeping the first column of the first row in `firstRow`.
int runStatement(sqlite3* db, const char* sql, std::string* firstRow = nullptr) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        return rc;
    }
    bool first = true;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (first && firstRow) {
            *firstRow = columnText(statement, 0);
        }
        first = false;
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The table is exactly ours: these columns, `key` the primary key. Anything else is another
// program's file or a schema this build cannot read, and is left untouched.
bool hasOwnSchema(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &statement, nullptr) != SQLITE_OK) {
        return false;
    }
    static constexpr std::string_view Expected[] = {"key", "kind", "ivalue", "svalue"};
    size_t column = 0;
    bool ok = true;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const std::string name = columnText(statement, 1);
        const bool primary = sqlite3_column_int(statement, 5) != 0;
        if (column >= std::size(Expected) || name != Expected[column] || primary != (column == 0)) {
            ok = false;
        }
        ++column;
    }
    sqlite3_finalize(statement);
    return ok && column == std::size(Expected);
}

struct Database {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;

    void close() {
        sqlite3_finalize(upsert);
        sqlite3_close(db);
        upsert = nullptr;
        db = nullptr;
    }
};

// Reads one row into `entries`; a row this build cannot read is skipped with a warning and stays
// in the file untouched.
void loadRow(sqlite3_stmt* row, const std::string& path, EntryMap& entries) {
    const std::string key = columnText(row, 0);
    const int64_t kind = sqlite3_column_int64(row, 1);
    Entry entry;
    if (sqlite3_column_type(row, 0) == SQLITE_TEXT && kind == int64_t(Kind::Int) &&
        sqlite3_column_type(row, 2) == SQLITE_INTEGER &&
        sqlite3_column_int64(row, 2) >= std::numeric_limits<int32_t>::min() &&
        sqlite3_column_int64(row, 2) <= std::numeric_limits<int32_t>::max()) {
        entry.kind = Kind::Int;
        entry.ivalue = static_cast<int32_t>(sqlite3_column_int64(row, 2));
    } else if (sqlite3_column_type(row, 0) == SQLITE_TEXT && kind == int64_t(Kind::String) &&
               sqlite3_column_type(row, 3) == SQLITE_TEXT) {
        entry.kind = Kind::String;
        entry.svalue = columnText(row, 3);
    } else {
        log::warning("prefs: [" + path + "] '" + key +
                     "' holds a value of an unknown kind; ignored and left in the file");
        return;
    }
    entries.insert_or_assign(key, std::move(entry));
}

// Opens `path` (creating it if absent), checks it and loads every row. On failure `out` is
// closed and `entries` is empty.
// `path` as an SQLite URI naming the file read-only and immutable: on a read-only file system
// SQLite can make no -shm, and nothing can change the file under us anyway.
// Reads every stored row into `entries`; SQLITE_DONE when all were read, else the failing code.
int loadRows(sqlite3* db, const std::string& path, EntryMap& entries) {
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db, SelectAllSql, -1, &select, nullptr);
    if (rc != SQLITE_OK) {
        return rc;
    }
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        loadRow(select, path, entries);
    }
    sqlite3_finalize(select);
    return rc;
}

std::string immutableUri(const std::string& path) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
            uri += char(c);
        } else {
            uri += '%';
            uri += Hex[c >> 4];
            uri += Hex[c & 0xF];
        }
    }
    return uri + "?mode=ro&immutable=1";
}

std::optional<LoadFailure> loadDatabase(const std::string& path, Database& out, EntryMap& entries,
                                        bool readOnly) {
    Database d;
    auto fail = [&](LoadFailure failure) {
        d.close();
        entries.clear();
        return std::optional<LoadFailure>(std::move(failure));
    };
    int rc = readOnly ? sqlite3_open_v2(immutableUri(path).c_str(), &d.db,
                                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                      : sqlite3_open_v2(path.c_str(), &d.db,
                                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        return fail(sqliteFailure(d.db, rc, "cannot open the database"));
    }
    sqlite3_extended_result_codes(d.db, 1);
    // Only this process may use the directory, but a tool such as the sqlite3 shell may hold
    // the file for a moment.
    sqlite3_busy_timeout(d.db, 2000);

    // Only reads until the file is known to be ours, so that a file moved aside keeps every byte
    // it had. SQLite deletes a -wal it finds unusable when it closes; keep it for now.
    int persistWal = 1;
    sqlite3_file_control(d.db, "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);
    std::string answer;
    if ((rc = runStatement(d.db, "PRAGMA integrity_check", &answer)) != SQLITE_OK) {
        return fail(sqliteFailure(d.db, rc, "cannot read the database"));
    }
    if (answer != "ok") {
        return fail({"the database is damaged (integrity check: " + answer + ")"});
    }

    std::string objectCount;
    rc = runStatement(d.db, "SELECT count(*) FROM sqlite_master WHERE name <> 'prefs'",
                      &objectCount);
    std::string prefsCount;
    if (rc == SQLITE_OK) {
        rc = runStatement(d.db, "SELECT count(*) FROM sqlite_master WHERE name = 'prefs'",
                          &prefsCount);
    }
    if (rc != SQLITE_OK) {
        return fail(sqliteFailure(d.db, rc, "cannot read the database schema"));
    }
    if (prefsCount == "0") {
        if (objectCount != "0") {
            return fail({"the database holds no preferences table (another program's file?)"});
        }
        if (readOnly) {
            out = d;
            return std::nullopt;  // an empty database: nothing to read
        }
        if ((rc = runStatement(d.db, CreateTableSql)) != SQLITE_OK) {
            return fail(sqliteFailure(d.db, rc, "cannot create the preferences table"));
        }
    } else if (!hasOwnSchema(d.db)) {
        return fail({"the preferences table has another layout than this game's"});
    }

    persistWal = 0;
    sqlite3_file_control(d.db, "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);
    if (readOnly) {
        if ((rc = loadRows(d.db, path, entries)) != SQLITE_DONE) {
            return fail(sqliteFailure(d.db, rc, "cannot read the preferences"));
        }
        out = d;
        return std::nullopt;
    }
    if ((rc = runStatement(d.db, "PRAGMA journal_mode=WAL", &answer)) != SQLITE_OK) {
        return fail(sqliteFailure(d.db, rc, "cannot set up the database"));
    }
    if (answer != "wal") {
        log::warning("prefs: [" + path + "] journal mode is '" + answer + "', not WAL");
    }

    if ((rc = loadRows(d.db, path, entries)) != SQLITE_DONE) {
        return fail(sqliteFailure(d.db, rc, "cannot read the preferences"));
    }

    // A commit reaches the operating system before the set returns (a killed process loses
    // nothing); only a power cut can lose the last few.
    if ((rc = runStatement(d.db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) {
        return fail(sqliteFailure(d.db, rc, "cannot set up the database"));
    }
    rc = sqlite3_prepare_v3(d.db, UpsertSql, -1, SQLITE_PREPARE_PERSISTENT, &d.upsert, nullptr);
    if (rc != SQLITE_OK) {
        return fail(sqliteFailure(d.db, rc, "cannot prepare writing"));
    }
    out = d;
    return std::nullopt;
}

bool pathExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Renames `path` and its -wal and -shm to `path`.corrupt-YYYYMMDD-HHMMSS[-N]. Returns the new
// name, or an empty string and `error`. The -wal must go with the file: left behind, SQLite
// would replay it into the new database.
std::string moveAside(const std::string& path, std::string& error) {
    const std::string base = path + ".corrupt-" + timestamp();
    std::string target = base;
    for (int counter = 2;
         pathExists(target) || pathExists(target + "-wal") || pathExists(target + "-shm");
         ++counter) {
        target = base + "-" + std::to_string(counter);
    }
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::string from = path + suffix;
        if (*suffix && !pathExists(from)) {
            continue;
        }
        if (std::rename(from.c_str(), (target + suffix).c_str()) != 0) {
            error = "cannot rename [" + from + "] to [" + target + suffix +
                    "]: " + std::strerror(errno);
            return {};
        }
    }
    return target;
}

}  // namespace

struct PreferenceStore::Impl {
    EntryMap entries;
    std::string path;
    Database database;  // closed for an in-memory store, or when the file cannot be used
    int lockFd = -1;
    bool readOnly = false;  // the data folder cannot be written: read what is there, save nothing
    bool movedAside = false;
    Observer observer;

    ~Impl() {
        // The database closes (and checkpoints) before the lock lets another process in.
        database.close();
        if (lockFd >= 0) {
            ::close(lockFd);
        }
    }

    void openDatabase();
    bool save(std::string_view key, const Entry& entry);
    void notify(std::string_view key, const Value& value);
};

void PreferenceStore::Impl::openDatabase() {
    if (readOnly) {
        if (!pathExists(path)) {
            log::warning("prefs: [" + path +
                         "] the data folder is read-only and holds no saved "
                         "progress; progress will not be saved this run");
            return;
        }
        if (std::optional<LoadFailure> failure = loadDatabase(path, database, entries, true)) {
            log::error("prefs: [" + path + "] " + failure->reason +
                       "; the data folder is read-only, so the file is left as it is and "
                       "progress will not be saved this run");
            return;
        }
        log::warning("prefs: [" + path +
                     "] the data folder is read-only: saved progress is "
                     "read, but progress will not be saved this run");
        return;
    }
    std::optional<LoadFailure> failure = loadDatabase(path, database, entries, false);
    if (!failure) {
        return;
    }
    if (!failure->damaged) {
        log::error("prefs: [" + path + "] " + failure->reason +
                   "; the file is left as it is and preferences will not be saved this run");
        return;
    }
    std::string moveError;
    const std::string movedTo = moveAside(path, moveError);
    if (movedTo.empty()) {
        log::error("prefs: [" + path + "] " + failure->reason + "; " + moveError +
                   "; preferences will not be saved this run");
        return;
    }
    movedAside = true;
    std::optional<LoadFailure> fresh = loadDatabase(path, database, entries, false);
    if (fresh) {
        log::error("prefs: [" + path + "] " + failure->reason + "; moved it to [" + movedTo +
                   "], but a new database cannot be made either (" + fresh->reason +
                   "); preferences will not be saved this run");
        return;
    }
    log::error("prefs: [" + path + "] " + failure->reason + "; moved it to [" + movedTo +
               "] and started with empty preferences");
}

bool PreferenceStore::Impl::save(std::string_view key, const Entry& entry) {
    sqlite3_stmt* upsert = database.upsert;
    if (!upsert && path.empty()) {
        return true;  // an in-memory store
    }
    if (!upsert) {
        // Said at open too, but a value reported as set must never pass as saved.
        log::error(
            "prefs: [" + path + "] cannot save '" + std::string(key) + "': " +
            (readOnly ? "the data folder is read-only" : "the database could not be opened") +
            "; the value is kept for this run only");
        return false;
    }
    // A null pointer would bind SQL NULL, which an empty view may carry.
    sqlite3_bind_text64(upsert, 1, key.data() ? key.data() : "", key.size(), SQLITE_STATIC,
                        SQLITE_UTF8);
    sqlite3_bind_int(upsert, 2, static_cast<int>(entry.kind));
    if (entry.kind == Kind::Int) {
        sqlite3_bind_int(upsert, 3, entry.ivalue);
        sqlite3_bind_null(upsert, 4);
    } else {
        sqlite3_bind_null(upsert, 3);
        sqlite3_bind_text64(upsert, 4, entry.svalue.data(), entry.svalue.size(), SQLITE_STATIC,
                            SQLITE_UTF8);
    }
    const int rc = sqlite3_step(upsert);
    const std::string why = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(database.db);
    sqlite3_reset(upsert);
    sqlite3_clear_bindings(upsert);
    if (rc != SQLITE_DONE) {
        log::error("prefs: [" + path + "] cannot save '" + std::string(key) + "': " + why +
                   "; the value is kept for this run only");
        return false;
    }
    return true;
}

void PreferenceStore::Impl::notify(std::string_view key, const Value& value) {
    // A copy, so that the observer may replace itself.
    if (Observer current = observer) {
        current(key, value);
    }
}

PreferenceStore::PreferenceStore() : impl_(std::make_unique<Impl>()) {}

PreferenceStore::~PreferenceStore() = default;

PreferenceStore::OpenResult PreferenceStore::open(const std::string& dataDir) {
    auto refuse = [&](const std::string& where, std::string error) {
        log::error("prefs: [" + where + "] " + error);
        return OpenResult{nullptr, std::move(error)};
    };
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec || !fs::is_directory(dataDir, ec)) {
        return refuse(dataDir, "cannot create the data directory " + dataDir + ": " +
                                   (ec ? ec.message() : "not a directory"));
    }
    const std::string lockPath = (fs::path(dataDir) / LockFileName).string();
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 && (errno == EROFS || errno == EACCES || errno == EPERM)) {
        // A folder nobody may write: no other copy of the game can be saving into it either,
        // so it is read without the lock.
        auto store = std::make_unique<PreferenceStore>();
        store->impl_->readOnly = true;
        store->impl_->path = (fs::path(dataDir) / DatabaseFileName).string();
        store->impl_->openDatabase();
        return OpenResult{std::move(store), {}};
    }
    if (fd < 0) {
        return refuse(lockPath, std::string("cannot open the lock file: ") + std::strerror(errno));
    }
    int rc;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return refuse(lockPath,
                          "another Mudlark is already running with the data directory " + dataDir);
        }
        return refuse(lockPath, std::string("cannot lock the data directory ") + dataDir + ": " +
                                    std::strerror(error));
    }
    auto store = std::make_unique<PreferenceStore>();
    store->impl_->lockFd = fd;
    store->impl_->path = (fs::path(dataDir) / DatabaseFileName).string();
    store->impl_->openDatabase();
    return OpenResult{std::move(store), {}};
}

int32_t PreferenceStore::getInt(std::string_view key, int32_t fallback) const {
    const auto it = impl_->entries.find(key);
    if (it == impl_->entries.end() || it->second.kind != Kind::Int) {
        return fallback;
    }
    return it->second.ivalue;
}

std::string PreferenceStore::getString(std::string_view key) const {
    const auto it = impl_->entries.find(key);
    if (it == impl_->entries.end() || it->second.kind != Kind::String) {
        return {};
    }
    return it->second.svalue;
}

bool PreferenceStore::hasKey(std::string_view key) const {
    return impl_->entries.find(key) != impl_->entries.end();
}

void PreferenceStore::setInt(std::string_view key, int32_t value) {
    Impl& s = *impl_;
    auto it = s.entries.find(key);
    bool same = false;
    if (it == s.entries.end()) {
        it = s.entries.emplace(std::string(key), Entry{}).first;
    } else {
        same = it->second.kind == Kind::Int && it->second.ivalue == value && !it->second.unsaved;
    }
    if (!same) {
        Entry& entry = it->second;
        entry.kind = Kind::Int;
        entry.ivalue = value;
        entry.svalue = std::string();
        entry.unsaved = !s.save(key, entry);
    }
    if (s.observer) {
        s.notify(key, Value(value));
    }
}

void PreferenceStore::setString(std::string_view key, std::string_view value) {
    Impl& s = *impl_;
    auto it = s.entries.find(key);
    bool same = false;
    if (it == s.entries.end()) {
        it = s.entries.emplace(std::string(key), Entry{}).first;
    } else {
        same = it->second.kind == Kind::String && it->second.svalue == value && !it->second.unsaved;
    }
    if (!same) {
        Entry& entry = it->second;
        entry.kind = Kind::String;
        entry.ivalue = 0;
        entry.svalue.assign(value);
        entry.unsaved = !s.save(key, entry);
    }
    if (s.observer) {
        s.notify(key, Value(std::string(value)));
    }
}

void PreferenceStore::setObserver(Observer observer) {
    impl_->observer = std::move(observer);
}

bool PreferenceStore::startedFresh() const {
    return impl_->movedAside;
}

bool PreferenceStore::readOnly() const {
    return impl_->readOnly;
}

const std::string& PreferenceStore::path() const {
    return impl_->path;
}

}  // namespace mudlark::platform
