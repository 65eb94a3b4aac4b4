/*
 * Turns a pad's momentary state into key changes and analogue levels, both handed out through
 * callbacks. A caller fills a GamepadState, directly or through set(), and passes it to update(),
 * which works out the keys it holds down and reports those that differ from the last call. The
 * mapper remembers held keys and the on/off state of sticks and triggers between calls, so two
 * pads must not share one. releaseAll() clears that memory and reports the releases.
 */
#include "platform/input/Gamepad.h"

#include <cmath>
#include <string>

namespace mudlark::platform {

namespace {

// On above `on`, off again below `off`.
bool hysteresis(bool was, float value, float on, float off) {
    // With on at 0.5 and off at 0.35, a stick at 0.4 keeps the state it had: still on when coming
    // back from 0.6, still off when rising from 0.
    return was ? value > off : value > on;
}

}  // namespace

bool GamepadState::set(std::string_view control, float value) {
    // A refused value leaves the state untouched. NaN has to be caught here because it would pass
    // the range test in axis, where both comparisons are false.
    if (!std::isfinite(value))
        return false;
    auto button = [&](bool& b) {
        if (value != 0.f && value != 1.f)
            return false;
        b = value == 1.f;
        return true;
    };
    auto axis = [&](float& a, float lo) {
        if (value < lo || value > 1.f)
            return false;
        a = value;
        return true;
    };
    if (control == "a")
        return button(a);
    if (control == "b")
        return button(b);
    if (control == "y")
        return button(y);
    if (control == "start")
        return button(start);
    if (control == "rb")
        return button(rightShoulder);
    if (control == "up")
        return button(padUp);
    if (control == "down")
        return button(padDown);
    if (control == "left")
        return button(padLeft);
    if (control == "right")
        return button(padRight);
    if (control == "lx")
        return axis(leftX, -1.f);
    if (control == "ly")
        return axis(leftY, -1.f);
    if (control == "lt")
        return axis(leftTrigger, 0.f);
    if (control == "rt")
        return axis(rightTrigger, 0.f);
    return false;
}

float GamepadMapper::beyondDeadZone(float value, float deadZone) {
    const float magnitude = std::fabs(value);
    // Written with ! so that NaN gives 0. With a dead zone of 0.2, an input of 0.6 gives (0.6 -
    // 0.2) / 0.8 = 0.5 and 1 gives 1, so the result rises from zero without a jump. The sign is
    // dropped, and the dead zone must be below 1.
    if (!(magnitude > deadZone))
        return 0.f;
    return std::fmin(1.f, (magnitude - deadZone) / (1.f - deadZone));
}

void GamepadMapper::update(const GamepadState& s, const std::function<void(Key, bool)>& key,
                           const std::function<void(Action, float)>& analog) {
    throttle_ = hysteresis(throttle_, s.rightTrigger, 0.3f, 0.2f);
    brake_ = hysteresis(brake_, s.leftTrigger, 0.3f, 0.2f);
    stickLeft_ = hysteresis(stickLeft_, -s.leftX, 0.5f, 0.35f);
    stickRight_ = hysteresis(stickRight_, s.leftX, 0.5f, 0.35f);
    stickUp_ = hysteresis(stickUp_, -s.leftY, 0.5f, 0.35f);
    stickDown_ = hysteresis(stickDown_, s.leftY, 0.5f, 0.35f);
    std::array<bool, size_t(Key::Count)> now{};
    now[size_t(Key::PadThrottle)] = throttle_;
    now[size_t(Key::PadBrake)] = brake_;
    // Stick and d-pad share one key, so letting go of one while the other holds sends no release.
    now[size_t(Key::PadLeft)] = stickLeft_ || s.padLeft;
    now[size_t(Key::PadRight)] = stickRight_ || s.padRight;
    now[size_t(Key::PadUp)] = stickUp_ || s.padUp;
    now[size_t(Key::PadDown)] = stickDown_ || s.padDown;
    now[size_t(Key::Enter)] = s.a;
    now[size_t(Key::Back)] = s.b;
    now[size_t(Key::PadStart)] = s.start;
    now[size_t(Key::PadNitro)] = s.rightShoulder;
    now[size_t(Key::PadReset)] = s.y;
    for (size_t k = 0; k < now.size(); ++k)
        if (now[k] != held_[k]) {
            held_[k] = now[k];
            key(Key(k), now[k]);
        }
    analog(Action::Throttle, beyondDeadZone(s.rightTrigger, TriggerDeadZone));
    analog(Action::Brake, beyondDeadZone(s.leftTrigger, TriggerDeadZone));
    const float steer = beyondDeadZone(s.leftX, StickDeadZone);
    analog(Action::SteerLeft, s.leftX < 0 ? steer : 0.f);
    analog(Action::SteerRight, s.leftX > 0 ? steer : 0.f);
}

void GamepadMapper::releaseAll(const std::function<void(Key, bool)>& key,
                               const std::function<void(Action, float)>& analog) {
    // Without this reset a stick found at 0.4 after reconnecting would still count as on, as it
    // lies above the release level of 0.35.
    throttle_ = brake_ = stickLeft_ = stickRight_ = stickUp_ = stickDown_ = false;
    for (size_t k = 0; k < held_.size(); ++k)
        if (held_[k]) {
            held_[k] = false;
            key(Key(k), false);
        }
    for (Action a : {Action::Throttle, Action::Brake, Action::SteerLeft, Action::SteerRight})
        analog(a, 0.f);
}

}  // namespace mudlark::platform
