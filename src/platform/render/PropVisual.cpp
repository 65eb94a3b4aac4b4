/*
 * Supplies the scene-file names of the prop kinds and exposes the fields. The names must stay in
 * the enumerators' order, because an enumerator's number indexes them.
 */
#include "platform/render/PropVisual.h"

#include <array>

namespace mudlark::platform {

std::span<const std::string_view> enumNames(PropKind) {
    static constexpr std::array<std::string_view, 7> Names{"boulder", "stones", "fox",  "deer",
                                                           "sheep",   "gate",   "mount"};
    return Names;
}

void PropVisual::visit(Visitor& v) {
    v.field("kind", kind);
    v.field("color", color);
}

}  // namespace mudlark::platform
