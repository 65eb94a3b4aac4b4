/*
 * Decodes one character per terrain sample on each call and maps whatever falls out of range to a
 * default instead of failing.
 */
#include "platform/render/GroundPaint.h"

namespace mudlark::platform {

Color GroundPaint::tintAt(size_t index) const {
    if (palette.empty())
        return Color{1, 1, 1, 1};
    size_t entry = 0;
    if (index < regions.size()) {
        const unsigned char c = static_cast<unsigned char>(regions[index]);
        // With three palette entries 'c' picks entry 2, while 'd' fails the size test and keeps
        // entry 0.
        if (c >= 'a' && size_t(c - 'a') < palette.size())
            entry = size_t(c - 'a');
    }
    return palette[entry];
}

float GroundPaint::wearAt(size_t index) const {
    if (index >= wear.size())
        return 0.f;
    const char c = wear[index];
    return c >= '0' && c <= '9' ? float(c - '0') / 9.f : 0.f;
}

void GroundPaint::visit(Visitor& v) {
    v.field("palette", palette);
    v.field("regions", regions);
    v.field("wear", wear);
}

}  // namespace mudlark::platform
