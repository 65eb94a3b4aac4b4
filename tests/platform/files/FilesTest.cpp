// FileStore: round trips, refused names, and writes that are cut off (by failure or by a
// killed process) leaving the old file whole.
#include "platform/files/Files.h"

#include "platform/log/Log.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

namespace mudlark::platform {
namespace {

namespace fs = std::filesystem;

// Each test works in a new temporary folder of its own, which is deleted with its contents
// afterwards, so exact folder listings can be compared.
class FileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string, and
        // root_ may only be taken from that string after the call.
        std::string pattern = (fs::temp_directory_path() / "mudlark-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    // Gives the bare names of all entries, folders and dot files included, so a leftover temporary
    // file shows up. The set makes the comparison independent of the order the system lists them
    // in.
    std::set<std::string> listing(const fs::path& folder) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    fs::path root_;
};

TEST_F(FileStoreTest, TextAndBytesRoundTrip) {
    FileStore store(root_.string());
    // Zero bytes in the middle and at the end would be lost if the data were handled as a C
    // string.
    const std::vector<uint8_t> bytes = {0x89, 'P', 0, 0xFF, '\n', 0};
    const std::string text = "{\"Version\": 3}\r\n\xC3\xA9";  // kept byte for byte

    EXPECT_TRUE(store.writeBytes("icon_0.png", bytes));
    EXPECT_TRUE(store.writeText("descriptor.json", text));
    // An empty file must read back as an empty string, which is a different answer from the
    // nullopt of a missing file.
    EXPECT_TRUE(store.writeText("empty.txt", ""));

    EXPECT_EQ(store.readBytes("icon_0.png"), bytes);
    EXPECT_EQ(store.readText("descriptor.json"), text);
    EXPECT_EQ(store.readText("empty.txt"), "");
    // Comparing the whole listing also shows that finished writes leave no temporary files.
    EXPECT_EQ(listing(root_),
              (std::set<std::string>{"icon_0.png", "descriptor.json", "empty.txt"}));

    // A shorter text over a longer one: any tail of the old content would show in the read.
    EXPECT_TRUE(store.writeText("descriptor.json", "short"));
    EXPECT_EQ(store.readText("descriptor.json"), "short");
}

TEST_F(FileStoreTest, LargeFilesRoundTrip) {
    FileStore store(root_.string());
    // The 17 extra bytes keep the size off a round block boundary, so the last piece is a short
    // one.
    std::vector<uint8_t> big(3 * 1024 * 1024 + 17);
    for (size_t i = 0; i < big.size(); ++i) {
        // The first term alone repeats every 256 bytes. Adding i >> 12 shifts the pattern at each
        // 4096-byte step, so neighbouring blocks differ and a swapped or repeated one is noticed.
        big[i] = static_cast<uint8_t>(i * 131 + (i >> 12));
    }
    ASSERT_TRUE(store.writeBytes("big.bin", big));
    EXPECT_EQ(store.readBytes("big.bin"), big);
}

TEST_F(FileStoreTest, TheFolderIsCreatedOnFirstWriteOnly) {
    // Two levels are missing here, so the first write has to create both.
    const fs::path folder = root_ / "data" / "persistent";
    FileStore store(folder.string() + "//");
    // Trailing slashes are dropped, otherwise pathOf would give doubled separators.
    EXPECT_EQ(store.folder(), folder.string());
    EXPECT_EQ(store.pathOf("a.json"), (folder / "a.json").string());

    // Asking for or removing a file must not create the folder as a side effect.
    EXPECT_FALSE(store.exists("a.json"));
    EXPECT_FALSE(store.remove("a.json"));
    EXPECT_FALSE(fs::exists(folder));

    EXPECT_TRUE(store.writeText("a.json", "1"));
    EXPECT_TRUE(store.exists("a.json"));
    EXPECT_TRUE(store.remove("a.json"));
    EXPECT_FALSE(store.exists("a.json"));
    // remove reports whether a file was there to delete, so the second call is false.
    EXPECT_FALSE(store.remove("a.json"));
}

TEST_F(FileStoreTest, MissingOrOddFilesReadAsNothingAndAreLogged) {
    FileStore store(root_.string());
    fs::create_directory(root_ / "subfolder");

    LogCapture capture;
    // nullopt stands for "could not be read" and cannot be confused with an empty file.
    EXPECT_EQ(store.readText("missing.json"), std::nullopt);
    EXPECT_EQ(store.readBytes("subfolder"), std::nullopt);
    EXPECT_FALSE(store.exists("subfolder"));
    EXPECT_TRUE(capture.contains(LogLevel::Warning, "files: [" + (root_ / "missing.json").string() +
                                                        "] cannot read: No such file"));
    EXPECT_TRUE(capture.contains(LogLevel::Warning, "subfolder] cannot read: not a regular file"));

    // A directory where the file should go: the write fails, the directory stays.
    EXPECT_FALSE(store.writeText("subfolder", "x"));
    EXPECT_TRUE(fs::is_directory(root_ / "subfolder"));
    // The refused write must also have cleared away its own temporary file.
    EXPECT_EQ(listing(root_), std::set<std::string>{"subfolder"});
}

TEST_F(FileStoreTest, FilesLargerThanTheReadLimitAreRefusedWithoutReadingThem) {
    FileStore store(root_.string());
    // A sparse terabyte costs no disk; reading it would cost more memory than the machine has.
    for (const auto& [name, size] : {std::pair<std::string, off_t>{"huge.json", off_t(1) << 40},
                                     {"just-over.json", off_t(MaxDataFileBytes) + 1}}) {
        SCOPED_TRACE(name);
        FILE* f = std::fopen((root_ / name).c_str(), "w");
        ASSERT_NE(f, nullptr);
        // ftruncate extends the empty file to the wanted size without writing data, which leaves
        // it sparse.
        ASSERT_EQ(::ftruncate(fileno(f), size), 0);
        std::fclose(f);
        LogCapture capture;
        EXPECT_EQ(store.readText(name), std::nullopt);
        EXPECT_EQ(store.readBytes(name), std::nullopt);
        EXPECT_TRUE(capture.contains(LogLevel::Warning, name + "] cannot read: larger than the "
                                                               "limit of 16777216 bytes"));
    }
    // The limit is inclusive: a file of exactly this size is still read, one byte more is refused
    // as above.
    ASSERT_TRUE(store.writeText("at-limit.json", std::string(MaxDataFileBytes, 'x')));
    EXPECT_EQ(store.readText("at-limit.json")->size(), MaxDataFileBytes);

    std::string error;
    // This function takes a full path and its own limit, and hands the reason back through error.
    EXPECT_EQ(readWholeFile((root_ / "huge.json").string(), 100, error), std::nullopt);
    EXPECT_EQ(error, "cannot read: larger than the limit of 100 bytes");
    // A folder is reported as such and not as a matter of size, even with this small limit.
    EXPECT_EQ(readWholeFile(root_.string(), 100, error), std::nullopt);
    EXPECT_EQ(error, "cannot read: not a regular file (a folder)");
}

TEST_F(FileStoreTest, NamesThatAreNotPlainFileNamesAreRefused) {
    const fs::path folder = root_ / "store";
    FileStore store(folder.string());
    // Besides path separators and dot names, the list holds a name with a zero byte inside, built
    // with its length of 8 because a plain literal would stop at "nul". The last entry has the
    // shape of a write's temporary file, and the one before it is a single character too long.
    const std::string refused[] = {
        "",
        ".",
        "..",
        "../escape.json",
        "sub/file.json",
        "/etc/passwd",
        "back\\slash",
        std::string("nul\0.png", 8),
        "a..b",
        std::string(MaxFileNameLength + 1, 'x'),
        ".descriptor.json.123-4.partial",
    };
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        LogCapture capture;
        EXPECT_FALSE(store.writeText(name, "x"));
        EXPECT_FALSE(store.writeBytes(name, std::vector<uint8_t>{1}));
        EXPECT_FALSE(store.exists(name));
        EXPECT_EQ(store.readText(name), std::nullopt);
        EXPECT_EQ(store.readBytes(name), std::nullopt);
        EXPECT_FALSE(store.remove(name));
        // A refused name gives an empty path, so callers have to check for that before using it.
        EXPECT_EQ(store.pathOf(name), "");
        // Seven calls were made on the name (two writes, two reads, exists, remove and pathOf),
        // and each logs exactly one line.
        EXPECT_EQ(capture.lines().size(), 7u);
        EXPECT_TRUE(capture.contains(LogLevel::Error, "refused file name"));
    }
    EXPECT_FALSE(fs::exists(folder));  // nothing was written anywhere
    // One level above the store folder is where "../escape.json" would have landed.
    EXPECT_FALSE(fs::exists(root_ / "escape.json"));

    // The longest permitted name still works, which pins the limit from the other side.
    const std::string longest(MaxFileNameLength, 'x');
    EXPECT_TRUE(store.writeText(longest, "fits"));
    EXPECT_EQ(store.readText(longest), "fits");
}

TEST_F(FileStoreTest, AFailedWriteKeepsTheOldFileAndCleansUp) {
    FileStore store(root_.string());
    ASSERT_TRUE(store.writeText("descriptor.json", "old"));

    // A mebibyte is large enough for the write to report progress more than once, so it can be
    // stopped with part of the data already out.
    const std::string big(1024 * 1024, 'n');
    size_t calls = 0;
    // The hook receives the number of bytes written so far, and returning false makes the write
    // fail. Here that happens once 524288 bytes are reached.
    store.setWriteProgressHookForTesting([&](size_t written) {
        ++calls;
        return written < big.size() / 2;  // fails half-way, like a full disk
    });
    LogCapture capture;
    EXPECT_FALSE(store.writeText("descriptor.json", big));
    // More than one call proves that the failure came after a first part had been written, not
    // before the start.
    EXPECT_GT(calls, 1u);
    EXPECT_TRUE(capture.contains(LogLevel::Warning, "descriptor.json] cannot write: stopped"));

    EXPECT_EQ(store.readText("descriptor.json"), "old");
    // Only the old file is left, so the partial one was removed.
    EXPECT_EQ(listing(root_), std::set<std::string>{"descriptor.json"});
}

TEST_F(FileStoreTest, AProcessKilledMidWriteLeavesTheOldFile) {
    FileStore store(root_.string());
    ASSERT_TRUE(store.writeText("descriptor.json", "old"));

    // The pipe tells the parent when the child is in the middle of its write, so no timed wait is
    // needed.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not return into the test runner. It either stays in the hook until it is
    // killed or leaves through _exit, which skips the exit handlers inherited from the parent.
    if (child == 0) {
        // Half a large file goes to disk, then the child waits to be killed.
        FileStore writer(root_.string());
        // The first progress call sends one byte to the parent and then never returns, which holds
        // the write open with its temporary file unfinished.
        writer.setWriteProgressHookForTesting([&](size_t) {
            const char byte = 'w';
            (void)!::write(ready[1], &byte, 1);
            // pause returns when a signal handler has run, hence the loop.
            for (;;) {
                ::pause();
            }
            return true;
        });
        writer.writeText("descriptor.json", std::string(4 * 1024 * 1024, 'n'));
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    // The parent has closed its own writing end, so if the child dies early this read returns 0
    // and the test fails instead of hanging.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child did not start writing";
    ::close(ready[0]);
    // SIGKILL cannot be caught, so none of the child's clean-up code runs.
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    // Waiting reaps the child and makes sure it is gone before the folder is inspected.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Confirms that the signal ended the child and that it did not reach _exit.
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(store.readText("descriptor.json"), "old");
    // The killed write's temporary file stays behind under a name no read returns.
    std::set<std::string> names = listing(root_);
    // Exactly the old file and the one stray are expected; taking out the known name leaves the
    // stray's.
    ASSERT_EQ(names.size(), 2u);
    names.erase("descriptor.json");
    const std::string stray = *names.begin();
    EXPECT_TRUE(stray.starts_with(".descriptor.json.") && stray.ends_with(".partial")) << stray;
    // A size above zero shows that the kill struck after data had reached the file.
    EXPECT_GT(fs::file_size(root_ / stray), 0u);
    {
        LogCapture capture;
        EXPECT_EQ(store.readText(stray), std::nullopt);
    }

    // Later writes go on as usual.
    EXPECT_TRUE(store.writeText("descriptor.json", "new"));
    EXPECT_EQ(store.readText("descriptor.json"), "new");
}

}  // namespace
}  // namespace mudlark::platform
