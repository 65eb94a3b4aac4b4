// The drawable surface of a Terrain: its height field cut into square chunks (so the parts out of
// view or beyond the draw distance are skipped), with smooth normals, the same triangle split as
// the physics world, worn tracks painted around its flattened points, and skirts hanging from
// every chunk's edges: deep ones along the map's border so it never shows a gap, short ones
// inside so chunks drawn at different detail meet without cracks. Local space of the terrain's
// object. No GL here.
#pragma once

#include <vector>

#include "platform/window/MeshData.h"

namespace mudlark::platform {
class GroundPaint;
class Terrain;
}  // namespace mudlark::platform

namespace mudlark::platform::window {

struct TerrainChunkData {
    MeshData mesh;
    Vec3 centre;
    float radius = 0;
};

// `step` samples apart (1 every sample, 2 every other one, ...): coarser chunks for far away.
// The chunks of every step cover the same squares, in the same order. Vertex colours: the rgb
// is the grass's tint (white, or the sample's region in `paint`), the alpha how much grass shows
// (0 on worn tracks, from `paint` or round the terrain's flattened points).
std::vector<TerrainChunkData> buildTerrainChunks(const Terrain& terrain, int chunkCells = 32,
                                                 int step = 1, const GroundPaint* paint = nullptr);

}  // namespace mudlark::platform::window
