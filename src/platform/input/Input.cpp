#include "platform/input/Input.h"

#include <string>

namespace mudlark::platform {

namespace {
constexpr std::array<std::string_view, size_t(Key::Count)> Names = {
    "back", "up", "down", "left", "right", "w", "a", "s", "d", "space", "enter", "n", "r", "f12"};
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
        if (!blocked_ && isDown != device_[i])
            (isDown ? down_ : up_)[i] = true;
        device_[i] = isDown;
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
    pointerFrame_ = blocked_ ? std::vector<PointerEvent>{} : std::move(pointerQueue_);
    pointerQueue_.clear();
    for (auto& e : pointerFrame_)
        pointerPos_ = e.position;
}

}  // namespace mudlark::platform
