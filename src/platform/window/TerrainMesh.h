// The drawable surface of a Terrain: its height field cut into square chunks (so the parts out of
// view or beyond the draw distance are skipped), with smooth normals, the same triangle split as
// the physics world, worn tracks painted around its flattened points, and a skirt along the
// outer edges so the map never shows a gap at its border. Local space of the terrain's object.
// No GL here.
#pragma once

#include <vector>

#include "platform/window/MeshData.h"

namespace mudlark::platform {
class Terrain;
}

namespace mudlark::platform::window {

struct TerrainChunkData {
    MeshData mesh;
    Vec3 centre;
    float radius = 0;
};

std::vector<TerrainChunkData> buildTerrainChunks(const Terrain& terrain, int chunkCells = 32);

}  // namespace mudlark::platform::window
