#include "support/BenchSupport.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace mudlark::bench {

std::string freshDataDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "mudlark-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a data directory from " + pattern);
    return pattern;
}

}  // namespace mudlark::bench
