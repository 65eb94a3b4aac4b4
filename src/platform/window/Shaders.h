// GLSL sources of the window backend, written for both "#version 330 core" and "#version 300 es"
// (the version and precision lines are prepended by Program::build, with the variant's defines).
#pragma once

namespace mudlark::platform::window::shaders {

// Sun light, shadows and fog, put in front of the lit and water fragment shaders.
extern const char* const LightingCommon;
// Lit solids; defines: SHADOWS (sample the sun's shadow map), TERRAIN (blend grass, ground and
// rock by slope in world space).
extern const char* const LitVertex;
extern const char* const LitFragment;
// Depth only, for the shadow map.
extern const char* const DepthVertex;
extern const char* const DepthFragment;
// See-through moving water; define SHADOWS as for lit solids.
extern const char* const WaterFragment;
// The sky behind everything: a full-screen triangle.
extern const char* const SkyVertex;
extern const char* const SkyFragment;
// Camera-facing particles.
extern const char* const ParticleVertex;
extern const char* const ParticleFragment;
// A soft dark disc under a vehicle where there are no shadow maps.
extern const char* const BlobFragment;
// User-interface quads in pixels: solid and pictured rectangles with rounded corners, glyphs.
extern const char* const UiVertex;
extern const char* const UiFragment;

}  // namespace mudlark::platform::window::shaders
