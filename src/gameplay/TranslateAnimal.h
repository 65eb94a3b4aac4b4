// A walking animal: while enabled it walks along its own forward axis at WalkSpeed, and it
// leaves the scene (its object is deactivated) when it bumps into a collider tagged
// "Animal Destination". The fox starts with it disabled; HardleController switches it on at the
// fox's release and off when the fox is hit. Walking uses scaled frame time, so it stops while
// the game is paused. Expects a collider and a rigid body on the same object, so that its
// collisions are reported.
#pragma once

#include "platform/core/Component.h"

namespace mudlark {

class TranslateAnimal : public platform::Component {
public:
    static constexpr const char* DestinationTag = "Animal Destination";
    static constexpr float WalkSpeed = 5.f;  // metres per second

    void onUpdate() override;
    void onCollisionEnter(const platform::Collision& collision) override;
};

}  // namespace mudlark
