// The keys of the game, and which of them drive each action of a race.
//
// Each action has one rebindable key (a Controls page changes it; it is kept between runs in a
// small text file, one "action key" line each) and fixed ones that always work: the arrows and
// the gamepad's controls. Texts for players name the keyboard keys ("Up or W"). No I/O here
// but the two file helpers.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mudlark::platform {

enum class Key {
    Back,  // Escape on a desktop, the back button on a phone, B on a gamepad
    Up,
    Down,
    Left,
    Right,
    W,
    A,
    S,
    D,
    Space,
    Enter,  // Return, keypad Enter, A on a gamepad
    N,
    R,
    F12,
    B,
    C,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    O,
    P,
    Q,
    T,
    U,
    V,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Tab,
    Pause,
    // Gamepad controls that are not Enter or Back.
    PadUp,
    PadDown,
    PadLeft,
    PadRight,
    PadThrottle,  // right trigger
    PadBrake,     // left trigger
    PadNitro,     // right shoulder
    PadStart,
    PadReset,  // Y
    Count
};

// "back", "up", ..., "a".."z", "0".."9", "tab", "pause", "pad-up", "pad-throttle", ...
std::optional<Key> keyFromName(std::string_view name);
std::string_view keyName(Key key);
// How a player reads the key: "Up", "W", "Space", "Esc", "Enter", "Pause".
std::string keyLabel(Key key);
bool isPadKey(Key key);

enum class Action { Throttle, Brake, SteerLeft, SteerRight, Nitro, Pause, Reset, Count };

// "throttle", "brake", "steer-left", "steer-right", "nitro", "pause-game", "reset-car".
std::optional<Action> actionFromName(std::string_view name);
std::string_view actionName(Action action);
// "Drive", "Brake and reverse", ... for a Controls page.
std::string_view actionTitle(Action action);

class KeyBindings {
public:
    KeyBindings();

    Key key(Action action) const { return key_[size_t(action)]; }
    // False (nothing changes) for a key that cannot be bound: Back, Enter, F12, the arrows and
    // the pad's own keys stay what they are.
    bool bind(Action action, Key key);
    static bool bindable(Key key);
    void resetToDefaults();

    // Every key of the action: the fixed ones, then the bound one.
    std::vector<Key> keys(Action action) const;
    // The keyboard keys of the action for a player: "Up or W".
    std::string describe(Action action) const;

    // "throttle w\n..."; read() takes what write() gives and ignores what it does not know,
    // keeping the defaults for those actions, with one message for the first bad line.
    std::string write() const;
    bool read(std::string_view text, std::string& error);

    // The bindings file in a data directory, and loading / saving it (a missing file is the
    // defaults, not an error).
    static std::string fileIn(const std::string& dataDirectory);
    bool load(const std::string& path, std::string& error);
    bool save(const std::string& path, std::string& error) const;

private:
    std::array<Key, size_t(Action::Count)> key_{};
};

}  // namespace mudlark::platform
