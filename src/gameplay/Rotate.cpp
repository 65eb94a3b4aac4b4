/*
 * Keeps its own running angles instead of reading the transform back each frame, so every update
 * builds on onStart's reading.
 */
#include "gameplay/Rotate.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace mudlark {

void Rotate::onStart() {
    angle = transform().eulerAngles();
}

void Rotate::onUpdate() {
    angle.y += DegreesPerSecond * engine().time().deltaTime();
    transform().setEulerAngles(angle);
}

void Rotate::visit(platform::Visitor& v) {
    v.field("angle", angle);
}

}  // namespace mudlark
