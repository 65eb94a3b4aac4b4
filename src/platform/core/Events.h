// The stream of things a player or a tester would notice: scene changes, preference writes,
// ad calls, opened addresses, toasts, log lines. A headless run prints each as a JSON line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Value.h"

namespace mudlark::platform {

class Events {
public:
    using Fields = std::vector<std::pair<std::string, Value>>;
    using Listener = std::function<void(std::string_view event, const Fields& fields)>;

    int addListener(Listener listener);
    void removeListener(int id);
    void emit(std::string_view event, const Fields& fields = {});

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

}  // namespace mudlark::platform
