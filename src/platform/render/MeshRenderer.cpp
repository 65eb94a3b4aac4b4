/*
 * Hands a mesh's shape and material to visitors and supplies the names of the built-in shapes and
 * textures.
 */
#include "platform/render/MeshRenderer.h"

#include <array>

namespace mudlark::platform {

std::span<const std::string_view> enumNames(MeshShape) {
    // The order must match MeshShape: Sphere is 1, so "sphere" must be the second name.
    static constexpr std::array<std::string_view, 10> Names{"box",  "sphere", "cylinder", "capsule",
                                                            "cone", "plane",  "wheel",    "tree",
                                                            "rock", "terrain"};
    return Names;
}

std::span<const std::string_view> enumNames(SurfaceTexture) {
    // The order must match SurfaceTexture; swapping "rock" and "water" here would load one as the
    // other.
    static constexpr std::array<std::string_view, 8> Names{"none", "ground", "rock",  "water",
                                                           "wood", "paint",  "grass", "asphalt"};
    return Names;
}

void MeshRenderer::visit(Visitor& v) {
    v.field("shape", shape);
    v.field("color", color);
    v.field("texture", texture);
    v.field("textureSize", textureSize);
    v.field("emissive", emissive);
    v.field("castShadows", castShadows);
}

}  // namespace mudlark::platform
