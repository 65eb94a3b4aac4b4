// Registers the components that describe what is drawn: Camera, MeshRenderer, Light,
// Environment, ParticleEmitter, VehicleVisual. They are plain data (the window backend draws
// them; headless runs ignore them), so a scene loads the same way with or without a window.
#pragma once

namespace mudlark::platform {

class Registry;

void registerRenderComponents(Registry& registry);

}  // namespace mudlark::platform
