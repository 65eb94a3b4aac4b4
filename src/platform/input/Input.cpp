#include "platform/input/Input.h"

#include <string>

namespace mudlark::platform {

namespace {
constexpr std::array<std::string_view, size_t(Key::Count)> Names = {
    "back", "up",    "down",  "left", "right", "w", "a",  "s",
    "d",    "space", "enter", "n",    "r",     "g", "f12"};
}

std::optional<Key> keyFromName(std::string_view name) {
    std::string lower(name);
    for (auto& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "escape" || lower == "esc")
        return Key::Back;
    for (size_t i = 0; i < Names.size(); ++i)
        if (Names[i] == lower)
            return Key(i);
    return std::nullopt;
}

std::string_view keyName(Key key) {
    return Names[size_t(key)];
}

void Input::queueKeyDown(Key key) {
    keyQueue_.push_back({key, true});
}
void Input::queueKeyUp(Key key) {
    keyQueue_.push_back({key, false});
}
void Input::queuePointer(PointerEvent e) {
    pointerQueue_.push_back(e);
}

void Input::sample() {
    down_.fill(false);
    up_.fill(false);
    for (auto [key, isDown] : keyQueue_) {
        size_t i = size_t(key);
        if (isDown) {
            if (!held_[i])
                down_[i] = true;
            held_[i] = true;
        } else {
            if (held_[i])
                up_[i] = true;
            held_[i] = false;
        }
    }
    keyQueue_.clear();
    pointerFrame_ = std::move(pointerQueue_);
    pointerQueue_.clear();
    for (auto& e : pointerFrame_)
        pointerPos_ = e.position;
}

}  // namespace mudlark::platform
