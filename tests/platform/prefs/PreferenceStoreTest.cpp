// The preference store: reads, write-through that survives a killed process, damaged databases
// moved aside, the one-process lock, failed writes, the observer, keys that look like SQL.
//
// Child processes (fork) stand in for a second game and for a game that is killed or runs out of
// disk; they report back through their exit status only.
#include "platform/prefs/PreferenceStore.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log/Log.h"

namespace mudlark::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A file that is missing or cannot be opened gives an empty string, not a failure, so a test that
// compares contents has to name a file it knows to exist. Binary mode and the stream buffer carry
// NUL bytes and line ends over unchanged.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces whatever the file held. An output stream does not create folders, so tests that plant a
// file before the first open call create_directories(dir_) first.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// "[path]", as log lines name files. Appended: g++ 12 at -O3 warns falsely (-Wrestrict) on
// "[" + string.
std::string bracketed(const fs::path& path) {
    return std::string("[").append(path.string()).append("]");
}

// Runs `body` in a child process and returns its wait status. The child never returns into the
// test runner.
int inChild(const std::function<int()>& body) {
    // The fork copies the stdio buffers too; text still waiting in them could be printed a second
    // time by the child.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    // _exit skips static destructors, exit handlers and the test runner's own end. Locals of
    // `body` are still destroyed when it returns, so a store opened in there closes normally
    // unless the child is killed first.
    if (pid == 0) {
        ::_exit(body());
    }
    // This is the raw wait status, not the exit code: callers ask WIFEXITED or WIFSIGNALED before
    // they take a code or a signal out of it.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// Builds a SQLite file with `sql`, as another program or an older build might leave it.
void makeDatabase(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper only, and the calling test runs on. ASSERT also
    // needs a function that returns void, which is why the helper hands nothing back.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_close(db);
}

// Gives each test a fresh folder of its own and removes it afterwards, so tests share neither a
// database nor a lock. Tests normally go through openStore(); those that need a damaged or foreign
// file put it at databasePath() before they open the store.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string;
        // afterwards `pattern` holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "mudlark-prefs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        // The data folder is named but not made, so a plain openStore() also checks that the store
        // creates it. Lying one level below root_, it leaves room beside it for other files of a
        // test.
        dir_ = (root_ / "data").string();
    }
    void TearDown() override { fs::remove_all(root_); }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed open
    // is therefore reported here with its error text, and the null pointer still goes back to the
    // test.
    std::unique_ptr<PreferenceStore> openStore() {
        PreferenceStore::OpenResult result = PreferenceStore::open(dir_);
        EXPECT_NE(result.store, nullptr) << result.error;
        // The move is written out because `store` is a member of a local; only a whole local is
        // moved implicitly, and a unique_ptr cannot be copied.
        return std::move(result.store);
    }
    // Has to match the file name the store picks itself; AbsentKeysReadAsTheirDefaults compares it
    // with path().
    fs::path databasePath() const { return fs::path(dir_) / "prefs.sqlite3"; }
    // Files that a damaged database was moved to, sorted by name.
    std::vector<fs::path> movedAside() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            // A moved database may bring its -wal and -shm companions along under the same name.
            // Leaving them out makes the list hold one entry for each damaged database.
            if (name.starts_with("prefs.sqlite3.corrupt-") && !name.ends_with("-wal") &&
                !name.ends_with("-shm")) {
                found.push_back(entry.path());
            }
        }
        // directory_iterator promises no order.
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path root_;
    std::string dir_;
};

TEST_F(PrefsTest, AbsentKeysReadAsTheirDefaults) {
    // Built without a folder, this store has no file, so its path is empty. It must answer reads
    // just as the store on disk does.
    PreferenceStore memory;
    auto disk = openStore();
    for (PreferenceStore* store : {&memory, disk.get()}) {
        EXPECT_EQ(store->getInt("Coins"), 0);
        EXPECT_EQ(store->getInt("Coins", 250), 250);
        EXPECT_EQ(store->getString("PlayerName"), "");
        EXPECT_FALSE(store->hasKey("Coins"));
    }
    EXPECT_EQ(memory.path(), "");
    EXPECT_EQ(disk->path(), databasePath().string());
}

// A key holds one value of one kind. Level goes from string to int and Name from int to string,
// and the checks after reopening show that the saved row was replaced as well, not only the value
// in memory.
TEST_F(PrefsTest, KeyOfTheOtherKindReadsAsAbsentAndASetReplacesTheKind) {
    auto store = openStore();
    store->setString("Level", "seven");
    EXPECT_TRUE(store->hasKey("Level"));
    EXPECT_EQ(store->getInt("Level", -1), -1);
    store->setInt("Level", 7);
    EXPECT_EQ(store->getString("Level"), "");
    store->setInt("Name", 3);
    store->setString("Name", "Ada");
    // The old store must be closed first. In `store = openStore()` the right side runs before the
    // old store is destroyed, so the one-process lock would still be held and the open refused.
    store.reset();

    store = openStore();
    EXPECT_EQ(store->getInt("Level"), 7);
    EXPECT_EQ(store->getString("Level"), "");
    EXPECT_EQ(store->getString("Name"), "Ada");
    EXPECT_EQ(store->getInt("Name", -1), -1);
}

TEST_F(PrefsTest, ValuesSurviveCloseAndReopen) {
    // Larger than SQLite's largest page of 65,536 bytes, so the value cannot fit in a single page.
    const std::string longText(200'000, 'x');
    // The s suffix keeps the full length of 12 characters; a plain C string would end at the NUL
    // after 6.
    const std::string withNul = "before\0after"s;
    {
        auto store = openStore();
        store->setInt("Max", std::numeric_limits<int32_t>::max());
        store->setInt("Min", std::numeric_limits<int32_t>::min());
        store->setInt("Zero", 0);
        store->setInt("Coins", 10);
        store->setInt("Coins", 990);  // the last set wins
        store->setString("Empty", "");
        store->setString("Long", longText);
        store->setString("Nul", withNul);
    }
    auto store = openStore();
    EXPECT_EQ(store->getInt("Max"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(store->getInt("Min"), std::numeric_limits<int32_t>::min());
    EXPECT_TRUE(store->hasKey("Zero"));
    // The default of 5 tells a stored zero from an absent key, which would read as 5.
    EXPECT_EQ(store->getInt("Zero", 5), 0);
    EXPECT_EQ(store->getInt("Coins"), 990);
    EXPECT_TRUE(store->hasKey("Empty"));
    EXPECT_EQ(store->getString("Long"), longText);
    EXPECT_EQ(store->getString("Nul"), withNul);
}

TEST_F(PrefsTest, KeysAreStoredAsTheyAreEvenWhenTheyLookLikeSql) {
    // Quotes, SQL fragments, LIKE wildcards, text outside ASCII, an empty key, a trailing space
    // and an embedded NUL: each would be changed, cut short or confused with another key if it
    // were pasted into a statement or treated as a C string.
    const std::string keys[] = {
        "O'Brien", "\"double\"", "'); DROP TABLE prefs; --", "key' OR '1'='1",  "ключ",
        "車🚙",     "",           "embedded\0nul"s,           "trailing space ", "%_*?",
    };
    {
        auto store = openStore();
        for (size_t i = 0; i < std::size(keys); ++i) {
            // Numbers start at 1, so none equals the default 0 of an absent key, and each key has
            // its own number, so two keys that fell together would show.
            store->setInt(keys[i], static_cast<int32_t>(i + 1));
            // The prefix keeps the string apart from the number, since a key holds only one kind.
            // The value repeats the awkward characters to test the value's path into the database
            // too.
            store->setString("s:" + keys[i], keys[i] + "'\"; --");
        }
    }
    auto store = openStore();
    for (size_t i = 0; i < std::size(keys); ++i) {
        SCOPED_TRACE("key '" + keys[i] + "'");
        EXPECT_EQ(store->getInt(keys[i]), static_cast<int32_t>(i + 1));
        EXPECT_EQ(store->getString("s:" + keys[i]), keys[i] + "'\"; --");
    }
    // A key cut at its NUL would have been stored as "embedded".
    EXPECT_FALSE(store->hasKey("embedded"));
}

TEST_F(PrefsTest, AKilledProcessLosesNothingThatWasSet) {
    // Exit code 3 means that the store did not open, 4 that the signal did not end the child. Both
    // fail the WIFSIGNALED check below.
    const int status = inChild([&] {
        PreferenceStore::OpenResult result = PreferenceStore::open(dir_);
        if (!result.store) {
            return 3;
        }
        result.store->setInt("Coins", 1500);
        result.store->setString("Car", "Jeep");
        result.store->setInt("Coins", 1750);
        std::raise(SIGKILL);  // no destructor, no checkpoint, no flush
        return 4;
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child exited with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    // Started before the open, so it also catches what the store logs while it opens. No lines at
    // all means that a database left by a killed process is taken up as normal, not treated as
    // damaged.
    LogCapture capture;
    auto store = openStore();  // the dead process's lock is gone with it
    EXPECT_EQ(store->getInt("Coins"), 1750);
    EXPECT_EQ(store->getString("Car"), "Jeep");
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(capture.lines().empty()) << capture.lines().front().text;
}

TEST_F(PrefsTest, ObserverHearsEverySetAfterTheStoreHoldsTheValue) {
    auto store = openStore();
    std::vector<std::pair<std::string, PreferenceStore::Value>> heard;
    // Reading the store from inside the callback proves the order: the new value must already be
    // in place when the observer is told. std::get throws if Coins arrives as another kind.
    store->setObserver([&](std::string_view key, const PreferenceStore::Value& value) {
        heard.emplace_back(std::string(key), value);
        if (key == "Coins") {
            EXPECT_EQ(store->getInt("Coins"), std::get<int32_t>(value));
        }
    });
    store->setInt("Coins", 5);
    store->setInt("Coins", 5);  // unchanged, but still a set
    store->setString("Car", "Buggy");
    const std::vector<std::pair<std::string, PreferenceStore::Value>> expected = {
        {"Coins", int32_t{5}}, {"Coins", int32_t{5}}, {"Car", std::string("Buggy")}};
    EXPECT_EQ(heard, expected);

    // An observer may replace itself while it runs.
    int replacementCalls = 0;
    // The running observer owns `padding`, and replacing the observer from within could destroy it
    // in mid-call. The string is read after the replacement to show that the store keeps the
    // callable alive until it returns.
    store->setObserver(
        [&, padding = std::string(64, 'p')](std::string_view, const PreferenceStore::Value&) {
            store->setObserver(
                [&](std::string_view, const PreferenceStore::Value&) { ++replacementCalls; });
            EXPECT_EQ(padding.size(), 64u);
        });
    // Setting A runs the first observer, which only installs its replacement; setting B runs the
    // replacement. The count must be 1, so the new observer may not be called for A as well.
    store->setInt("A", 1);
    store->setInt("B", 2);
    EXPECT_EQ(replacementCalls, 1);
}

TEST_F(PrefsTest, SecondOpenOfTheSameDirectoryIsRefused) {
    // Stays open through both refused attempts, so the lock is held by a live store each time.
    auto first = openStore();
    first->setInt("Coins", 7);
    const std::string message =
        "another Mudlark is already running with the data directory " + dir_;

    // The child leaves through _exit, so its inherited copy of `first` is never destroyed there
    // and cannot close anything on the parent's behalf.
    const int status = inChild([&] {
        LogCapture capture;
        PreferenceStore::OpenResult second = PreferenceStore::open(dir_);
        if (second.store) {
            return 3;
        }
        if (second.error != message) {
            return 4;
        }
        return capture.contains(LogLevel::Error, message) ? 0 : 5;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: opened, 4: wrong error text, 5: not logged";

    {
        // Tried in the same process as well, because some locks, such as fcntl record locks,
        // belong to the process and would let it in a second time.
        LogCapture capture;
        PreferenceStore::OpenResult sameProcess = PreferenceStore::open(dir_);
        EXPECT_EQ(sameProcess.store, nullptr);
        EXPECT_EQ(sameProcess.error, message);
    }
    first->setInt("Coins", 8);  // the refused opens did not disturb the first
    first.reset();
    auto again = openStore();
    EXPECT_EQ(again->getInt("Coins"), 8);
}

TEST_F(PrefsTest, DataDirectoryThatCannotBeMadeIsRefused) {
    // A regular file at the path stops the folder from being made even for root, which permission
    // bits would not.
    writeFile(root_ / "file", "not a directory");
    LogCapture capture;
    PreferenceStore::OpenResult result = PreferenceStore::open((root_ / "file").string());
    EXPECT_EQ(result.store, nullptr);
    EXPECT_NE(result.error.find((root_ / "file").string()), std::string::npos) << result.error;
    EXPECT_TRUE(capture.contains(LogLevel::Error, (root_ / "file").string()));
}

// A database file whose content this game cannot use, as a case: how to make it.
struct DamagedCase {
    // Becomes part of the test's name, with every character other than a letter or digit turned
    // into '_', so names must still differ after that change.
    const char* name;
    // Expects the folder of `database` to exist already.
    std::function<void(const fs::path& database)> make;
};

// Returns the bytes of a sound database in the store's own layout, for the cases that cut or
// overwrite it. Its 300 rows of 100 characters come to at least 30,000 bytes, so both half the
// file and an offset of 12,388 lie well inside it.
std::string sqliteFileWithRows() {
    const fs::path scratch = fs::temp_directory_path() /
                             ("mudlark-prefs-rows-" + std::to_string(::getpid()) + ".sqlite3");
    // A leftover file of the same name would already hold the table and make CREATE TABLE fail.
    fs::remove(scratch);
    std::string sql =
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ivalue INTEGER, "
        "svalue TEXT); BEGIN;";
    // The keys run from k0 to k299; the damage test asks for k1 to see that nothing was carried
    // over. All rows go into one transaction, which spares a commit for each.
    for (int i = 0; i < 300; ++i) {
        sql += "INSERT INTO prefs VALUES('k" + std::to_string(i) + "', 1, NULL, '" +
               std::string(100, 'v') + "');";
    }
    sql += "COMMIT;";
    makeDatabase(scratch, sql);
    std::string bytes = readFile(scratch);
    fs::remove(scratch);
    return bytes;
}

// Three sorts of damage: bytes that are no database, databases cut or overwritten, and sound
// databases whose tables are not the store's. All must end the same way, moved aside with an empty
// store in their place.
const DamagedCase DamagedCases[] = {
    {"garbage",
     [](const fs::path& db) {
         std::string bytes;
         for (int i = 0; i < 5000; ++i) {
             // The formula gives the same bytes in each run, beginning 0, 138, 25, so the file
             // does not start with SQLite's header text.
             bytes += static_cast<char>((i * 7919) % 251);
         }
         writeFile(db, bytes);
     }},
    {"truncated",
     [](const fs::path& db) {
         // The header and the first pages survive, but the later pages they refer to are gone.
         const std::string bytes = sqliteFileWithRows();
         writeFile(db, bytes.substr(0, bytes.size() / 2));
     }},
    {"header only", [](const fs::path& db) { writeFile(db, sqliteFileWithRows().substr(0, 100)); }},
    {"damaged page",
     [](const fs::path& db) {
         std::string bytes = sqliteFileWithRows();
         // With SQLite's default page size of 4096, offset 12,388 lies 100 bytes into the fourth
         // page. The size stays the same and the first page, with header and schema, is intact, so
         // the damage shows only when the later pages are read.
         bytes.replace(3 * 4096 + 100, 500, 500, 'Z');
         writeFile(db, bytes);
     }},
    {"other layout",
     [](const fs::path& db) {
         // The table has the expected name but other columns. Its key 'a' is looked up later and
         // must not be found.
         makeDatabase(db,
                      "CREATE TABLE prefs(name TEXT, value); INSERT INTO prefs VALUES('a', 1);");
     }},
    {"key not the primary key",
     [](const fs::path& db) {
         // The columns carry the right names, but without a primary key nothing stops one key from
         // having two rows.
         makeDatabase(db,
                      "CREATE TABLE prefs(key TEXT, kind INTEGER, ivalue INTEGER, svalue TEXT);");
     }},
    {"another program's database",
     [](const fs::path& db) {
         // A sound file with no prefs table at all: it must be moved away whole, not have the
         // store's table added to it.
         makeDatabase(db, "CREATE TABLE songs(title TEXT); INSERT INTO songs VALUES('x');");
     }},
};

class DamagedDatabase : public PrefsTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedDatabase, IsMovedAsideWithBothPathsLoggedAndTheStoreStartsEmpty) {
    fs::create_directories(dir_);
    GetParam().make(databasePath());
    // Read before the open, because afterwards a new database stands at this path.
    const std::string original = readFile(databasePath());

    {
        LogCapture capture;
        auto store = openStore();
        ASSERT_NE(store, nullptr);
        EXPECT_FALSE(store->hasKey("k1"));
        EXPECT_FALSE(store->hasKey("a"));

        const std::vector<fs::path> moved = movedAside();
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(readFile(moved[0]), original) << "the moved file must keep every byte";
        EXPECT_TRUE(capture.contains(LogLevel::Error, bracketed(databasePath())));
        EXPECT_TRUE(capture.contains(LogLevel::Error, bracketed(moved[0])));
        ASSERT_FALSE(capture.lines().empty());
        EXPECT_TRUE(capture.lines()[0].text.starts_with("prefs: ")) << capture.lines()[0].text;

        store->setInt("Coins", 42);
    }
    // The second open shows that the replacement is an ordinary database: the value is there,
    // nothing is logged and no second file is moved aside.
    LogCapture capture;
    auto store = openStore();
    EXPECT_EQ(store->getInt("Coins"), 42);
    EXPECT_TRUE(capture.lines().empty()) << capture.lines().front().text;
    EXPECT_EQ(movedAside().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedDatabase, ::testing::ValuesIn(DamagedCases),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "another program's database" becomes another_program_s_database.
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c) {
                                 // isalnum is undefined for negative values, which a plain char
                                 // may hold; hence the cast.
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

TEST_F(PrefsTest, DamagedDatabaseTakesItsWriteAheadLogAlong) {
    fs::create_directories(dir_);
    writeFile(databasePath(), "not a database at all, but long enough to have a header......");
    // SQLite finds a log by its name, the database path plus "-wal". Left behind, this one would
    // lie next to the new database as if it belonged to it, so it must move along and keep its
    // suffix.
    writeFile(databasePath().string() + "-wal", "the log that belongs to it");
    LogCapture capture;
    auto store = openStore();
    const std::vector<fs::path> moved = movedAside();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(readFile(moved[0].string() + "-wal"), "the log that belongs to it");
    store->setInt("Coins", 1);
    store.reset();
    EXPECT_EQ(openStore()->getInt("Coins"), 1);
}

TEST_F(PrefsTest, RepeatedDamageKeepsEveryMovedFile) {
    fs::create_directories(dir_);
    LogCapture capture;
    // Each round overwrites the database the previous round created; the store closes at the end
    // of the loop body, which frees the lock. The rounds may all fall within one second, so the
    // moved files need names that differ even then.
    for (const char* garbage : {"first garbage", "second garbage", "third garbage"}) {
        writeFile(databasePath(), std::string(garbage) + std::string(200, '#'));
        auto store = openStore();
    }
    std::vector<std::string> contents;
    for (const fs::path& path : movedAside()) {
        contents.push_back(readFile(path).substr(0, 5));
    }
    // Sorted by content, so the check does not depend on how the moved files are named. Five
    // characters are enough to tell them apart, which is why "second" appears as "secon".
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first", "secon", "third"}));
}

TEST_F(PrefsTest, RowsOfAnUnknownKindAreSkippedAndLeftInTheFile) {
    fs::create_directories(dir_);
    // One good row and three the store cannot use: an unknown kind 9, a number above the int32
    // maximum of 2,147,483,647, and text in the integer column, which SQLite keeps as text because
    // it does not look like a number.
    makeDatabase(databasePath(),
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                 "ivalue INTEGER, svalue TEXT);"
                 "INSERT INTO prefs VALUES('Coins', 0, 12, NULL);"
                 "INSERT INTO prefs VALUES('Future', 9, 1, 'x');"
                 "INSERT INTO prefs VALUES('Huge', 0, 5000000000, NULL);"
                 "INSERT INTO prefs VALUES('TextInt', 0, 'twelve', NULL);");
    {
        LogCapture capture;
        auto store = openStore();
        EXPECT_EQ(store->getInt("Coins"), 12);
        EXPECT_FALSE(store->hasKey("Future"));
        EXPECT_FALSE(store->hasKey("Huge"));
        EXPECT_FALSE(store->hasKey("TextInt"));
        EXPECT_TRUE(capture.contains(LogLevel::Warning, "'Future'"));
        EXPECT_TRUE(movedAside().empty());
    }
    // Counted through SQLite directly, since the store does not show the rows it skipped. All 4
    // must remain: Coins and the three unusable ones.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(databasePath().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 4);
    // The statement has to be finalized first; sqlite3_close refuses to close a connection that
    // still has one.
    sqlite3_finalize(count);
    sqlite3_close(db);
}

// The file size limit makes the database's writes fail as a full disk does.
TEST_F(PrefsTest, FailedWriteIsLoggedAndTheValueKeptUntilAWriteSucceeds) {
    // 1,048,576 bytes, sixteen times the limit of 65,536 set below, so the write cannot fit.
    const std::string big(1 << 20, 'b');
    // Runs in a child because the file size limit and the ignored signal apply to the whole
    // process.
    const int status = inChild([&] {
        // By default this signal ends a process that writes past the limit. Ignored, the write
        // returns an error instead, which the store can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        auto store = PreferenceStore::open(dir_).store;
        if (!store) {
            return 3;
        }
        // Saved before the limit applies; the last check makes sure that the failed write did not
        // harm it.
        store->setInt("Coins", 1);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered, since an unprivileged process may raise it again as far
        // as the hard limit.
        const rlimit saved = limit;
        limit.rlim_cur = 64 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        {
            LogCapture capture;
            store->setString("Garage", big);
            if (!capture.contains(LogLevel::Error, "'Garage'") ||
                !capture.contains(LogLevel::Error, store->path())) {
                return 4;
            }
        }
        if (store->getString("Garage") != big) {
            return 5;
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        store->setString("Garage", big);  // the same value, but it was never saved
        store.reset();
        store = PreferenceStore::open(dir_).store;
        if (!store || store->getString("Garage") != big || store->getInt("Coins") != 1) {
            return 6;
        }
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "3: no store, 4: error not logged with key and path, 5: value lost in memory, "
           "6: value not saved after the disk had room again";
}

TEST_F(PrefsTest, AnUnusableDatabaseLogsEverySetAsNotSaved) {
    fs::create_directories(databasePath());  // a folder where the file should be
    LogCapture capture;
    auto store = openStore();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(capture.contains(LogLevel::Error, "preferences will not be saved this run"));
    // The second round sets the same values again. Two rounds of two keys must give 4 lines, so a
    // repeated set may not pass in silence.
    for (int i = 0; i < 2; ++i) {
        store->setInt("Coins", 5);
        store->setString("Garage", "x");
    }
    size_t notSaved = 0;
    for (const LogLine& line : capture.lines()) {
        // Each line that meets all three conditions adds 1, as the bool converts to a number.
        notSaved += line.level == LogLevel::Error &&
                    line.text.find("cannot save '") != std::string::npos &&
                    line.text.find("kept for this run only") != std::string::npos;
    }
    EXPECT_EQ(notSaved, 4u);
    EXPECT_EQ(store->getInt("Coins"), 5);
    // Unlike a damaged file, the folder is left where it is.
    EXPECT_TRUE(fs::is_directory(databasePath()));
}

// A read-only file system needs a mount of its own: a child process in a private mount
// namespace mounts a small tmpfs over the data folder and makes it read-only. Skipped where the
// test may not mount (no privilege, no user namespaces).
TEST_F(PrefsTest, AReadOnlyDataFolderIsReadAsItIsAndSaysNothingWillBeSaved) {
    // The mount below needs an existing folder to cover.
    fs::create_directories(dir_);
    const int status = inChild([&] {
        // A mount namespace alone needs privilege. The second try adds a user namespace, in which
        // an ordinary user may be allowed to mount.
        if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            // 77 stands for "may not mount here" and is kept apart from the failure codes 3 to 7;
            // the parent turns it into a skip.
            return 77;
        }
        // Made private first, so that the tmpfs is not passed on to the parent's namespace. It
        // vanishes with the child, and TearDown sees the plain folder.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=4m") != 0) {
            return 77;
        }
        {
            // The block closes the store before the remount, because a file system with files open
            // for writing cannot be made read-only.
            auto store = PreferenceStore::open(dir_).store;
            if (!store) {
                return 3;
            }
            store->setInt("Coins", 250);
            store->setString("Garage", "1,0,0,0");
        }
        if (::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            return 77;
        }
        // Started after the first store is gone, so it holds only the lines of the read-only open
        // and what follows.
        LogCapture capture;
        auto opened = PreferenceStore::open(dir_);
        if (!opened.store) {
            return 4;
        }
        PreferenceStore& store = *opened.store;
        if (!store.readOnly() || store.getInt("Coins") != 250 ||
            store.getString("Garage") != "1,0,0,0") {
            return 5;
        }
        if (!capture.contains(LogLevel::Warning, "progress will not be saved this run")) {
            return 6;
        }
        // The set must change the value in memory even though it cannot be saved.
        store.setInt("Coins", 300);
        if (store.getInt("Coins") != 300 ||
            !capture.contains(LogLevel::Error,
                              "cannot save 'Coins': the data folder is read-only")) {
            return 7;
        }
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "no permission to mount a read-only file system here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "3: no store, 4: the read-only folder was refused, 5: values not read, "
           "6: no line saying progress will not be saved, 7: a set not logged as unsaved";
}

}  // namespace
}  // namespace mudlark::platform
