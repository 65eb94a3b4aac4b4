/*
 * Turns a polled pad state into key presses and releases. update() latches the analogue inputs,
 * merges them with the buttons and reports only the differences from held_, which releaseAll()
 * empties.
 */
#include "platform/window/GamepadKeys.h"

namespace mudlark::platform::window {

namespace {

// On above `on`, off again below `off`.
bool hysteresis(bool was, float value, float on, float off) {
    // With 0.3 and 0.2, a trigger at 0.25 keeps whatever state it had.
    return was ? value > off : value > on;
}

}  // namespace

void GamepadKeys::update(const GamepadState& s, const std::function<void(Key, bool)>& report) {
    throttle_ = hysteresis(throttle_, s.rightTrigger, 0.3f, 0.2f);
    brake_ = hysteresis(brake_, s.leftTrigger, 0.3f, 0.2f);
    steerLeft_ = hysteresis(steerLeft_, -s.leftX, 0.5f, 0.35f);
    steerRight_ = hysteresis(steerRight_, s.leftX, 0.5f, 0.35f);
    std::array<bool, size_t(Key::Count)> now{};
    now[size_t(Key::Up)] = throttle_ || s.padUp;
    now[size_t(Key::Down)] = brake_ || s.padDown;
    now[size_t(Key::Left)] = steerLeft_ || s.padLeft;
    now[size_t(Key::Right)] = steerRight_ || s.padRight;
    now[size_t(Key::Enter)] = s.a;
    now[size_t(Key::Back)] = s.b || s.start;
    for (size_t k = 0; k < now.size(); ++k)
        if (now[k] != held_[k]) {
            // Stored before the report, so held() already agrees when called from the callback.
            held_[k] = now[k];
            report(Key(k), now[k]);
        }
}

void GamepadKeys::releaseAll(const std::function<void(Key, bool)>& report) {
    // Otherwise a trigger at 0.25 would still count as pressed on the next update.
    throttle_ = brake_ = steerLeft_ = steerRight_ = false;
    for (size_t k = 0; k < held_.size(); ++k)
        if (held_[k]) {
            held_[k] = false;
            report(Key(k), false);
        }
}

}  // namespace mudlark::platform::window
