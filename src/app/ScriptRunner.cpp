/*
 * Executes parsed script lines one after another against a live engine and turns what happens into
 * JSON lines. run() hands each line to step(), which matches the command text and acts through the
 * engine or a session hook; commands that take time go through runFrames(), which advances either
 * the headless engine or the window. A line that does not hold ends in failLine(), and the run
 * still goes on to the next line. Two flags carry state across lines: quit_ stops further frames
 * and lines, failed_ decides the exit status. EventPrinter turns log lines and preference changes
 * into engine events, so one listener prints everything in order.
 */
#include "app/ScriptRunner.h"

#include <cmath>

#include "app/RefPath.h"
#include "platform/core/Text.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiFocus.h"
#include "platform/vehicle/VehicleController.h"

namespace mudlark {

using namespace platform;

namespace {

// "/Canvas/Menu/Play" and "Canvas/Menu/Play" name the same object.
bool samePath(const std::string& have, const std::string& want) {
    // Drops one leading slash at most. The empty test comes first so that p[0] is read only when
    // there is a character.
    auto bare = [](const std::string& p) { return p.empty() || p[0] != '/' ? p : p.substr(1); };
    return bare(have) == bare(want);
}

// Names and values go through Value::toJson(), which does the quoting, so a text with quotes or
// line breaks cannot break the one-line-per-event format. The caller adds the newline.
std::string jsonLine(Engine& engine, std::string_view event, const Events::Fields& fields) {
    // Rounded to whole microseconds, so 1/60 s prints as 0.016667 instead of a long tail of
    // digits.
    double t = std::round(engine.time().realTime() * 1e6) / 1e6;
    std::string line = "{\"frame\":" + std::to_string(engine.time().frameCount()) +
                       ",\"time\":" + formatNumber(t) +
                       ",\"event\":" + Value(std::string(event)).toJson();
    // Three fixed fields already stand before these, so each one can start with a comma without a
    // special case for the first.
    for (auto& [k, v] : fields) {
        line += ',';
        line += Value(k).toJson();
        line += ':';
        line += v.toJson();
    }
    line += '}';
    return line;
}

}  // namespace

// The printing listener goes in first; the log sink and the preference observer only emit events
// and rely on it for the output. All three callbacks hold `this`, which is why the class cannot be
// copied and the destructor must take them out again.
EventPrinter::EventPrinter(Engine& engine, std::FILE* out) : engine_(engine), out_(out) {
    listener_ =
        engine.events().addListener([this](std::string_view event, const Events::Fields& f) {
            std::string line = jsonLine(engine_, event, f);
            std::fputs(line.c_str(), out_);
            std::fputc('\n', out_);
            // Flushed after each event, so a program reading the pipe sees it at once and a crash
            // loses none of the lines before it.
            std::fflush(out_);
        });
    logSink_ = log::addSink([this](const LogLine& l) { replayLog({l}); });
    engine.prefs().setObserver([this](std::string_view key, const PreferenceStore::Value& v) {
        // Whatever is not an int32_t is read as a string. A third alternative in the store's
        // variant would make std::get throw here.
        Value value = std::holds_alternative<int32_t>(v) ? Value(int(std::get<int32_t>(v)))
                                                         : Value(std::get<std::string>(v));
        engine_.events().emit("pref", {{"key", Value(std::string(key))}, {"value", value}});
    });
}

// Emits instead of printing directly, so replayed lines look like live ones. Their frame and time
// are those of the replay, not of the moment they were logged.
void EventPrinter::replayLog(const std::vector<LogLine>& lines) {
    for (const LogLine& l : lines)
        engine_.events().emit(
            "log", {{"level", Value(std::string(logLevelName(l.level)))}, {"text", Value(l.text)}});
}

// The engine must still exist here, so a printer has to be destroyed before the session that owns
// the engine.
EventPrinter::~EventPrinter() {
    engine_.events().removeListener(listener_);
    log::removeSink(logSink_);
    engine_.prefs().setObserver(nullptr);
}

// Dereferences session.engine at once, so the session must already hold an engine. The session is
// kept by reference, which lets hooks be set or changed after the runner is built.
ScriptRunner::ScriptRunner(GameSession& session, std::FILE* err)
    : session_(session), engine_(*session.engine), err_(err) {}

void ScriptRunner::runInWindow(std::function<bool()> step) {
    windowStep_ = std::move(step);
}

// Runs up to n frames and stops early on a quit; zero or a negative n runs none. quit_ is tested
// before each frame, so nothing runs after a quit even when a caller asks for more.
void ScriptRunner::runFrames(long n) {
    for (long i = 0; i < n && !quit_; ++i) {
        if (windowStep_) {
            // A closed window counts as a quit, which also ends the remaining script lines.
            if (!windowStep_())
                quit_ = true;
        } else {
            engine_.frame(FrameSeconds);
        }
        // Asked after both kinds of frame: the frame in which the game requests to quit is
        // finished, and no other follows.
        if (engine_.app().quitRequested())
            quit_ = true;
    }
}

// The limit is turned into a number of frames, so it measures virtual time. The 1e12 s of a
// headless run without a script becomes 6e13 frames, which fits a 64-bit long.
int ScriptRunner::runUntilQuit(double maxSeconds) {
    long frames = long(maxSeconds / FrameSeconds);
    for (long i = 0; i < frames && !quit_; ++i)
        runFrames(1);
    return 0;
}

// Reports a failed line twice, on the error stream for people and as an `error` event for
// programs. It returns false so that step() can report and leave in one statement. failed_ is
// never reset, so one failure decides the status of the whole run.
bool ScriptRunner::failLine(const ScriptLine& line, const std::string& whatInFull) {
    // "found [...]" of a huge value stays one readable line.
    const std::string what = cappedText(whatInFull, 2000);
    failed_ = true;
    std::fprintf(err_, "script:%d: %s: %s\n", line.number, line.source.c_str(), what.c_str());
    std::fflush(err_);
    engine_.events().emit("error", {{"line", Value(line.number)}, {"text", Value(what)}});
    return false;
}

// The result of step() is not needed here, because failLine() has already recorded it. Lines left
// over after a quit are skipped without counting as failures.
int ScriptRunner::run(const std::vector<ScriptLine>& lines) {
    for (auto& line : lines) {
        if (quit_)
            break;
        step(line);
    }
    return failed_ ? 1 : 0;
}

// Text without a '/' whose part before the first '.' is a registered class is read as a reference,
// even when a root object has the same name; any '/' forces the path reading. On failure the
// result is null and `error` says why.
GameObject* ScriptRunner::resolvePath(const std::string& path, std::string& error) {
    // A REF that ends at an object, or a chain of names from the scene root.
    if (path.find('/') == std::string::npos &&
        Registry::global().find(path.substr(0, path.find('.')))) {
        auto r = resolveRef(engine_, path, error);
        if (!r)
            return nullptr;
        // A component stands for the object it sits on. Empty object or component references match
        // neither test and end in the error below.
        if (r->value.isObject() && r->value.asObject())
            return r->value.asObject();
        if (r->value.isComponent() && r->value.asComponent())
            return &r->value.asComponent()->gameObject();
        error = path + " is not an object (" + r->value.describe() + ")";
        return nullptr;
    }
    GameObject* o = engine_.findByPath(path);
    if (!o)
        error = "no object at '" + path + "' in the scene '" + engine_.activeSceneName() + "'";
    return o;
}

// pad_ and padMapper_ live as long as the runner, so controls set by earlier lines stay as they
// were and can be combined, such as a held stick with a button tap.
bool ScriptRunner::runPad(const ScriptLine& line) {
    const std::string& control = line.args[0].text;
    // Gives the mapper the whole pad state and queues the keys and analog values it reports. No
    // frame runs here; the script needs a later line that runs frames to see the effect.
    auto apply = [&] {
        padMapper_.update(
            pad_,
            [&](Key k, bool down) {
                if (down)
                    engine_.input().queueKeyDown(k, InputDevice::Gamepad);
                else
                    engine_.input().queueKeyUp(k, InputDevice::Gamepad);
            },
            [&](Action a, float v) { engine_.input().queueAnalog(a, v); });
    };
    if (line.args.size() > 1) {
        // With a value the control stays there: after 0.5 it remains at 0.5 until another line
        // sets it.
        pad_.set(control, std::stof(line.args[1].text));
        apply();
        return true;
    }
    // A tap: down and up again, both taking effect in the next frame.
    pad_.set(control, 1.f);
    // The pressed state has to reach the mapper before it is cleared. With a single apply() at the
    // end the mapper would see only the released control.
    apply();
    pad_.set(control, 0.f);
    apply();
    return true;
}

// Returns true when the line held. Arguments are indexed and converted without checks, so a line
// must come from a successful parseScript(): a missing argument would be read out of bounds, and
// std::stod throws on text that is not a number.
bool ScriptRunner::step(const ScriptLine& line) {
    const std::string& cmd = line.command;
    auto arg = [&](size_t i) -> const std::string& { return line.args[i].text; };
    auto value = [&](size_t i) { return parseScriptValue(line.args[i].text, line.args[i].quoted); };
    std::string error;

    if (cmd == "wait") {
        if (!windowStep_) {
            // Rounded to the nearest frame: 0.5 s is 30 frames, 0.01 s is one, and 0.005 s is
            // none.
            runFrames(std::lround(std::stod(arg(0)) / FrameSeconds));
            return true;
        }
        // Window frames vary in length, so the clock decides and not a count. The wait ends after
        // the first frame that reaches the time.
        const double until = engine_.time().realTime() + std::stod(arg(0));
        while (!quit_ && engine_.time().realTime() < until)
            runFrames(1);
        return true;
    }
    if (cmd == "frames") {
        runFrames(std::stol(arg(0)));
        return true;
    }
    // Without a second argument the limit is 30 s, which is 1800 frames headless.
    if (cmd == "until scene") {
        double limit = line.args.size() > 1 ? std::stod(arg(1)) : 30.0;
        long frames = std::lround(limit / FrameSeconds);
        const double until = engine_.time().realTime() + limit;
        for (long i = 0; !quit_; ++i) {
            // Tested before the limit and before the next frame, so a scene that is already active
            // costs no frame and one that appears in the very last frame still counts.
            if (engine_.activeSceneName() == arg(0))
                return true;
            const bool over = windowStep_ ? engine_.time().realTime() >= until : i >= frames;
            if (over)
                break;
            runFrames(1);
        }
        // A quit before the scene appears also leads here and fails the line.
        return failLine(line, "the scene is still '" + engine_.activeSceneName() + "' after " +
                                  formatNumber(limit) + " s");
    }
    if (cmd == "quit") {
        quit_ = true;
        return true;
    }
    if (cmd == "call") {
        const std::string& target = arg(0);
        // Splits at the last dot, so everything before it can itself be a reference: "A.b[2].go"
        // gives "A.b[2]" and "go".
        size_t dot = target.rfind('.');
        std::string cls = target.substr(0, dot), op = target.substr(dot + 1);
        Component* c = nullptr;
        // A plain class name means a live component of that class in the scene. An unknown class
        // and a class with no live component get different messages, which tells a typing error
        // from a wrong scene.
        if (cls.find('.') == std::string::npos && cls.find('[') == std::string::npos) {
            if (!Registry::global().find(cls))
                return failLine(line, "no component class '" + cls + "'");
            c = findLiveComponent(engine_, cls);
            if (!c)
                return failLine(
                    line, "no live " + cls + " in the scene '" + engine_.activeSceneName() + "'");
        } else {
            auto r = resolveRef(engine_, cls, error);
            if (!r)
                return failLine(line, error);
            if (!r->value.isComponent() || !r->value.asComponent())
                return failLine(line, cls + " is not a component");
            c = r->value.asComponent();
        }
        // The finder is passed over the component's members by visit() and keeps the operation
        // with this name. The argument is then checked against the operation's kind before the
        // call, so a mismatch fails the line without running anything.
        OperationFinder finder(op);
        c->visit(finder);
        if (!finder.found)
            return failLine(line, c->typeName() + " has no operation '" + op + "'");
        bool hasArg = line.args.size() > 1;
        if (finder.op.arg == ArgKind::Int && !hasArg)
            return failLine(line, op + " takes an integer argument");
        if (finder.op.arg == ArgKind::None && hasArg)
            return failLine(line, op + " takes no argument");
        if (finder.op.arg == ArgKind::String || finder.op.arg == ArgKind::Float) {
            if (!hasArg)
                return failLine(line, op + " takes an argument");
            finder.op.call(finder.op.arg == ArgKind::String ? Value(arg(1))
                                                            : Value(std::stod(arg(1))));
            return true;
        }
        // An Int operation has its argument by now and a None operation has none, so the latter is
        // called with an empty Value.
        finder.op.call(hasArg ? Value(int64_t(std::stoll(arg(1)))) : Value());
        return true;
    }
    if (cmd == "click" || cmd == "press" || cmd == "release") {
        GameObject* o = resolvePath(arg(0), error);
        if (!o)
            return failLine(line, error);
        if (cmd == "click") {
            if (!session_.hooks.click)
                return failLine(line, "buttons are not available in this build");
            if (!session_.hooks.click(*o, error))
                return failLine(line, error);
            return true;
        }
        // Press and release share one hook, told apart by the flag. A press lasts until the script
        // releases it, with frames in between if wanted.
        if (!session_.hooks.press)
            return failLine(line, "on-screen buttons are not available in this build");
        if (!session_.hooks.press(*o, cmd == "press", error))
            return failLine(line, error);
        return true;
    }
    if (cmd == "key") {
        // Dereferenced below without a test, so the name must be one that keyFromName() knows.
        auto key = keyFromName(arg(0));
        const bool tap = line.args.size() < 2;
        auto send = [&](bool down) {
            // The hook goes first. When there is none, or it returns false, the key goes straight
            // into the engine's input queue.
            if (session_.hooks.key && session_.hooks.key(*key, down))
                return;
            if (down)
                engine_.input().queueKeyDown(*key);
            else
                engine_.input().queueKeyUp(*key);
        };
        // Without a second argument both halves are sent, down before up. `tap` is tested first
        // because arg(1) does not exist in that case.
        if (tap || arg(1) == "down")
            send(true);
        if (tap || arg(1) == "up")
            send(false);
        return true;
    }
    if (cmd == "pad")
        return runPad(line);
    if (cmd == "focus") {
        if (session_.hooks.focus)
            session_.hooks.focus(arg(0) == "back");
        else
            engine_.app().setWindowFocused(arg(0) == "back");
        return true;
    }
    if (cmd == "screenshot") {
        if (!session_.hooks.screenshot)
            return failLine(line, "no window to take a picture of (a headless run)");
        if (!session_.hooks.screenshot(arg(0), error))
            return failLine(line, error);
        return true;
    }
    if (cmd == "expect focus") {
        auto* focus = engine_.service<UiFocus>();
        // A missing UiFocus service reads the same as nothing being focused.
        Button* b = focus ? focus->focused() : nullptr;
        const std::string have = b ? b->gameObject().path() : "none";
        // The word "none" is reserved for no focus; a root object of that name has to be written
        // "/none".
        if (arg(0) == "none" ? b != nullptr : (!b || !samePath(have, arg(0))))
            return failLine(line, "the focus is on " + have);
        return true;
    }
    if (cmd == "enter") {
        if (!session_.hooks.enter)
            return failLine(line, "physics is not available in this build");
        GameObject* vehicle = findPlayerVehicle(engine_, error);
        if (!vehicle)
            return failLine(line, error);
        // The optional second argument narrows the choice by name; an empty string stands for none
        // given.
        if (!session_.hooks.enter(*vehicle, arg(0), line.args.size() > 1 ? arg(1) : "", error))
            return failLine(line, error);
        return true;
    }
    if (cmd == "collide") {
        if (!session_.hooks.collide)
            return failLine(line, "physics is not available in this build");
        GameObject* vehicle = findPlayerVehicle(engine_, error);
        if (!vehicle)
            return failLine(line, error);
        if (!session_.hooks.collide(*vehicle, arg(0), error))
            return failLine(line, error);
        return true;
    }
    if (cmd == "bot") {
        if (!session_.hooks.bot)
            return failLine(line, "the driving bot is not available in this build");
        GameObject* vehicle = findPlayerVehicle(engine_, error);
        if (!vehicle)
            return failLine(line, error);
        if (!session_.hooks.bot(*vehicle, arg(0) == "on", error))
            return failLine(line, error);
        return true;
    }
    if (cmd == "ad rewarded") {
        if (!session_.hooks.adRewarded)
            return failLine(line, "ads are not available in this build");
        if (!session_.hooks.adRewarded(arg(0), error))
            return failLine(line, error);
        return true;
    }
    if (cmd == "ad interstitial") {
        if (!session_.hooks.adInterstitial)
            return failLine(line, "ads are not available in this build");
        if (!session_.hooks.adInterstitial(arg(0) == "ready", error))
            return failLine(line, error);
        return true;
    }
    if (cmd == "net") {
        bool online = arg(0) == "online";
        // The override is set even when there is no hook, so the game's own reachability check
        // changes in either case.
        engine_.app().setReachabilityOverride(online);
        if (session_.hooks.net)
            session_.hooks.net(online);
        return true;
    }
    if (cmd == "get") {
        auto r = resolveRef(engine_, arg(0), error);
        if (!r)
            return failLine(line, error);
        // The answer goes out as a `script` event carrying the line number, so a reader can match
        // it to the line that asked.
        engine_.events().emit("script", {{"line", Value(line.number)}, {"value", r->value}});
        return true;
    }
    if (cmd == "set") {
        auto r = resolveRef(engine_, arg(0), error);
        if (!r)
            return failLine(line, error);
        // A reference without an assign function can be read but not written.
        if (!r->assign)
            return failLine(line, arg(0) + " is read-only");
        if (!r->assign(value(1), error))
            return failLine(line, arg(0) + ": " + error);
        return true;
    }
    if (cmd == "pref set") {
        // The quotes decide the stored type: "5" in quotes is kept as text, a bare 5 as an
        // integer.
        if (line.args[1].quoted)
            engine_.prefs().setString(arg(0), arg(1));
        else {
            Value v = value(1);
            // Checked before the narrowing cast: 2147483647 is accepted, while 2147483648 fails
            // the line instead of wrapping to a negative number.
            if (!v.isInt() || v.asInt() < INT32_MIN || v.asInt() > INT32_MAX)
                return failLine(line, "a preference is a 32-bit integer or a quoted text");
            engine_.prefs().setInt(arg(0), int32_t(v.asInt()));
        }
        return true;
    }
    if (cmd == "pref get") {
        // Non-empty text is reported as text. A missing key or an empty text falls through to
        // getInt().
        Value v = engine_.prefs().hasKey(arg(0)) && !engine_.prefs().getString(arg(0)).empty()
                      ? Value(engine_.prefs().getString(arg(0)))
                      : Value(int(engine_.prefs().getInt(arg(0))));
        engine_.events().emit("script", {{"line", Value(line.number)}, {"value", v}});
        return true;
    }
    if (cmd == "expect scene") {
        if (engine_.activeSceneName() != arg(0))
            return failLine(line, "the scene is '" + engine_.activeSceneName() + "'");
        return true;
    }
    if (cmd == "expect pref") {
        if (line.args[1].quoted) {
            std::string s = engine_.prefs().getString(arg(0));
            if (s != arg(1))
                return failLine(line, "found " + Value(s).toJson());
        } else {
            Value want = value(1);
            int32_t have = engine_.prefs().getInt(arg(0));
            if (!want.isInt() || want.asInt() != have) {
                // Looks for text only to word the message, so a preference that holds text is
                // shown as that text and not as a number.
                std::string s = engine_.prefs().getString(arg(0));
                return failLine(line,
                                "found " + (s.empty() ? std::to_string(have) : Value(s).toJson()));
            }
        }
        return true;
    }
    if (cmd == "expect timescale") {
        float have = engine_.time().timeScale();
        // The engine keeps a float and the script gives a double: 0.1 differs between the two by
        // about 1.5e-9, so an exact comparison would fail.
        if (std::fabs(have - std::stod(arg(0))) > 1e-4)
            return failLine(line, "found " + formatNumber(have));
        return true;
    }
    if (cmd == "expect quality") {
        int have = engine_.app().lastAppliedQuality();
        if (have != std::stoi(arg(0)))
            return failLine(line, "found " + std::to_string(have));
        return true;
    }
    if (cmd == "expect volume") {
        float have = 1;
        if (!session_.hooks.volume)
            return failLine(line, "audio is not available in this build");
        if (!session_.hooks.volume(have, error))
            return failLine(line, error);
        if (std::fabs(have - std::stod(arg(0))) > 1e-4)
            return failLine(line, "found " + formatNumber(have));
        return true;
    }
    if (cmd == "expect log") {
        if (!log::recordContains(arg(0)))
            return failLine(line, "no such log line in this run");
        return true;
    }
    if (cmd == "expect") {
        auto r = resolveRef(engine_, arg(0), error);
        if (!r)
            return failLine(line, error);
        Value want = value(1);
        if (!valuesEqual(r->value, want))
            return failLine(line, "found " + r->value.describe());
        return true;
    }
    // Commands are compared as whole strings, so the order of the branches does not matter. A
    // command added to the parser needs a branch above, or each use of it fails here.
    return failLine(line, "cannot run '" + cmd + "'");
}

}  // namespace mudlark
