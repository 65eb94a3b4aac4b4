#include "gameplay/TranslateAnimal.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace mudlark {

void TranslateAnimal::onUpdate() {
    platform::Transform& t = transform();
    t.translate(t.forward() * (WalkSpeed * engine().time().deltaTime()));
}

void TranslateAnimal::onCollisionEnter(const platform::Collision& collision) {
    // Collisions are reported whether or not the walk is enabled, as for every component.
    if (collision.gameObject && collision.gameObject->compareTag(DestinationTag))
        gameObject().setActive(false);
}

}  // namespace mudlark
