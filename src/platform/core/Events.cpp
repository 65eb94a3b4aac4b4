/*
 * Keeps numbered listeners and calls them in the order they were added.
 */
#include "platform/core/Events.h"

#include <algorithm>

namespace mudlark::platform {

int Events::addListener(Listener listener) {
    int id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Events::removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

// Listeners added or removed during an emit count from the next one.
void Events::emit(std::string_view event, const Fields& fields) {
    auto copy = listeners_;  // a listener may remove itself
    for (auto& [id, fn] : copy)
        fn(event, fields);
}

}  // namespace mudlark::platform
