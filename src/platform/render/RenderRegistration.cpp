/*
 * Ties each drawable component type to the name that scene files give in a component's "type".
 * SceneBuilder creates components by that name from the registry it is handed, and a name it
 * cannot find there fails the load, so renaming a string here breaks the scenes that use it.
 */
#include "platform/render/RenderRegistration.h"

#include "platform/render/Animation.h"
#include "platform/render/Camera.h"
#include "platform/render/Environment.h"
#include "platform/render/GroundPaint.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/PropVisual.h"
#include "platform/render/VehicleVisual.h"
#include "platform/scene/Registry.h"

namespace mudlark::platform {

void registerRenderComponents(Registry& registry) {
    registry.add<Camera>("Camera");
    registry.add<MeshRenderer>("MeshRenderer");
    registry.add<GroundPaint>("GroundPaint");
    registry.add<Light>("Light");
    registry.add<Environment>("Environment");
    registry.add<ParticleEmitter>("ParticleEmitter");
    registry.add<VehicleVisual>("VehicleVisual");
    registry.add<Animation>("Animation");
    registry.add<PropVisual>("PropVisual");
}

}  // namespace mudlark::platform
