// Runs an automation script against a live engine in headless mode, and prints the event
// stream as JSON lines.
#pragma once

#include <cstdio>
#include <string>

#include "app/GameSetup.h"
#include "app/Script.h"
#include "platform/log/Log.h"

namespace mudlark {

class EventPrinter {
public:
    EventPrinter(platform::Engine& engine, std::FILE* out);
    ~EventPrinter();
    EventPrinter(const EventPrinter&) = delete;
    EventPrinter& operator=(const EventPrinter&) = delete;

    // Prints lines logged before the printer existed, as `log` events, in their order.
    void replayLog(const std::vector<platform::LogLine>& lines);

private:
    platform::Engine& engine_;
    std::FILE* out_;
    int listener_;
    int logSink_;
};

class ScriptRunner {
public:
    ScriptRunner(GameSession& session, std::FILE* err);

    // Runs every line; returns 0 when every line held, 1 otherwise.
    int run(const std::vector<ScriptLine>& lines);
    // Runs frames until the game quits (a run without a script).
    int runUntilQuit(double maxSeconds);

    static constexpr double FrameSeconds = 1.0 / 60.0;

private:
    bool step(const ScriptLine& line);
    void runFrames(long n);
    bool failLine(const ScriptLine& line, const std::string& what);
    platform::GameObject* resolvePath(const std::string& path, std::string& error);
    platform::GameObject* playerVehicle(std::string& error);

    GameSession& session_;
    platform::Engine& engine_;
    std::FILE* err_;
    bool quit_ = false;
    bool failed_ = false;
};

}  // namespace mudlark
