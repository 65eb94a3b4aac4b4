/*
 * Collects device events and turns them into one frame's view of keys, analogue levels and
 * pointer. The queue methods only store; sample() applies what they stored, and the queries read
 * its results until the next sample(). Key tracking goes on while blocked, which is how a key
 * still held can go down again when the block ends.
 */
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
    // A level, not an event: the last value queued before a sample wins and stays until another is
    // queued.
    analogQueued_[size_t(action)] = value < 0.f ? 0.f : value > 1.f ? 1.f : value;
}

void Input::sample() {
    down_.fill(false);
    up_.fill(false);
    firstDown_.reset();
    for (const QueuedKey& q : keyQueue_) {
        size_t i = size_t(q.key);
        // A repeated down of a held key is no new press. A press and release queued in one frame
        // set both flags, so a quick tap is still seen although the key ends up not held.
        if (!blocked_ && q.down != device_[i]) {
            (q.down ? down_ : up_)[i] = true;
            if (q.down && !firstDown_)
                firstDown_ = q.key;
        }
        if (!blocked_ && q.down)
            lastDevice_ = q.from;
        device_[i] = q.down;
    }
    keyQueue_.clear();
    // A block that began or ended since the last frame shows as the held keys going up or down.
    for (size_t i = 0; i < N; ++i) {
        const bool seen = device_[i] && !blocked_;
        if (seen && !held_[i])
            down_[i] = true;
        if (!seen && held_[i])
            up_[i] = true;
        held_[i] = seen;
    }
    const auto analogNow = blocked_ ? decltype(analog_){} : analogQueued_;
    if (analogNow != analog_) {
        analog_ = analogNow;
        if (!blocked_)
            lastDevice_ = InputDevice::Gamepad;
    }
    pointerFrame_ = blocked_ ? std::vector<PointerEvent>{} : std::move(pointerQueue_);
    // Leaves the queue empty after the move, and drops what came in while blocked.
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
