/*
 * Splits the text into lines and keeps those that parse, in order.
 */
#include "support/EventStream.h"

#include <sstream>

namespace mudlark::testing {

std::vector<nlohmann::json> parseEvents(const std::string& out) {
    std::vector<nlohmann::json> list;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        // With exceptions off, a bad line gives a discarded value.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded())
            list.push_back(std::move(j));
    }
    return list;
}

}  // namespace mudlark::testing
