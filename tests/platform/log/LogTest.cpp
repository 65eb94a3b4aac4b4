// The platform log: stderr format, the in-run record, LogCapture, and sinks that change the sink
// list while a line is being delivered.
#include "platform/log/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace mudlark::platform {
namespace {

// Points file descriptor 2 at a temporary file for the fixture's lifetime.
class StderrToFile {
public:
    // The process id in the file name keeps test processes that run at the same time apart.
    StderrToFile() {
        path_ = (std::filesystem::temp_directory_path() /
                 ("mudlark-log-stderr-" + std::to_string(::getpid())))
                    .string();
        // Text already buffered belongs to the old target, so it must go out before descriptor 2
        // is switched.
        std::fflush(stderr);
        saved_ = ::dup(2);
        std::FILE* file = std::fopen(path_.c_str(), "w");
        ::dup2(::fileno(file), 2);
        // Descriptor 2 is now a duplicate with a life of its own, so closing the stream leaves the
        // redirection in place.
        std::fclose(file);
    }
    ~StderrToFile() {
        // Flushed while descriptor 2 still points at the file; later, the buffered text would land
        // on the real stderr.
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        std::filesystem::remove(path_);
    }
    // Returns everything written so far. Each call opens the file anew and reads from the start,
    // so it can be called repeatedly while the redirection goes on.
    std::string text() const {
        std::fflush(stderr);
        std::ifstream in(path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string path_;
    // A duplicate of the original descriptor 2, owned by this object and closed once it has been
    // put back.
    int saved_;
};

class LogTest : public ::testing::Test {
protected:
    // The switch and the record are shared by the whole process, so each test starts from a known
    // state instead of what the last one left.
    void SetUp() override {
        log::setStderrEnabled(true);
        log::clearRecord();
    }
    void TearDown() override { log::setStderrEnabled(true); }
};

TEST(LogLevelName, NamesEveryLevel) {
    const std::pair<LogLevel, std::string_view> cases[] = {
        {LogLevel::Info, "info"}, {LogLevel::Warning, "warning"}, {LogLevel::Error, "error"}};
    for (const auto& [level, name] : cases) {
        EXPECT_EQ(logLevelName(level), name);
    }
}

TEST_F(LogTest, StderrGetsOneLinePerWriteWithTheLevelInBrackets) {
    StderrToFile capture;
    log::warning("wheel lost contact");
    log::error("prefs: [/tmp/x] cannot save");
    log::info("ready");
    // Brackets inside a message pass through unchanged; only the level prefix and the line end are
    // added.
    EXPECT_EQ(capture.text(),
              "[warning] wheel lost contact\n[error] prefs: [/tmp/x] cannot save\n[info] ready\n");
}

TEST_F(LogTest, StderrCanBeSwitchedOffWhileSinksAndRecordStillGetLines) {
    StderrToFile capture;
    std::vector<std::string> seen;
    // The sink refers to a local vector, so it has to be removed before the test returns.
    const int id = log::addSink([&](const LogLine& line) { seen.push_back(line.text); });
    log::setStderrEnabled(false);
    EXPECT_FALSE(log::stderrEnabled());
    log::info("quiet");
    log::removeSink(id);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(seen, std::vector<std::string>{"quiet"});
    EXPECT_TRUE(log::recordContains("quiet"));
}

TEST_F(LogTest, RecordKeepsEveryLineInOrderUntilCleared) {
    LogCapture quiet;
    log::info("first");
    log::write(LogLevel::Error, "second line");
    ASSERT_EQ(log::record().size(), 2u);
    EXPECT_EQ(log::record()[0].level, LogLevel::Info);
    EXPECT_EQ(log::record()[1].level, LogLevel::Error);
    EXPECT_EQ(log::record()[1].text, "second line");
    // The text spans two words, which shows that the search is a plain substring match.
    EXPECT_TRUE(log::recordContains("nd li"));
    EXPECT_FALSE(log::recordContains("third"));
    log::clearRecord();
    EXPECT_TRUE(log::record().empty());
    EXPECT_FALSE(log::recordContains("first"));
}

TEST_F(LogTest, CaptureCollectsLinesAndKeepsThemOffStderrForItsLifetimeOnly) {
    // Declared before the captures, so it is still redirecting stderr after both are gone.
    StderrToFile stderrFile;
    {
        LogCapture outer;
        log::info("one");
        {
            LogCapture inner;
            log::warning("two");
            // The inner capture sees only lines written during its own life, so "one" is not in
            // it. The outer one gets all three, including the line written while the inner was
            // active.
            EXPECT_EQ(inner.lines().size(), 1u);
            EXPECT_TRUE(inner.contains(LogLevel::Warning, "tw"));
            EXPECT_FALSE(inner.contains(LogLevel::Error, "two"));
            EXPECT_FALSE(inner.contains("one"));
        }
        log::error("three");  // the inner capture is gone; the outer one still silences
        ASSERT_EQ(outer.lines().size(), 3u);
        EXPECT_EQ(outer.lines()[2].text, "three");
        EXPECT_TRUE(outer.contains("two"));
    }
    EXPECT_EQ(stderrFile.text(), "");
    log::info("audible");
    EXPECT_EQ(stderrFile.text(), "[info] audible\n");
}

TEST_F(LogTest, CaptureLeavesStderrOffWhenItWasOffBefore) {
    log::setStderrEnabled(false);
    { LogCapture capture; }
    // A capture puts back the setting it found; it does not simply switch stderr on.
    EXPECT_FALSE(log::stderrEnabled());
}

TEST_F(LogTest, RemovedSinkGetsNoMoreLines) {
    LogCapture quiet;
    int calls = 0;
    const int id = log::addSink([&](const LogLine&) { ++calls; });
    log::info("a");
    log::removeSink(id);
    log::info("b");
    EXPECT_EQ(calls, 1);
}

TEST_F(LogTest, RemovingAnUnknownSinkIsReportedAndHarmless) {
    LogCapture capture;
    // The id is real at first, so its second removal must warn just as an id that was never given
    // out does.
    const int id = log::addSink([](const LogLine&) {});
    log::removeSink(id);
    log::removeSink(id);
    log::removeSink(12345);
    EXPECT_TRUE(capture.contains(LogLevel::Warning, "removeSink(12345): no such sink"));
    EXPECT_TRUE(capture.contains(LogLevel::Warning,
                                 "removeSink(" + std::to_string(id) + "): no such sink"));
}

// Sinks that change the sink list from inside delivery. Each sink's state lives on the heap
// (captured shared_ptr), so a sink destroyed while it runs shows up under AddressSanitizer.
class SinkChangesDuringDelivery : public LogTest {
protected:
    // Shared between the test and its sinks, so the counts can still be read after a sink has been
    // removed.
    struct Counter {
        int calls = 0;
        std::vector<std::string> texts;
    };
    // Registers a counting sink and notes its id for TearDown. The id is also returned for tests
    // that remove the sink themselves. Several sinks may share one counter, which then adds up
    // their calls.
    int addCounting(std::shared_ptr<Counter> counter) {
        ids_.push_back(log::addSink([counter](const LogLine& line) {
            ++counter->calls;
            counter->texts.push_back(line.text);
        }));
        return ids_.back();
    }
    void SetUp() override {
        // The base comes first because it switches stderr on; the other way round, the next line
        // would be undone.
        LogTest::SetUp();
        log::setStderrEnabled(false);
    }
    void TearDown() override {
        {
            LogCapture quiet;  // removing an already removed sink warns
            for (int id : ids_) {
                log::removeSink(id);
            }
        }
        LogTest::TearDown();
    }
    // Ids to remove in TearDown. Some may already be gone by then, which costs only a warning.
    std::vector<int> ids_;
};

TEST_F(SinkChangesDuringDelivery, SinkRemovingItselfDoesNotSkipTheNextSink) {
    auto self = std::make_shared<Counter>();
    auto next = std::make_shared<Counter>();
    // The sink needs its own id, but addSink returns it only after the lambda is built. The shared
    // int is filled in afterwards and read through the pointer.
    auto id = std::make_shared<int>(0);
    *id = log::addSink([self, id](const LogLine& line) {
        ++self->calls;
        log::removeSink(*id);
        self->texts.push_back(line.text);  // still alive: removal must not destroy a running sink
    });
    addCounting(next);
    log::info("a");
    log::info("b");
    EXPECT_EQ(self->calls, 1);
    // The sink right behind the removed one must still get "a". A list that closed the gap during
    // the loop would step over it, giving 1.
    EXPECT_EQ(next->calls, 2);
}

TEST_F(SinkChangesDuringDelivery, SinkRemovedByAnEarlierSinkIsNotCalledForTheSameLine) {
    auto later = std::make_shared<Counter>();
    // Filled in once the second sink exists. The order of registration matters: the remover has to
    // run before the sink it removes.
    auto laterId = std::make_shared<int>(0);
    ids_.push_back(log::addSink([laterId](const LogLine& line) {
        if (line.text == "drop") {
            log::removeSink(*laterId);
        }
    }));
    *laterId = addCounting(later);
    log::info("keep");
    log::info("drop");
    log::info("after");
    // "drop" is missing as well: the removal takes effect within the delivery already in progress.
    EXPECT_EQ(later->texts, std::vector<std::string>{"keep"});
}

TEST_F(SinkChangesDuringDelivery, SinkAddedDuringDeliveryGetsTheFollowingLines) {
    auto added = std::make_shared<Counter>();
    bool done = false;
    // The flag makes the sink add its 16 sinks once only, not again for each line.
    ids_.push_back(log::addSink([&, added](const LogLine&) {
        if (!done) {
            done = true;
            // Enough sinks that the list would have to grow while a sink in it is running.
            for (int i = 0; i < 16; ++i) {
                addCounting(added);
            }
        }
    }));
    log::info("first");
    log::info("second");
    // The 16 new sinks share one counter and each is called once, for "second". Had they also
    // received "first", the count would be 32.
    EXPECT_EQ(added->calls, 16);
    EXPECT_EQ(added->texts.front(), "second");
}

TEST_F(SinkChangesDuringDelivery, SinkWritingALineDeliversBothToEverySink) {
    auto counter = std::make_shared<Counter>();
    ids_.push_back(log::addSink([](const LogLine& line) {
        // The nested line comes back to this same sink, so without the test on the text it would
        // keep writing without end.
        if (line.text == "outer") {
            log::warning("inner");
        }
    }));
    addCounting(counter);
    log::info("outer");
    // The nested write is delivered in full before the outer line moves on to the next sink, so
    // the counter sees "inner" first.
    EXPECT_EQ(counter->texts, (std::vector<std::string>{"inner", "outer"}));
    ASSERT_EQ(log::record().size(), 2u);
    // The record has the opposite order, because a line is recorded before the sinks are called.
    EXPECT_EQ(log::record()[0].text, "outer");
}

TEST_F(SinkChangesDuringDelivery, SinkAddedAndRemovedInTheSameDeliveryIsNeverCalled) {
    auto ghost = std::make_shared<Counter>();
    ids_.push_back(log::addSink([&](const LogLine& line) {
        if (line.text == "now") {
            // The sink is gone before the delivery of "now" could reach it. Its id stays in ids_,
            // so TearDown removes it a second time.
            log::removeSink(addCounting(ghost));
        }
    }));
    log::info("now");
    log::info("later");
    EXPECT_EQ(ghost->calls, 0);
}

}  // namespace
}  // namespace mudlark::platform
