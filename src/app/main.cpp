// mudlark: the game in a window, or headless for tests, demos and benchmarks.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>

#include "app/BotAtTheWheel.h"
#include "app/CommandLine.h"
#include "app/Demo.h"
#include "app/GameRegistry.h"
#include "app/GameSetup.h"
#include "app/SceneLayout.h"
#include "app/SceneNameCheck.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneLoader.h"
#include "platform/window/WindowApp.h"
#include "platform/window/WindowSession.h"

using namespace mudlark;
using mudlark::platform::Engine;

namespace {

// Builds each scene in the catalog without starting an engine and prints what is wrong to stderr.
// Problems from the folder scan, the builds, the scene names and the layouts add up to one total,
// and any of them makes the exit status 1.
int checkScenes() {
    // Has to come before the builds, which look up component classes in the global registry.
    registerAllComponents();
    platform::SceneCatalog catalog(platform::SceneCatalog::defaultFolder());
    int errors = 0;
    for (auto& e : catalog.scanErrors()) {
        std::fprintf(stderr, "%s\n", e.c_str());
        ++errors;
    }
    for (auto& name : catalog.names()) {
        auto r = catalog.build(name, platform::Registry::global());
        const size_t buildErrors = r.errors.size();
        if (r.scene)
            for (auto& e : unknownSceneNames(*r.scene, name, catalog))
                r.errors.push_back(e);
        for (auto& e : r.errors)
            std::fprintf(stderr, "%s\n", e.c_str());
        errors += int(r.errors.size());
        if (r.scene && r.errors.size() == buildErrors)
            std::printf("ok: %s\n", name.c_str());
    }
    // Runs once over the whole catalog after the scenes have been handled one by one.
    for (const std::string& finding : checkSceneLayouts(catalog)) {
        std::fprintf(stderr, "%s\n", finding.c_str());
        ++errors;
    }
    if (errors)
        std::fprintf(stderr, "%d error(s) in %s\n", errors, catalog.folder().c_str());
    return errors ? 1 : 0;
}

// A script is a few kilobytes of lines; anything past this is not one.
constexpr size_t MaxScriptBytes = size_t(4) << 20;

// The name "-" means standard input. On failure `why` holds the reason, and `text` may already
// hold part of the input, so callers must not use it then.
bool readScript(const std::string& file, std::string& text, std::string& why) {
    if (file == "-") {
        char chunk[64 * 1024];
        // The last read is usually short and reports failure although it delivered bytes; gcount()
        // keeps that tail. An input of 70000 bytes arrives as 65536 and then 4464, and the next
        // read gives 0 and ends the loop.
        while (std::cin.read(chunk, sizeof chunk) || std::cin.gcount() > 0) {
            text.append(chunk, size_t(std::cin.gcount()));
            // Checked after each chunk, so an endless pipe is cut off at most one chunk past the
            // limit of 4194304 bytes.
            if (text.size() > MaxScriptBytes) {
                why = "larger than the limit of " + std::to_string(MaxScriptBytes) + " bytes";
                return false;
            }
        }
        return true;
    }
    std::optional<std::string> read = platform::readWholeFile(file, MaxScriptBytes, why);
    if (!read)
        return false;
    text = std::move(*read);
    return true;
}

// Loads the scene a run starts in (--scene, else the splash). Returns 0, or the exit status for a
// scene that does not exist (2, a bad command line) or does not load (1), having said which.
int loadFirstScene(Engine& engine, const CommandLine& line, const char* hint) {
    // The existence test comes before the load so that a mistyped name gets its own message and
    // status.
    const std::string first = line.scene.empty() ? FirstScene : line.scene;
    if (!engine.catalog().has(first)) {
        std::fprintf(stderr, "mudlark: no scene named '%s' in %s\n", first.c_str(),
                     engine.catalog().folder().c_str());
        return 2;
    }
    if (!engine.loadSceneNow(first)) {
        std::fprintf(stderr, "mudlark: the scene '%s' does not load%s\n", first.c_str(), hint);
        return 1;
    }
    return 0;
}

// The script is parsed before anything is started, so a bad one costs no session and leaves no
// events on stdout. After that the order matters: session, printer, early log lines, first scene,
// script. Stdout carries only the event stream, while plain messages go to stderr.
int runHeadless(const CommandLine& line, const std::string& scriptText, const std::string& label) {
    ScriptParse script;
    // The demo passes text without a file name, and a script file may be empty; either one counts
    // as a script.
    if (!scriptText.empty() || !line.scriptFile.empty()) {
        script = parseScript(scriptText, label);
        if (!script.error.empty()) {
            std::fprintf(stderr, "%s\n", script.error.c_str());
            return 2;
        }
    }
    // From here on log lines are meant for the event stream, and printing them on stderr as well
    // would show them twice.
    platform::log::setStderrEnabled(false);
    // Lines logged while the session starts (the store opening, the scene scan) reach the
    // event stream, in order, once it exists; stderr when the game cannot start.
    std::vector<platform::LogLine> early;
    const int earlySink =
        platform::log::addSink([&](const platform::LogLine& l) { early.push_back(l); });
    GameSession session = createGameSession(line, true);
    // Removed before the printer adds its own sink, and before `early`, which the sink refers to,
    // goes out of scope.
    platform::log::removeSink(earlySink);
    if (!session.engine) {
        for (const platform::LogLine& l : early)
            std::fprintf(stderr, "%s\n", l.text.c_str());
        std::fprintf(stderr, "%s\n", session.error.c_str());
        return 2;
    }
    Engine& engine = *session.engine;
    if (line.bot)
        engine.addService(std::make_unique<BotAtTheWheel>(engine, session.hooks));
    // Created before the first scene loads, so the events and log lines of that load are printed
    // too.
    EventPrinter printer(engine, stdout);
    printer.replayLog(early);
    if (!session.startupToast.empty())
        engine.app().showToast(session.startupToast);
    if (int failed = loadFirstScene(engine, line, " (see the log events)"))
        return failed;
    ScriptRunner runner(session, stderr);
    // Only a run that was given no script at all plays on until the game quits. An empty script
    // file instead runs no lines and ends with status 0.
    if (script.lines.empty() && line.scriptFile.empty() && scriptText.empty())
        return runner.runUntilQuit(1e12);
    return runner.run(script.lines);
}

// A fresh data directory for one demo run, so the demo plays a first run and leaves the
// player's own progress alone; empty when none can be made.
std::string scratchDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mudlark-demo-XXXXXX").string();
    // mkdtemp() replaces the six X's in the buffer itself, so `pattern` then holds the real folder
    // name. It returns null on failure.
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// A window run, driven by `script` when the command line names one (the same lines and events
// as headless, on real time).
int runWindow(const CommandLine& line, const ScriptParse& script) {
    if (!platform::displayAvailable()) {
        std::fprintf(stderr,
                     "mudlark: no display to open a window on; try 'mudlark --headless' or "
                     "'mudlark --demo'\n");
        return 1;
    }
    // Without a script there is no event stream, and log lines stay on stderr.
    const bool scripted = !line.scriptFile.empty();
    if (scripted)
        platform::log::setStderrEnabled(false);
    GameSession session = createGameSession(line, false);
    if (!session.engine) {
        std::fprintf(stderr, "%s\n", session.error.c_str());
        return 1;
    }
    Engine& engine = *session.engine;
    if (line.bot)
        engine.addService(std::make_unique<BotAtTheWheel>(engine, session.hooks));
    // Declared after the session and before the window. Locals are destroyed in reverse order, so
    // the printer detaches while its engine still exists and hears what happens while the window
    // closes.
    std::optional<EventPrinter> printer;
    if (scripted)
        printer.emplace(engine, stdout);
    // Shown once the window is up (the toast waits for it).
    if (!session.startupToast.empty())
        engine.app().showToast(session.startupToast);
    if (int failed = loadFirstScene(engine, line, ""))
        return failed;
    platform::WindowOptions options;
    options.width = line.width;
    options.height = line.height;
    options.fullscreen = line.fullscreen;
    options.screenshotAfter = line.screenshotAfter;
    options.screenshotFile = line.screenshotFile;
    options.screenshotFolder = engine.app().dataDirectory();
    platform::WindowSession window(engine, options);
    std::string error;
    if (!window.open(error)) {
        std::fprintf(stderr, "mudlark: %s\n", error.c_str());
        return 1;
    }
    platform::log::info("window: " + window.describeContext());
    if (!scripted)
        return window.run();
    // These three hooks exist only in a scripted window run and must be set before the runner
    // starts. They refer to the local `window`, so they are not to be called after this function
    // returns.
    session.hooks.screenshot = [&window](const std::string& path, std::string& why) {
        if (window.saveScreenshot(path))
            return true;
        why = "cannot write the picture to '" + path + "'";
        return false;
    };
    // The result tells the runner whether the window took the key; on false it queues the key in
    // the engine itself.
    session.hooks.key = [&window](platform::Key key, bool down) {
        return window.pushGameKey(key, down);
    };
    session.hooks.focus = [&window](bool focused) { window.pushFocus(focused); };
    ScriptRunner runner(session, stderr);
    // Switches the runner to real time. A false from window.step() ends the script as a quit.
    runner.runInWindow([&window] { return window.step(); });
    return runner.run(script.lines);
}

}  // namespace

// The exit status is 2 for a bad command line or script, 1 when a run or check fails, and 0
// otherwise; the mode functions choose their own within that.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = parseCommandLine(args);
    if (parsed.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (!parsed.line) {
        std::fprintf(stderr, "%s\n", parsed.error.c_str());
        return 2;
    }
    const CommandLine& line = *parsed.line;
    switch (line.mode) {
        case CommandLine::Mode::CheckScenes:
            return checkScenes();
        case CommandLine::Mode::Demo: {
            // A copy, because the parsed line is const and the data directory may have to change.
            CommandLine demo = line;
            // A data directory given on the command line is used as it is and never deleted; only
            // one made here is removed afterwards.
            std::string scratch = demo.dataDir.empty() ? scratchDataDir() : std::string();
            if (!scratch.empty())
                demo.dataDir = scratch;
            int status = runHeadless(demo, demoScript(), "demo");
            std::error_code ec;
            // By now runHeadless() has returned and its session is destroyed, so nothing still
            // writes to the folder. With the error_code form a failed clean-up throws nothing and
            // the demo's own status is returned.
            if (!scratch.empty())
                std::filesystem::remove_all(scratch, ec);
            return status;
        }
        case CommandLine::Mode::Headless: {
            std::string text;
            std::string why;
            if (!line.scriptFile.empty() && !readScript(line.scriptFile, text, why)) {
                std::fprintf(stderr, "mudlark: cannot read the script '%s': %s\n",
                             line.scriptFile.c_str(), why.c_str());
                return 2;
            }
            // The label starts the parser's messages, so a mistake names the file it is in.
            return runHeadless(line, text, line.scriptFile.empty() ? "script" : line.scriptFile);
        }
        case CommandLine::Mode::Window:
            break;
    }
    std::string text;
    ScriptParse script;
    if (!line.scriptFile.empty()) {
        std::string why;
        if (!readScript(line.scriptFile, text, why)) {
            std::fprintf(stderr, "mudlark: cannot read the script '%s': %s\n",
                         line.scriptFile.c_str(), why.c_str());
            return 2;
        }
        // Read and parsed completely before runWindow() is called, so a mistake in the script is
        // reported without a window opening.
        script = parseScript(text, line.scriptFile);
        if (!script.error.empty()) {
            std::fprintf(stderr, "%s\n", script.error.c_str());
            return 2;
        }
    }
    return runWindow(line, script);
}
