// The sun: a directional light shining along its object's forward axis (+z), with the ambient
// light of the sky.
//
// The first active and enabled Light of the scene lights it; a scene without one gets a default
// afternoon sun. `shadows` lets the sun cast shadows at the quality levels that draw them.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace mudlark::platform {

class Light : public Component {
public:
    Color color{1.f, 0.96f, 0.88f, 1.f};
    float intensity = 1.f;
    Color ambient{0.42f, 0.47f, 0.55f, 1.f};  // light from the whole sky, added everywhere
    bool shadows = true;

    void visit(Visitor& v) override;
};

}  // namespace mudlark::platform
