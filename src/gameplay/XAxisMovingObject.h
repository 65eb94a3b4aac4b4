// A swinging gate on a spinning mount. From 1 s after its first frame the gate (`Gate`) swings
// without end between its starting x angle and 60 degrees, each leg 1 s with an elastic ease, on
// scaled time (two rotate-to requests are issued; the tween layer keeps the later). The mount,
// this component's own object, turns 9 degrees about its own z axis every rendered frame: its
// spin follows the frame rate and keeps turning while the game is paused.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace mudlark {

class XAxisMovingObject : public platform::Component {
public:
    platform::Ref<platform::GameObject> Gate;

    static constexpr float SwingTo = 60.f;      // degrees, world x
    static constexpr float SwingSeconds = 1.f;  // per leg
    static constexpr float SwingDelay = 1.f;    // seconds after the first frame
    static constexpr float MountDegreesPerFrame = 9.f;

    void onStart() override;
    void onUpdate() override;
    void visit(platform::Visitor& v) override;
};

}  // namespace mudlark
