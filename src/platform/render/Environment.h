// The sky and the haze of a scene.
//
// The renderer takes the Environment on the drawing camera's object, else the first active and
// enabled one in the scene, else these defaults. The sky is a gradient from `skyHorizon` at the
// horizon to `skyTop` overhead (`skyGround` below the horizon), with the sun's disc and, when
// `clouds` is above 0, drifting clouds. Fog blends what is drawn towards `fogColor` with the
// distance from the camera: linearly from fogStart to fogEnd, or exponentially with fogDensity
// (per metre). The quality level's draw distance ends inside the fog, so nothing pops.
#pragma once

#include <span>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/NamedEnum.h"

namespace mudlark::platform {

enum class FogMode { Off, Linear, Exponential };
std::span<const std::string_view> enumNames(FogMode);  // "off", "linear", "exponential"
template <>
struct FieldTraits<FogMode> : NamedEnumTraits<FogMode> {};

class Environment : public Component {
public:
    Color skyTop{0.24f, 0.45f, 0.78f, 1.f};
    Color skyHorizon{0.72f, 0.82f, 0.9f, 1.f};
    Color skyGround{0.45f, 0.47f, 0.45f, 1.f};
    float clouds = 0.4f;  // 0 clear .. 1 overcast
    FogMode fogMode = FogMode::Linear;
    Color fogColor{0.7f, 0.79f, 0.86f, 1.f};
    float fogStart = 80.f;      // metres
    float fogEnd = 600.f;       // metres
    float fogDensity = 0.004f;  // per metre, exponential fog

    void visit(Visitor& v) override;
};

}  // namespace mudlark::platform
