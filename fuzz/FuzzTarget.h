// What every fuzz target shares: the libFuzzer entry point it defines, and a quiet log.
//
// A target is one file in fuzz/targets defining LLVMFuzzerTestOneInput. With clang it is linked
// with libFuzzer (`make fuzz`); with any compiler it is linked with ReplayMain.cpp, which runs
// every file of the seed corpus and every kept crash through it once (a test in `make test`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/log/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace mudlark::fuzz {

inline std::string_view text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Log lines off stderr, and the run's record emptied after every input so that millions of
// inputs cost no memory.
struct QuietLog {
    QuietLog() { platform::log::setStderrEnabled(false); }
    ~QuietLog() { platform::log::clearRecord(); }
};

}  // namespace mudlark::fuzz
