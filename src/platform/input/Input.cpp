#include "platform/input/Input.h"

namespace mudlark::platform {

void Input::queueKeyDown(Key key, InputDevice from) {
    keyQueue_.push_back({key, true, from});
}
void Input::queueKeyUp(Key key, InputDevice from) {
    keyQueue_.push_back({key, false, from});
}
void Input::queuePointer(PointerEvent e) {
    pointerQueue_.push_back(e);
}
void Input::queueAnalog(Action action, float value) {
    analogQueued_[size_t(action)] = value < 0.f ? 0.f : value > 1.f ? 1.f : value;
}

void Input::sample() {
    down_.fill(false);
    up_.fill(false);
    firstDown_.reset();
    for (const QueuedKey& q : keyQueue_) {
        size_t i = size_t(q.key);
        if (q.down) {
            if (!held_[i]) {
                down_[i] = true;
                if (!firstDown_)
                    firstDown_ = q.key;
            }
            held_[i] = true;
            lastDevice_ = q.from;
        } else {
            if (held_[i])
                up_[i] = true;
            held_[i] = false;
        }
    }
    keyQueue_.clear();
    if (analogQueued_ != analog_) {
        analog_ = analogQueued_;
        lastDevice_ = InputDevice::Gamepad;
    }
    pointerFrame_ = std::move(pointerQueue_);
    pointerQueue_.clear();
    for (auto& e : pointerFrame_) {
        pointerPos_ = e.position;
        if (e.kind == PointerEvent::Kind::Down)
            lastDevice_ = InputDevice::Pointer;
    }
}

bool Input::actionDown(Action action) const {
    for (Key k : bindings_.keys(action))
        if (keyDown(k))
            return true;
    return false;
}

bool Input::actionHeld(Action action) const {
    for (Key k : bindings_.keys(action))
        if (keyHeld(k))
            return true;
    return false;
}

std::vector<Key> Input::keysNamed(std::string_view name) const {
    if (std::optional<Key> k = keyFromName(name))
        return {*k};
    if (std::optional<Action> a = actionFromName(name))
        return bindings_.keys(*a);
    return {};
}

}  // namespace mudlark::platform
