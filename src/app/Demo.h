// The script `mudlark --demo` plays.
#pragma once

#include <string>

namespace mudlark {

std::string demoScript();

}  // namespace mudlark
