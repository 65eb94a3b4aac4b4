// The procedural surfaces: tileable pictures made at start-up, one per surface kind, plus the
// water's ripple normals and the sky's clouds. Grey-scale detail around white, so a material's
// colour sets the hue; grass keeps some hue variation of its own. No GL here.
#pragma once

#include "platform/pictures/Picture.h"
#include "platform/render/MeshRenderer.h"

namespace mudlark::platform::window {

// A size x size RGBA picture that repeats seamlessly.
Picture makeSurfaceTexture(SurfaceTexture kind, int size);
// Ripple normals (x, z in red and blue, up in green, 128 = 0) that repeat seamlessly.
Picture makeWaterNormals(int size);
// Cloud cover in the red channel (and the others), repeating seamlessly.
Picture makeClouds(int size);

// Tileable value noise in [0, 1] at (x, y) in cells, with the given period in cells.
float tileNoise(float x, float y, int period, uint32_t seed);
// Sum of `octaves` of tileNoise, each twice the frequency and half the weight; in [0, 1].
float tileFbm(float x, float y, int period, int octaves, uint32_t seed);

}  // namespace mudlark::platform::window
