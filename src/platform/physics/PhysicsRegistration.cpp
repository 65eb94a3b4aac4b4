/*
 * Maps component names to their types in a registry, so that the registry knows the physics
 * components by name.
 */
#include "platform/physics/PhysicsRegistration.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Terrain.h"
#include "platform/scene/Registry.h"

namespace mudlark::platform {

void registerPhysicsComponents(Registry& registry) {
    // One name stands for the whole set: once it is registered, a repeated call adds nothing.
    if (registry.find("Rigidbody"))
        return;
    registry.add<Rigidbody>("Rigidbody");
    registry.add<BoxCollider>("BoxCollider");
    registry.add<SphereCollider>("SphereCollider");
    registry.add<CapsuleCollider>("CapsuleCollider");
    registry.add<MeshCollider>("MeshCollider");
    registry.add<Terrain>("Terrain");
    registry.add<TerrainCollider>("TerrainCollider");
}

}  // namespace mudlark::platform
