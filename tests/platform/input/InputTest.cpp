// Keys, actions and their bindings, the gamepad as keys and analogue values, and which device
// was used last.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/input/Gamepad.h"
#include "platform/input/Input.h"
#include "support/TestEngine.h"

namespace mudlark::platform {
namespace {

using mudlark::testing::TempDir;

// Collects what the mapper reports through its two callbacks. The lists are never cleared between
// updates, so they hold the whole history of a test.
struct PadLog {
    std::vector<std::pair<Key, bool>> keys;
    std::vector<std::pair<Action, float>> analog;
    void update(GamepadMapper& pad, const GamepadState& s) {
        pad.update(
            s,
            [this](Key k, bool d) {
                keys.push_back({k, d});
            },
            [this](Action a, float v) {
                analog.push_back({a, v});
            });
    }
    // Searches from the newest entry backwards. The result -1 means the action was never reported,
    // and it cannot be mistaken for a reported zero.
    float last(Action a) const {
        for (auto it = analog.rbegin(); it != analog.rend(); ++it)
            if (it->first == a)
                return it->second;
        return -1;
    }
};

TEST(Gamepad, EachControlIsItsKey) {
    struct Case {
        const char* control;
        float value;
        Key key;
    };
    // The directions of the stick give the same keys as the four direction buttons, with negative
    // ly meaning up. Triggers and sticks are pushed far enough to count as pressed, but not fully.
    const Case cases[] = {
        {"a", 1, Key::Enter},           {"b", 1, Key::Back},         {"start", 1, Key::PadStart},
        {"rb", 1, Key::PadNitro},       {"y", 1, Key::PadReset},     {"up", 1, Key::PadUp},
        {"down", 1, Key::PadDown},      {"left", 1, Key::PadLeft},   {"right", 1, Key::PadRight},
        {"rt", 0.5f, Key::PadThrottle}, {"lt", 0.5f, Key::PadBrake}, {"lx", -0.8f, Key::PadLeft},
        {"lx", 0.8f, Key::PadRight},    {"ly", -0.8f, Key::PadUp},   {"ly", 0.8f, Key::PadDown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + std::to_string(c.value));
        // With a new mapper and log for every row, the single entry expected below can only come
        // from this control.
        GamepadMapper pad;
        GamepadState s;
        PadLog log;
        ASSERT_TRUE(s.set(c.control, c.value));
        log.update(pad, s);
        // Exactly one key may change: a push to one side must not also report the opposite side.
        ASSERT_EQ(log.keys.size(), 1u);
        EXPECT_EQ(log.keys[0], std::make_pair(c.key, true));
        // releaseAll reports a key-up for whatever is still held, so no key stays stuck.
        pad.releaseAll([&](Key k, bool d) { log.keys.push_back({k, d}); }, [](Action, float) {});
        EXPECT_EQ(log.keys.back(), std::make_pair(c.key, false));
    }
}

TEST(Gamepad, SticksAndTriggersSwitchWithHysteresisAndAreAnalogueBeyondTheDeadZone) {
    GamepadMapper pad;
    GamepadState s;
    PadLog log;
    s.rightTrigger = 0.25f;
    log.update(pad, s);
    EXPECT_TRUE(log.keys.empty()) << "a light touch is not yet the throttle key";
    // The trigger's dead zone of 0.05 is cut off and the rest stretched back to the range 0 to 1:
    // 0.25 gives 0.2 / 0.95, about 0.21. The analogue value therefore already moves while the key
    // is still up.
    EXPECT_NEAR(log.last(Action::Throttle), (0.25f - 0.05f) / 0.95f, 1e-5);
    s.rightTrigger = 0.5f;
    log.update(pad, s);
    EXPECT_TRUE(pad.held(Key::PadThrottle));
    // The same 0.25 that did not press the key a moment ago now keeps it held. Pressing takes a
    // value somewhere above 0.25, and release comes somewhere between 0.25 and 0.1, so a trembling
    // finger does not make the key flicker.
    s.rightTrigger = 0.25f;
    log.update(pad, s);
    EXPECT_TRUE(pad.held(Key::PadThrottle)) << "held until below the lower threshold";
    s.rightTrigger = 0.1f;
    log.update(pad, s);
    EXPECT_FALSE(pad.held(Key::PadThrottle));
    // Both values are small but not zero, as with controls at rest, and must read as exactly 0.
    s.rightTrigger = 0.04f;
    s.leftX = -0.15f;
    log.update(pad, s);
    EXPECT_EQ(log.last(Action::Throttle), 0.f) << "inside the trigger's dead zone";
    EXPECT_EQ(log.last(Action::SteerLeft), 0.f) << "inside the stick's dead zone";
    // The sign of the axis picks the action, and the amount is reported as a positive number.
    s.leftX = -1.f;
    log.update(pad, s);
    EXPECT_EQ(log.last(Action::SteerLeft), 1.f);
    EXPECT_EQ(log.last(Action::SteerRight), 0.f);
    s.leftX = 0.6f;
    log.update(pad, s);
    // The result fits a dead zone of 0.2 stretched in the same way: (0.6 - 0.2) / 0.8 = 0.5.
    EXPECT_NEAR(log.last(Action::SteerRight), 0.5f, 1e-5);
    // The stick jumped from full left to the right without a stop in the middle, so the left value
    // has to be set back to 0.
    EXPECT_EQ(log.last(Action::SteerLeft), 0.f);
}

TEST(Gamepad, AScriptNamesOnlyRealControlsInRange) {
    GamepadState s;
    // In turn: an unknown name, a half-pressed button, a trigger below 0, a stick beyond 1, and a
    // NaN, which a plain pair of range comparisons can let through.
    for (auto [control, value] : std::vector<std::pair<const char*, float>>{
             {"x", 1}, {"a", 0.5f}, {"lt", -0.1f}, {"lx", 1.5f}, {"rt", std::nanf("")}})
        EXPECT_FALSE(s.set(control, value)) << control << " " << value;
    // The ends of the ranges are themselves accepted.
    EXPECT_TRUE(s.set("lx", -1));
    EXPECT_TRUE(s.set("a", 0));
}

TEST(KeyBindings, RebindingMovesAKeyAndTheArrowsAndPadStay) {
    KeyBindings b;
    // The description names the arrow and the key that can be changed. The pad's key is bound as
    // well, but it appears only in keys().
    EXPECT_EQ(b.describe(Action::Throttle), "Up or W");
    EXPECT_TRUE(b.bind(Action::Throttle, Key::I));
    EXPECT_EQ(b.describe(Action::Throttle), "Up or I");
    const std::vector<Key> keys = b.keys(Action::Throttle);
    EXPECT_NE(std::find(keys.begin(), keys.end(), Key::PadThrottle), keys.end());
    // One key drives one action: taking Space gives nitro the throttle's old key.
    EXPECT_TRUE(b.bind(Action::Throttle, Key::Space));
    EXPECT_EQ(b.key(Action::Nitro), Key::I);
    for (Key k : {Key::Back, Key::Enter, Key::Up, Key::F12, Key::PadStart})
        EXPECT_FALSE(b.bind(Action::Reset, k)) << keyName(k);
    // A refused bind changes nothing, so reset keeps its default key.
    EXPECT_EQ(b.key(Action::Reset), Key::R);
}

TEST(KeyBindings, TheFileKeepsBindingsAndABadOneGivesOneMessageAndTheDefaults) {
    TempDir dir;
    const std::string path = KeyBindings::fileIn(dir.path());
    KeyBindings b;
    b.bind(Action::Pause, Key::Tab);
    b.bind(Action::Reset, Key::Digit5);
    std::string error;
    ASSERT_TRUE(b.save(path, error)) << error;
    // A second object starts on the defaults, so Tab and Digit5 can only have come from the file.
    KeyBindings read;
    ASSERT_TRUE(read.load(path, error)) << error;
    EXPECT_EQ(read.key(Action::Pause), Key::Tab);
    EXPECT_EQ(read.key(Action::Reset), Key::Digit5);

    struct Case {
        const char* text;
        Key throttle;  // what the throttle ends up on
    };
    const Case cases[] = {
        {"throttle i\nbrake escape\n", Key::I},    // an unbindable key is refused, the rest read
        {"steer-sideways q\nthrottle\n", Key::W},  // unknown action, missing key
        {"throttle i j\n", Key::W},                // a word too many
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before load opens the file.
        std::ofstream(path, std::ios::trunc) << c.text;
        std::string why;
        EXPECT_FALSE(read.load(path, why));
        // The message names the file, so a player can find what to correct.
        EXPECT_NE(why.find(path), std::string::npos) << why;
        EXPECT_EQ(read.key(Action::Throttle), c.throttle);
        // Brake stays on its default in all rows: the first one names a key that cannot be bound,
        // and the others do not mention it.
        EXPECT_EQ(read.key(Action::Brake), Key::S);
    }
    // One very long word without a line end must be refused as well, and the throttle falls back
    // to W.
    std::ofstream(path, std::ios::trunc) << std::string(10000, 'x');
    std::string why;
    EXPECT_FALSE(read.load(path, why));
    EXPECT_EQ(read.key(Action::Throttle), Key::W);
    EXPECT_TRUE(read.load(dir.path() + "/none.txt", why)) << "no file is the defaults";
}

TEST(Input, ActionsAnswerEveryKeyTheyAreBoundToAndTheLastDeviceIsKnown) {
    Input in;
    EXPECT_EQ(in.lastDevice(), InputDevice::None);
    // Queued events take effect at the next sample(), which begins a new frame.
    in.queueKeyDown(Key::PadStart, InputDevice::Gamepad);
    in.sample();
    EXPECT_TRUE(in.actionDown(Action::Pause));
    EXPECT_EQ(in.lastDevice(), InputDevice::Gamepad);
    in.queuePointer({PointerEvent::Kind::Down, {10, 10}, 0});
    in.sample();
    EXPECT_EQ(in.lastDevice(), InputDevice::Pointer);
    EXPECT_FALSE(in.actionDown(Action::Pause)) << "went down last frame only";
    // Down is true for a single frame, whereas held lasts until the key is released, and a pointer
    // press does not disturb it.
    EXPECT_TRUE(in.actionHeld(Action::Pause));
    // Bindings can be changed while the input is in use, and the next key press already follows
    // them.
    in.bindings().bind(Action::Reset, Key::Q);
    in.queueKeyDown(Key::Q);
    in.sample();
    EXPECT_TRUE(in.actionDown(Action::Reset));
    // The pad's key is still held at this point, but only a key that went down in this frame
    // counts.
    EXPECT_EQ(in.firstKeyDown(), Key::Q);
    EXPECT_EQ(in.lastDevice(), InputDevice::Keyboard);
    // A name is either an action, which gives all its keys, or a single key. Anything else gives
    // an empty list.
    const std::vector<Key> named = in.keysNamed("reset-car");
    EXPECT_NE(std::find(named.begin(), named.end(), Key::Q), named.end());
    EXPECT_EQ(in.keysNamed("w"), std::vector<Key>{Key::W});
    EXPECT_TRUE(in.keysNamed("warp").empty());
}

}  // namespace
}  // namespace mudlark::platform
