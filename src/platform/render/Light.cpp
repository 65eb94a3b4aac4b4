/*
 * Hands the sun's settings to visitors, with member names as the keys.
 */
#include "platform/render/Light.h"

namespace mudlark::platform {

void Light::visit(Visitor& v) {
    v.field("color", color);
    v.field("intensity", intensity);
    v.field("ambient", ambient);
    v.field("shadows", shadows);
}

}  // namespace mudlark::platform
