// Registers the physics components with a registry: Rigidbody, BoxCollider, SphereCollider,
// CapsuleCollider, MeshCollider, Terrain, TerrainCollider.
#pragma once

namespace mudlark::platform {

class Registry;

void registerPhysicsComponents(Registry& registry);

}  // namespace mudlark::platform
