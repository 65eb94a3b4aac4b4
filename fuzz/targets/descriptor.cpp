// The cross-promotion descriptor parser over downloaded text.
#include "FuzzTarget.h"
#include "crosspromo/SelfCrossPromotionHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const mudlark::fuzz::QuietLog quiet;
    const auto desc =
        mudlark::SelfCrossPromotionHandler::parseResponse(mudlark::fuzz::text(data, size));
    // Refused text is a valid outcome. A parsed descriptor must count exactly the items it holds:
    // AppsCount 3 with two Items traps.
    if (desc && (desc->AppsCount < 0 || size_t(desc->AppsCount) != desc->Items.size()))
        __builtin_trap();
    return 0;
}
