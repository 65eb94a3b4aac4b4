// The picture decoder over downloaded bytes, at the icons' pixel limit.
#include "platform/pictures/Picture.h"
#include "FuzzTarget.h"
#include "crosspromo/SelfCrossPromoUtils.h"

using namespace mudlark::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const DecodeResult decoded =
        decodePicture({data, size}, mudlark::SelfCrossPromoUtils::MaxIconPixels);
    if (decoded.picture) {
        const Picture& p = *decoded.picture;
        // Four bytes a pixel whatever the source's channels: 3x2 needs 24. The factors are widened
        // before multiplying, so a large size cannot overflow int and slip past the limit.
        if (p.rgba.size() != size_t(p.width) * size_t(p.height) * 4 ||
            int64_t(p.width) * p.height > mudlark::SelfCrossPromoUtils::MaxIconPixels)
            __builtin_trap();
    } else if (decoded.error.empty()) {
        // A refusal must give its reason.
        __builtin_trap();
    }
    return 0;
}
