/*
 * Gives benchmarks a scratch folder and drains a descriptor into a string.
 */
#include "support/BenchSupport.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace mudlark::bench {

std::string freshDataDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "mudlark-bench-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a data directory from " + pattern);
    return pattern;
}

std::string readToEnd(int fd) {
    std::string text;
    char buf[4096];
    for (;;) {
        // An interrupted read (EINTR) is retried; end of file or another error keeps what was
        // gathered.
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0)
            text.append(buf, size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(fd);
    return text;
}

}  // namespace mudlark::bench
