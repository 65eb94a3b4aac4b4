/*
 * Hands the gate's swing to the tween service once, at the start, and turns the mount itself frame
 * by frame.
 */
#include "gameplay/XAxisMovingObject.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/tween/TweenSystem.h"

namespace mudlark {

using platform::LoopType;
using platform::RotateToRequest;

void XAxisMovingObject::onStart() {
    platform::GameObject* gate = Gate.get();
    auto* tweens = engine().service<platform::TweenSystem>();
    // A missing Gate is logged, a missing tween service is not. Either way the mount still spins.
    if (!gate || !tweens) {
        if (!gate)
            platform::log::warning("XAxisMovingObject: " + gameObject().path() + " has no Gate");
        return;
    }
    tweens->rotateTo(*gate, RotateToRequest{.x = 0,
                                            .ease = platform::easeInElastic,
                                            .loop = LoopType::PingPong,
                                            .duration = SwingSeconds,
                                            .delay = SwingDelay});
    // Must stay second: the later request is the one kept, so swapping them would leave the gate
    // with a target of 0.
    tweens->rotateTo(*gate, RotateToRequest{.x = SwingTo,
                                            .ease = platform::easeOutElastic,
                                            .loop = LoopType::PingPong,
                                            .duration = SwingSeconds,
                                            .delay = SwingDelay});
}

void XAxisMovingObject::onUpdate() {
    // No delta time here: 40 frames make a full turn, or 1.5 turns a second at 60 frames per
    // second.
    transform().rotateLocal({0, 0, MountDegreesPerFrame});
}

void XAxisMovingObject::visit(platform::Visitor& v) {
    v.field("Gate", Gate);
}

}  // namespace mudlark
