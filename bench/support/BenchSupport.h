// Helpers the benchmarks share.
#pragma once

#include <string>

namespace mudlark::bench {

// A new, empty data directory under the system's temporary folder (the caller removes it).
std::string freshDataDir();

// Everything a child process writes to the pipe `fd` until it closes its end; closes `fd`.
std::string readToEnd(int fd);

}  // namespace mudlark::bench
