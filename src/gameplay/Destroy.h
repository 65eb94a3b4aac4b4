// Slams a rigid body to the ground: on its first frame a one-off downward acceleration of
// SlamAcceleration (m/s^2, any mass, for one physics step). Despite its name it removes nothing.
#pragma once

#include "platform/core/Component.h"

namespace mudlark {

class Destroy : public platform::Component {
public:
    static constexpr float SlamAcceleration = 1000.f;

    void onStart() override;
};

}  // namespace mudlark
