/*
 * Turns an object in its local space on every update, one flagged axis after another.
 */
#include "gameplay/ObjectRotation.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace mudlark {

void ObjectRotation::onUpdate() {
    // A speed of 90 over a 0.02 s frame gives 1.8 degrees.
    const float degrees = speed * engine().time().deltaTime();
    if (x)
        transform().rotateLocal({degrees, 0, 0});
    if (y)
        transform().rotateLocal({0, degrees, 0});
    if (z)
        transform().rotateLocal({0, 0, degrees});
}

void ObjectRotation::visit(platform::Visitor& v) {
    v.field("speed", speed);
    v.field("x", x);
    v.field("y", y);
    v.field("z", z);
}

}  // namespace mudlark
