// The automation script parser: any text is a script or one error naming its line.
#include <string>

#include "FuzzTarget.h"
#include "app/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const mudlark::ScriptParse parsed =
        mudlark::parseScript(std::string(mudlark::fuzz::text(data, size)), "fuzz");
    if (!parsed.error.empty() && (!parsed.lines.empty() || !parsed.error.starts_with("fuzz:")))
        __builtin_trap();
    return 0;
}
