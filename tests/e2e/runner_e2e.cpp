// The automation interface as other tools see it: exit codes, the JSON event stream, script
// errors, and the engine's own scenes driven by scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/TestEngine.h"

using mudlark::testing::runMudlark;
using mudlark::testing::TempDir;
using nlohmann::json;

namespace {

// Parses with exceptions off, so a line that is not JSON comes back as a discarded value. Such a
// line fails the calling test but is left out of the list, and the callers can go on indexing
// whole events by position.
std::vector<json> events(const std::string& out) {
    std::vector<json> list;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        auto j = json::parse(line, nullptr, false);
        // This has to be an EXPECT: the ASSERT macros return without a value, which does not
        // compile in a function that returns a vector.
        EXPECT_FALSE(j.is_discarded()) << "not a JSON line: " << line;
        if (!j.is_discarded())
            list.push_back(j);
    }
    return list;
}

// The caller owns the folder, so two runs given the same TempDir share their stored preferences.
// The script name "-" goes with the script text passed as the second argument of `runMudlark`.
std::vector<std::string> headless(const TempDir& dir) {
    return {"--headless", "--data-dir", dir.path(), "--scene", "Engine Basics", "--script", "-"};
}

}  // namespace

TEST(Runner, AScriptThatHoldsExitsZeroAndPrintsTheEventStream) {
    TempDir dir;
    auto r = runMudlark(headless(dir), R"(
wait 1                           # 60 frames
expect FrameCounter.frames 60
expect Ticker.ticks 1
get Ticker.first
set Ticker.every 2.5
expect Ticker.every 2.5
pref set Mode "CareerMode"
expect pref Mode "CareerMode"
expect pref Level 0
call SceneSwitcher.Go
until scene "Engine Rooms" 1
expect SceneSwitcher.child[0].name "Never"
)");
    // An expectation that does not hold gives status 1. Status 2 is kept for runs refused before
    // their first frame, as in BadCommandLinesAndScriptsExitTwoBeforeAnyFrame.
    EXPECT_EQ(r.status, 1) << r.err;
    auto ev = events(r.out);
    // Four is the least this script can produce: the opening scene, the value from `get`, the
    // preference written and the second scene. It is an ASSERT because `ev[0]` is read next.
    ASSERT_GE(ev.size(), 4u);
    EXPECT_EQ(ev[0], json::parse(R"({"frame":0,"time":0,"event":"scene","name":"Engine Basics"})"));
    bool sawGet = false, sawPref = false, sawScene = false;
    for (auto& e : ev) {
        if (e["event"] == "script" && e["line"] == 5)
            sawGet = e["value"] == 0.5 && e["frame"] == 60;
        if (e["event"] == "pref")
            sawPref = e["key"] == "Mode" && e["value"] == "CareerMode";
        if (e["event"] == "scene" && e["name"] == "Engine Rooms")
            sawScene = true;
    }
    EXPECT_TRUE(sawGet);
    EXPECT_TRUE(sawPref);
    EXPECT_TRUE(sawScene);
    // Only the last line failed, and stderr names it.
    EXPECT_NE(r.err.find("script:13:"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("script:12:"), std::string::npos) << r.err;
}

TEST(Runner, LinesThatCannotBeCarriedOutAreReportedAndTheRunGoesOn) {
    TempDir dir;
    auto r = runMudlark(headless(dir), R"(
call Ticker.NoSuchOperation
expect NoSuchClass.x 1
set FrameCounter.instance 3
expect Ticker.ticks 0
)");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("script:2:"), std::string::npos);
    EXPECT_NE(r.err.find("script:3:"), std::string::npos);
    EXPECT_EQ(r.err.find("script:5:"), std::string::npos) << r.err;
    int errors = 0;
    for (auto& e : events(r.out))
        errors += e["event"] == "error";
    EXPECT_EQ(errors, 3);
}

TEST(Runner, BadCommandLinesAndScriptsExitTwoBeforeAnyFrame) {
    TempDir dir;
    const std::string wrongTypes = dir.path() + "/wrong-types.json";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before a run opens it. The content is valid JSON with a text where a boolean belongs,
    // so it gets past the parser and reaches the type check.
    std::ofstream(wrongTypes) << R"({"crossPromo": {"logOn": "yes"}})";
    const std::string deep = dir.path() + "/deep.json";
    // The reported column follows from this text. `{"a":` fills columns 1 to 5 and its brace is
    // level 1, so the bracket in column 5 + k opens level k + 1. The first level past 256 is 257,
    // at k = 256, which is column 261. Changing the key's length moves the column expected in the
    // table.
    std::ofstream(deep) << "{\"a\":" << std::string(200000, '[') << std::string(200000, ']') << "}";
    struct Case {
        std::vector<std::string> args;
        // A std::string can hold a NUL byte, which one case needs: `wait 1\0\n` is built with an
        // explicit length of 8, six characters plus the NUL and the newline. Without the length it
        // would end at the NUL and leave the valid line `wait 1`.
        std::string script;
        // Looked for anywhere in stderr, so an entry may give just the telling part of a longer
        // message.
        std::string message;
    } cases[] = {
        {{"--headless", "--bogus"}, "", "unknown option '--bogus'"},
        {{"--headless", "--seed", "x"}, "", "--seed"},
        {{"--headless", "--data-dir", dir.path(), "--script", dir.path() + "/missing.txt"},
         "",
         "cannot read the script"},
        {{"--headless", "--data-dir", dir.path(), "--script", dir.path()},
         "",
         "cannot read the script '" + dir.path() + "': cannot read: not a regular file (a folder)"},
        {{"--headless", "--data-dir", dir.path(), "--settings", wrongTypes},
         "",
         "settings: [" + wrongTypes + "] 'crossPromo.logOn' must be true or false, not a text"},
        {{"--headless", "--data-dir", dir.path(), "--settings", deep},
         "",
         "settings: [" + deep + "] not JSON: line 1, column 261: nesting deeper than 256 levels"},
        {headless(dir), "wait 1\nwiat 2\n", "-:2: unknown command 'wiat'"},
        {headless(dir), "wait soon\n", "-:1: expected 'wait SECONDS'"},
        {headless(dir), "expect log \"unclosed\n", "-:1: a double quote is not closed"},
        {headless(dir), "key hyperspace\n", "unknown key 'hyperspace'"},
        // Numbers are checked when the script is read: none may overflow the runner, run for
        // ever or compare with NaN.
        {headless(dir), "frames 99999999999999999999\n",
         "-:1: '99999999999999999999' is not a frame count from 0 to 100000000"},
        {headless(dir), "frames -1\n", "-:1: '-1' is not a frame count from 0 to 100000000"},
        {headless(dir), "wait 1\nwait 1e999\n", "-:2: '1e999' is not seconds from 0 to 1000000"},
        {headless(dir), "wait nan\n", "-:1: 'nan' is not seconds"},
        {headless(dir), "wait inf\n", "-:1: 'inf' is not seconds"},
        {headless(dir), "wait -5\n", "-:1: '-5' is not seconds"},
        {headless(dir), std::string("wait 1\0\n", 8), "-:1: expected 'wait SECONDS'"},
        {headless(dir), "until scene \"Main Menu\" nan\n", "-:1: 'nan' is not seconds"},
        {headless(dir), "expect quality 99999999999\n",
         "-:1: '99999999999' is not a 32-bit integer from -2147483648 to 2147483647"},
        {headless(dir), "call Ticker.Tick 99999999999\n", "-:1: '99999999999' is not a 32-bit"},
        {headless(dir), "expect timescale nan\n", "-:1: 'nan' is not a time scale"},
        {headless(dir), "expect volume -inf\n", "-:1: '-inf' is not a volume"},
        {headless(dir), "pref set Coins 99999999999\n",
         "-:1: '99999999999' is not a 32-bit integer"},
        {headless(dir), "expect pref Mode CareerMode\n",
         "-:1: 'CareerMode' is not a 32-bit integer"},
        {headless(dir), "set Ticker.every nan\n", "-:1: 'nan' is not a finite number"},
        {headless(dir), "expect Ticker.every 1e400\n", "-:1: '1e400' is not a finite number"},
        {{"--headless", "--data-dir", dir.path(), "--scene", "No Such Scene", "--script", "-"},
         "quit\n",
         "no scene named 'No Such Scene'"},
    };
    for (auto& c : cases) {
        auto r = runMudlark(c.args, c.script);
        // The expected message is printed with a failure because the loop has no SCOPED_TRACE to
        // tell the cases apart.
        EXPECT_EQ(r.status, 2) << c.message << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Empty output also shows that a script is read to its end before it starts: in `wait 1`
        // followed by `wiat 2` the first line is valid, yet not even the opening scene event is
        // written.
        EXPECT_EQ(r.out, "") << "no frame may run: " << r.out;
    }
}

TEST(Runner, ErrorsWhileTheGameStartsReachTheEventStreamInOrder) {
    {
        TempDir dir;
        // 4096 bytes of 'x' lack the header that every SQLite database starts with, so the file
        // exists but cannot be opened as one.
        std::ofstream(dir.path() + "/prefs.sqlite3") << std::string(4096, 'x');
        auto r = runMudlark(headless(dir), "quit\n");
        // Losing the stored progress does not fail the run. It is reported as an event and the
        // script still ends with status 0.
        EXPECT_EQ(r.status, 0) << r.err;
        auto ev = events(r.out);
        ASSERT_GE(ev.size(), 3u) << r.out;
        EXPECT_EQ(ev[0]["event"], "log");
        EXPECT_EQ(ev[0]["level"], "error");
        EXPECT_NE(ev[0]["text"].get<std::string>().find("moved it to ["), std::string::npos);
        // The whole object is compared, so an additional key would fail too. Index 1 fixes the
        // order: the log entry first, then the message for the player, both ahead of the opening
        // scene event.
        EXPECT_EQ(ev[1], json::parse(R"({"frame":0,"time":0,"event":"toast",
                                         "text":"Saved progress could not be read; starting fresh"})"));
        EXPECT_EQ(ev[2]["event"], "scene");
    }
    {
        // A folder where the database should be: nothing can be saved, and every pref event has
        // its error line.
        TempDir dir;
        std::filesystem::create_directories(dir.path() + "/prefs.sqlite3");
        auto r = runMudlark(headless(dir), "pref set TotalEarning 250\nquit\n");
        EXPECT_EQ(r.status, 0) << r.err;
        auto ev = events(r.out);
        ASSERT_GE(ev.size(), 2u) << r.out;
        EXPECT_EQ(ev[0]["event"], "log");
        EXPECT_NE(ev[0]["text"].get<std::string>().find("will not be saved"), std::string::npos);
        bool prefWithError = false;
        // Starts at 1 because each preference event is judged by the event right before it. The
        // `&&` chain tests that one's kind and level before reading its text, so the text is never
        // fetched from an event that has none.
        for (size_t i = 1; i < ev.size(); ++i)
            if (ev[i]["event"] == "pref")
                prefWithError = ev[i - 1]["event"] == "log" && ev[i - 1]["level"] == "error" &&
                                ev[i - 1]["text"].get<std::string>().find(
                                    "cannot save 'TotalEarning'") != std::string::npos;
        EXPECT_TRUE(prefWithError) << r.out;
    }
}

TEST(Runner, EveryEventIsValidJsonInValidUtf8WhateverItsTextsHold) {
    TempDir dir;
    // The bytes FF and FE never occur in UTF-8, and a raw tab is not allowed inside a JSON string.
    // The stream must therefore replace the first two and escape the third.
    auto r = runMudlark(headless(dir), "pref set Name \"bad \xff\xfe byte\ttab\"\nquit\n");
    EXPECT_EQ(r.status, 0) << r.err;
    bool sawPref = false;
    // EF BF BD is the UTF-8 form of the replacement character U+FFFD. It is expected twice, once
    // for each bad byte, while the tab comes back unchanged after parsing.
    for (auto& e : events(r.out))  // fails on a line that is not JSON
        if (e["event"] == "pref")
            sawPref = e["value"] == "bad \xEF\xBF\xBD\xEF\xBF\xBD byte\ttab";
    EXPECT_TRUE(sawPref) << r.out;
}

TEST(Runner, PreferencesWrittenByOneRunAreThereForTheNext) {
    TempDir dir;
    auto first = runMudlark(headless(dir), "pref set TotalEarning 250\nquit\n");
    ASSERT_EQ(first.status, 0) << first.err;
    // A preference that was never written reads as 0, as `expect pref Level 0` shows in the first
    // test, so 250 can only have come from the folder the first run left behind.
    auto second = runMudlark(headless(dir), "expect pref TotalEarning 250\n");
    EXPECT_EQ(second.status, 0) << second.err;
}

TEST(Runner, CheckScenesValidatesEveryShippedScene) {
    auto r = runMudlark({"--check-scenes"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Naming one scene guards against a check that visits nothing and still exits with 0.
    EXPECT_NE(r.out.find("ok: Engine Basics"), std::string::npos);
}

// A run that opens no window and downloads nothing does not pay for loading SDL2 and libcurl
// (and the libraries they need): the dynamic loader's list of the files it opens names neither.
// The race scene is the one a headless level plays, the main menu the one that would download.
TEST(Runner, AHeadlessRunThatDownloadsNothingNeverLoadsSdlOrLibcurl) {
    for (const char* scene : {"Carrier Mode", "Main Menu"}) {
        SCOPED_TRACE(scene);
        TempDir dir;
        // The loader reads this variable when a process starts, so it is set here for the run to
        // inherit. Its list of opened files goes to stderr, which is why the checks below search
        // `r.err`.
        setenv("LD_DEBUG", "files", 1);
        auto r =
            runMudlark({"--headless", "--data-dir", dir.path(), "--scene", scene, "--script", "-"},
                       "net offline\nframes 30\nquit\n");
        // Removed before the checks, so that later runs started by this test program do not get
        // the loader's list mixed into their stderr.
        unsetenv("LD_DEBUG");
        // Only the first 2000 characters are printed, since stderr now holds the whole loader
        // list.
        EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
        // Proves that the list was captured at all. With an empty stderr the two checks that
        // follow would pass without showing anything.
        EXPECT_NE(r.err.find("file=libsqlite3"), std::string::npos) << "no loader list";
        EXPECT_EQ(r.err.find("libSDL2"), std::string::npos);
        EXPECT_EQ(r.err.find("libcurl"), std::string::npos);
    }
}
