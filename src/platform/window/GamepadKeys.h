// A gamepad as the game's keys: the right trigger (or the pad's up) is Up (throttle), the left
// trigger (or the pad's down) is Down (brake), the left stick or the pad's sides steer (Left,
// Right), A is Enter, B and Start are Back. Sticks and triggers switch with some hysteresis, so
// a stick resting near the threshold does not chatter. No SDL here.
#pragma once

#include <array>
#include <functional>

#include "platform/input/Input.h"

namespace mudlark::platform::window {

struct GamepadState {
    float leftX = 0;                          // -1 (left) .. 1 (right)
    float leftTrigger = 0, rightTrigger = 0;  // 0 .. 1
    bool a = false, b = false, start = false;
    bool padUp = false, padDown = false, padLeft = false, padRight = false;
};

class GamepadKeys {
public:
    // Reports each key that goes down or up with this state.
    void update(const GamepadState& state, const std::function<void(Key, bool down)>& report);
    // Lets go of every key held (the pad was unplugged).
    void releaseAll(const std::function<void(Key, bool down)>& report);
    bool held(Key key) const { return held_[size_t(key)]; }

private:
    std::array<bool, size_t(Key::Count)> held_{};
    bool throttle_ = false, brake_ = false, steerLeft_ = false, steerRight_ = false;
};

}  // namespace mudlark::platform::window
