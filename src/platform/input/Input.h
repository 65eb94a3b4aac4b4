// Keyboard, gamepad, back key and pointer state for one frame, and the actions keys are bound to.
//
// Backends (window, headless script) feed device events; the engine samples them once at the
// start of each frame, so "went down" flags hold for that frame only. A gamepad arrives as keys
// of its own (the Pad* keys, see Gamepad.h) plus analogue values per action; A is Enter and B is
// Back, so menus and dialogs answer a pad as they answer a keyboard.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/KeyBindings.h"

namespace mudlark::platform {

// Which kind of device the last input came from (None before any).
enum class InputDevice { None, Pointer, Keyboard, Gamepad };

// A pointer press or release in reference-canvas coordinates (1920x1080, origin bottom left).
struct PointerEvent {
    enum class Kind { Down, Up, Move } kind;
    Vec2 position;
    int pointerId = 0;
};

class Input {
public:
    // Device side: queue events; they take effect at the next sample().
    void queueKeyDown(Key key, InputDevice from = InputDevice::Keyboard);
    void queueKeyUp(Key key, InputDevice from = InputDevice::Keyboard);
    void queuePointer(PointerEvent e);
    // An analogue control (a trigger, a stick's half) of `action`, 0..1 after the dead zone.
    void queueAnalog(Action action, float value);

    // Engine side: at the start of a frame.
    void sample();

    // While blocked (a full-screen ad covers the game) the game sees no key and no pointer:
    // from the next sample every key the game saw held goes up, and keys and pointers used
    // meanwhile are not seen. When the block ends, a key still held goes down again.
    void setBlocked(bool on) { blocked_ = on; }
    bool blocked() const { return blocked_; }

    bool keyDown(Key key) const { return down_[size_t(key)]; }  // went down this frame
    bool keyHeld(Key key) const { return held_[size_t(key)]; }
    bool keyUp(Key key) const { return up_[size_t(key)]; }
    // Escape, the phone's back button or the pad's B.
    bool backKeyDown() const { return keyDown(Key::Back); }
    // The first key that went down this frame, if any (a Controls page waiting for a key).
    std::optional<Key> firstKeyDown() const { return firstDown_; }

    // Any key bound to the action went down / is held this frame.
    bool actionDown(Action action) const;
    bool actionHeld(Action action) const;
    float analog(Action action) const { return analog_[size_t(action)]; }
    // The keys a HoldButton's `keys` entry names: a key ("up", "w") or an action ("throttle").
    std::vector<Key> keysNamed(std::string_view name) const;

    KeyBindings& bindings() { return bindings_; }
    const KeyBindings& bindings() const { return bindings_; }

    InputDevice lastDevice() const { return lastDevice_; }

    // Pointer events of this frame, in order.
    const std::vector<PointerEvent>& pointerEvents() const { return pointerFrame_; }
    std::optional<Vec2> pointerPosition() const { return pointerPos_; }

private:
    static constexpr size_t N = size_t(Key::Count);
    struct QueuedKey {
        Key key;
        bool down;
        InputDevice from;
    };
    // held_, down_ and up_ are what the game sees; device_ is what the devices hold.
    std::array<bool, N> held_{}, down_{}, up_{}, device_{};
    bool blocked_ = false;
    std::optional<Key> firstDown_;
    std::vector<QueuedKey> keyQueue_;
    std::vector<PointerEvent> pointerQueue_, pointerFrame_;
    std::optional<Vec2> pointerPos_;
    std::array<float, size_t(Action::Count)> analog_{}, analogQueued_{};
    KeyBindings bindings_;
    InputDevice lastDevice_ = InputDevice::None;
};

}  // namespace mudlark::platform
