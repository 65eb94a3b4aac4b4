/*
 * Translates keys and actions to and from text and keeps one chosen key per action. Every change
 * from the defaults goes through bind(), whether it comes from a caller or from a file line, so
 * the same rules hold for both. load() checks a file's size and passes its text to read(), while
 * save() stores what write() gives, in the form read() takes. keys() joins the chosen key to fixed
 * ones that no binding can remove.
 */
#include "platform/input/KeyBindings.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace mudlark::platform {

namespace {

// Indexed by Key, so the entries must stand in enum order; keyFromName() turns a position back
// into a Key. Names are lower case because the lookup lowers its input, and hold no spaces because
// read() splits lines at white space.
constexpr std::array<std::string_view, size_t(Key::Count)> Names = {
    "back",      "up",        "down",
    "left",      "right",     "w",
    "a",         "s",         "d",
    "space",     "enter",     "n",
    "r",         "f12",       "b",
    "c",         "e",         "f",
    "g",         "h",         "i",
    "j",         "k",         "l",
    "m",         "o",         "p",
    "q",         "t",         "u",
    "v",         "x",         "y",
    "z",         "0",         "1",
    "2",         "3",         "4",
    "5",         "6",         "7",
    "8",         "9",         "tab",
    "pause",     "pad-up",    "pad-down",
    "pad-left",  "pad-right", "pad-throttle",
    "pad-brake", "pad-nitro", "pad-start",
    "pad-reset"};

// Indexed by Action, like the two tables below. write() puts these names into the file, so
// changing one makes read() refuse lines saved earlier.
constexpr std::array<std::string_view, size_t(Action::Count)> ActionNames = {
    "throttle", "brake", "steer-left", "steer-right", "nitro", "pause-game", "reset-car"};

constexpr std::array<std::string_view, size_t(Action::Count)> ActionTitles = {
    "Drive", "Brake and reverse", "Steer left", "Steer right", "Nitro", "Pause", "Reset"};

constexpr std::array<Key, size_t(Action::Count)> DefaultKeys = {Key::W,     Key::S, Key::A, Key::D,
                                                                Key::Space, Key::P, Key::R};

// What always works besides the bound key.
std::vector<Key> fixedKeys(Action action) {
    switch (action) {
        case Action::Throttle:
            return {Key::Up, Key::PadThrottle};
        case Action::Brake:
            return {Key::Down, Key::PadBrake};
        case Action::SteerLeft:
            return {Key::Left, Key::PadLeft};
        case Action::SteerRight:
            return {Key::Right, Key::PadRight};
        case Action::Nitro:
            return {Key::PadNitro};
        case Action::Pause:
            return {Key::Pause, Key::PadStart};
        case Action::Reset:
            return {Key::PadReset};
        case Action::Count:
            break;
    }
    return {};
}

// Bounds on a bindings file: it is a handful of short lines.
constexpr std::uintmax_t MaxFileBytes = 4096;

}  // namespace

std::optional<Key> keyFromName(std::string_view name) {
    std::string lower(name);
    for (auto& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "escape" || lower == "esc")
        return Key::Back;
    if (lower == "return")
        return Key::Enter;
    for (size_t i = 0; i < Names.size(); ++i)
        if (Names[i] == lower)
            return Key(i);
    return std::nullopt;
}

std::string_view keyName(Key key) {
    return Names[size_t(key)];
}

std::string keyLabel(Key key) {
    switch (key) {
        case Key::Back:
            return "Esc";
        case Key::Up:
            return "Up";
        case Key::Down:
            return "Down";
        case Key::Left:
            return "Left";
        case Key::Right:
            return "Right";
        case Key::Space:
            return "Space";
        case Key::Enter:
            return "Enter";
        case Key::F12:
            return "F12";
        case Key::Tab:
            return "Tab";
        case Key::Pause:
            return "Pause";
        default:
            break;
    }
    std::string s(keyName(key));
    for (auto& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool isPadKey(Key key) {
    // Relies on the pad keys standing last in Key: a key added after PadUp counts as a pad key,
    // cannot be bound and is left out of describe().
    return key >= Key::PadUp && key < Key::Count;
}

std::optional<Action> actionFromName(std::string_view name) {
    for (size_t i = 0; i < ActionNames.size(); ++i)
        if (ActionNames[i] == name)
            return Action(i);
    return std::nullopt;
}

std::string_view actionName(Action action) {
    return ActionNames[size_t(action)];
}

std::string_view actionTitle(Action action) {
    return ActionTitles[size_t(action)];
}

KeyBindings::KeyBindings() {
    resetToDefaults();
}

void KeyBindings::resetToDefaults() {
    key_ = DefaultKeys;
}

bool KeyBindings::bindable(Key key) {
    switch (key) {
        case Key::Back:
        case Key::Enter:
        case Key::F12:
        case Key::Up:
        case Key::Down:
        case Key::Left:
        case Key::Right:
        case Key::Count:
            return false;
        default:
            return !isPadKey(key);
    }
}

bool KeyBindings::bind(Action action, Key key) {
    if (!bindable(key))
        return false;
    // One key drives one action: the action that had it takes this one's old key.
    for (size_t i = 0; i < key_.size(); ++i)
        if (key_[i] == key && Action(i) != action)
            key_[i] = key_[size_t(action)];
    // Set after the loop, which still needs the old key. From the defaults, binding Throttle to S
    // first gives Brake the W and then Throttle the S.
    key_[size_t(action)] = key;
    return true;
}

std::vector<Key> KeyBindings::keys(Action action) const {
    // Fixed keys come first, so describe() gives "Up or W" for Throttle by default.
    std::vector<Key> all = fixedKeys(action);
    all.push_back(key(action));
    return all;
}

std::string KeyBindings::describe(Action action) const {
    std::string text;
    for (Key k : keys(action)) {
        if (isPadKey(k))
            continue;
        text += (text.empty() ? "" : " or ") + keyLabel(k);
    }
    return text;
}

std::string KeyBindings::write() const {
    std::string text;
    for (size_t i = 0; i < key_.size(); ++i)
        text += std::string(ActionNames[i]) + " " + std::string(keyName(key_[i])) + "\n";
    return text;
}

// The error text must be empty on entry, as the result is read from it. Bad lines are skipped and
// the first one is reported, while good ones still apply, so false does not mean the defaults.
// Since bind() swaps, an action the file does not name can move as well: "throttle s" alone leaves
// Brake on W. When two lines claim one key, the later line gets it.
bool KeyBindings::read(std::string_view text, std::string& error) {
    resetToDefaults();
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string action, key, extra;
        if (!(words >> action))
            continue;
        // A missing word stays empty, and a third word makes the line bad. The split takes a
        // trailing carriage return as white space, so files with CRLF line ends work.
        words >> key >> extra;
        const std::optional<Action> a = actionFromName(action);
        const std::optional<Key> k = keyFromName(key);
        if (!a || !k || !extra.empty() || !bindable(*k)) {
            if (error.empty())
                error = "line " + std::to_string(number) + ": '" + line.substr(0, 60) +
                        "' is not an action and a key that can be bound";
            continue;
        }
        bind(*a, *k);
    }
    return error.empty();
}

// An empty folder gives an empty path, which load() and save() take as success without touching
// the disk: the keys then last only for the run.
std::string KeyBindings::fileIn(const std::string& dataDirectory) {
    return dataDirectory.empty() ? std::string() : dataDirectory + "/controls.txt";
}

bool KeyBindings::load(const std::string& path, std::string& error) {
    resetToDefaults();
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec))
        return true;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // Checked before reading, so a huge file is not pulled into memory; exactly 4096 bytes still
    // pass.
    if (ec || size > MaxFileBytes) {
        error = "[" + path + "] is not a controls file (" +
                (ec ? ec.message() : std::to_string(size) + " bytes") + "); the default keys apply";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string why;
    if (!read(text.str(), why)) {
        error = "[" + path + "] " + why;
        return false;
    }
    return true;
}

bool KeyBindings::save(const std::string& path, std::string& error) const {
    if (path.empty())
        return true;
    // Written beside and renamed over, so a crash mid-write leaves the old file whole.
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // The flush makes a failed write show here. The stream's destructor would drop the error,
        // and the rename would then replace a good file with a cut one.
        if (!(out << write()) || !out.flush()) {
            error = "[" + temporary + "] cannot be written";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = "[" + path + "] cannot be replaced: " + ec.message();
        return false;
    }
    return true;
}

}  // namespace mudlark::platform
