// Keyboard, back key and pointer state for one frame.
//
// Backends (window, headless script) feed device events; the engine samples them once at the
// start of each frame, so "went down" flags hold for that frame only.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace mudlark::platform {

enum class Key {
    Back,  // Escape on a desktop, the back button on a phone
    Up,
    Down,
    Left,
    Right,
    W,
    A,
    S,
    D,
    Space,
    Enter,
    N,
    R,
    F12,
    Count
};

// "back", "up", "down", "left", "right", "w", "a", "s", "d", "space", "enter", "n", "r", "f12".
std::optional<Key> keyFromName(std::string_view name);
std::string_view keyName(Key key);

// A pointer press or release in reference-canvas coordinates (1920x1080, origin bottom left).
struct PointerEvent {
    enum class Kind { Down, Up, Move } kind;
    Vec2 position;
    int pointerId = 0;
};

class Input {
public:
    // Device side: queue events; they take effect at the next sample().
    void queueKeyDown(Key key);
    void queueKeyUp(Key key);
    void queuePointer(PointerEvent e);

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
    bool backKeyDown() const { return keyDown(Key::Back); }

    // Pointer events of this frame, in order.
    const std::vector<PointerEvent>& pointerEvents() const { return pointerFrame_; }
    std::optional<Vec2> pointerPosition() const { return pointerPos_; }

private:
    static constexpr size_t N = size_t(Key::Count);
    // held_, down_ and up_ are what the game sees; device_ is what the devices hold.
    std::array<bool, N> held_{}, down_{}, up_{}, device_{};
    bool blocked_ = false;
    std::vector<std::pair<Key, bool>> keyQueue_;
    std::vector<PointerEvent> pointerQueue_, pointerFrame_;
    std::optional<Vec2> pointerPos_;
};

}  // namespace mudlark::platform
