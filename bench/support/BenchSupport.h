// Helpers the benchmarks share.
#pragma once

#include <string>

namespace mudlark::bench {

// A new, empty data directory under the system's temporary folder (the caller removes it).
std::string freshDataDir();

}  // namespace mudlark::bench
