/*
 * Finds the rigid body on its own object at start and pushes it down once; without a body it only
 * logs a warning.
 */
#include "gameplay/Destroy.h"

#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"

namespace mudlark {

void Destroy::onStart() {
    auto* body = gameObject().getComponent<platform::Rigidbody>();
    if (!body) {
        platform::log::warning("Destroy: " + gameObject().path() + " has no rigid body to slam");
        return;
    }
    body->addForce({0, -SlamAcceleration, 0}, platform::ForceMode::Acceleration);
}

}  // namespace mudlark
