// A prop that turns about the vertical at 100 degrees a second (scaled time). On its first frame
// it takes its world Euler angles into `angle`; every frame it raises angle.y and writes all
// three back, so its x and z tilt stay what they were on the first frame whatever else turns it.
// angle.y grows without wrapping.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace mudlark {

class Rotate : public platform::Component {
public:
    platform::Vec3 angle;

    static constexpr float DegreesPerSecond = 100.f;

    void onStart() override;
    void onUpdate() override;
    void visit(platform::Visitor& v) override;
};

}  // namespace mudlark
