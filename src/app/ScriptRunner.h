// Runs an automation script against a live engine, headless or in a window, and prints the
// event stream as JSON lines.
//
// Headless, each frame is 1/60 s of virtual time and `wait S` is S*60 frames. In a window the
// frames are the window's own (events, a frame of the real time passed, the picture shown) and
// `wait S` and `until scene` count the real seconds that pass.
#pragma once

#include <cstdio>
#include <string>

#include "app/GameSetup.h"
#include "app/Script.h"
#include "platform/input/Gamepad.h"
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

    // Runs the frames through `step` (false once the window has closed) on real time, instead
    // of headless frames.
    void runInWindow(std::function<bool()> step);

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
    bool runPad(const ScriptLine& line);

    GameSession& session_;
    platform::Engine& engine_;
    std::FILE* err_;
    std::function<bool()> windowStep_;
    platform::GamepadState pad_;
    platform::GamepadMapper padMapper_;
    bool quit_ = false;
    bool failed_ = false;
};

}  // namespace mudlark
