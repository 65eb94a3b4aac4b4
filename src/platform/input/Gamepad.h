// A gamepad as the game's input, the same for a real pad (the window backend) and a script's
// `pad` lines (headless): A is Enter, B is Back, Start pauses, the right shoulder is nitro, Y
// resets; the d-pad and the left stick move between buttons (PadUp .. PadRight) and steer; the
// triggers are throttle and brake. Sticks and triggers also give analogue values per action
// after a dead zone, so a half-pressed trigger is half throttle. Digital switching has some
// hysteresis, so a stick resting near the threshold does not chatter. No SDL here.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/input/Input.h"

namespace mudlark::platform {

struct GamepadState {
    float leftX = 0, leftY = 0;               // -1 .. 1; y is negative up, as pads report it
    float leftTrigger = 0, rightTrigger = 0;  // 0 .. 1
    bool a = false, b = false, y = false, start = false, rightShoulder = false;
    bool padUp = false, padDown = false, padLeft = false, padRight = false;

    // A script's control names: "a", "b", "y", "start", "rb", "up", "down", "left", "right"
    // (buttons, VALUE 1 or 0), "lx", "ly" (-1..1), "lt", "rt" (0..1). False for an unknown
    // name or a value out of range.
    bool set(std::string_view control, float value);
};

class GamepadMapper {
public:
    static constexpr float StickDeadZone = 0.2f;
    static constexpr float TriggerDeadZone = 0.05f;

    // Reports each key that goes down or up with this state, and the analogue values.
    void update(const GamepadState& state, const std::function<void(Key, bool down)>& key,
                const std::function<void(Action, float)>& analog);
    // Lets go of every key held and zeroes the analogue values (the pad was unplugged).
    void releaseAll(const std::function<void(Key, bool down)>& key,
                    const std::function<void(Action, float)>& analog);
    bool held(Key key) const { return held_[size_t(key)]; }

    // `value` beyond `deadZone`, scaled back to 0..1.
    static float beyondDeadZone(float value, float deadZone);

private:
    std::array<bool, size_t(Key::Count)> held_{};
    bool throttle_ = false, brake_ = false;
    bool stickLeft_ = false, stickRight_ = false, stickUp_ = false, stickDown_ = false;
};

}  // namespace mudlark::platform
