// The JSON-lines event stream of a headless run, read back for end-to-end tests.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace mudlark::testing {

// One JSON object per line of `out`; lines that are not JSON are skipped.
std::vector<nlohmann::json> parseEvents(const std::string& out);

}  // namespace mudlark::testing
