// The JSON reader: any bytes parse or are refused with a position; what parses dumps to text
// that parses again to the same text.
#include <cstdlib>

#include "FuzzTarget.h"
#include "platform/json/Json.h"

using namespace mudlark::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = mudlark::fuzz::text(data, size);
    for (const JsonLimits& limits :
         {JsonLimits{},
          JsonLimits{.maxDepth = 4, .maxStringBytes = 8, .maxMembers = 4, .maxValues = 16}}) {
        const JsonParseResult parsed = JsonValue::parse(input, limits);
        if (!parsed.value) {
            if (!parsed.error.starts_with("line "))
                std::abort();
            continue;
        }
        const std::string dumped = parsed.value->dump();
        const JsonParseResult again = JsonValue::parse(dumped);
        if (!again.value || again.value->dump() != dumped)
            std::abort();
    }
    // Any text quoted is valid JSON.
    if (!JsonValue::parse(jsonQuote(input)).value)
        std::abort();
    return 0;
}
