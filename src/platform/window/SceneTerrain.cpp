// The world renderer's ground: each Terrain's surface cut into chunks at three levels of detail,
// rebuilt when its height field changes, culled chunk by chunk.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/GameObject.h"
#include "platform/physics/Terrain.h"
#include "platform/render/GroundPaint.h"
#include "platform/window/SceneHelpers.h"
#include "platform/window/SceneRenderer.h"
#include "platform/window/TerrainMesh.h"

namespace mudlark::platform::window {

using namespace scene;

namespace {

// Chunks of 16 x 16 cells; every sample within 50 m, every 2nd within 140 m, every 4th beyond.
constexpr int ChunkCells = 16;
// These limits are compared with the near edge of a chunk's bounding sphere, not with its centre.
constexpr float Lod1Distance = 50.f, Lod2Distance = 140.f;

}  // namespace

SceneRenderer::TerrainCache& SceneRenderer::terrainCache(const Terrain& terrain) {
    TerrainCache& cache = terrains_[&terrain];
    const std::vector<float>& h = terrain.samples();
    uint64_t sig = 1469598103934665603ull;
    auto mix = [&](uint64_t v) { sig = (sig ^ v) * 1099511628211ull; };
    mix(uint64_t(terrain.width));
    mix(uint64_t(terrain.depth));
    uint32_t bits = 0;
    std::memcpy(&bits, &terrain.cellSize, 4);
    mix(bits);
    mix(h.size());
    mix(terrain.flattenAt.size());
    // The paint on the same object, if any: a new palette or painting rebuilds the chunks.
    const GroundPaint* paint = enabledOn<GroundPaint>(terrain.gameObject());
    mix(paint ? 1 + paint->palette.size() : 0);
    if (paint) {
        for (const std::string* text : {&paint->regions, &paint->wear}) {
            mix(text->size());
            const size_t step = std::max<size_t>(1, text->size() / 1024);
            for (size_t i = 0; i < text->size(); i += step)
                mix(uint64_t(uint8_t((*text)[i])));
        }
    }
    const size_t stride = std::max<size_t>(1, h.size() / 2048);
    for (size_t i = 0; i < h.size(); i += stride) {
        std::memcpy(&bits, &h[i], 4);
        mix(bits);
    }
    if (cache.terrain.get() != &terrain || cache.signature != sig) {
        cache.terrain = const_cast<Terrain*>(&terrain);
        cache.signature = sig;
        cache.chunks.clear();
        std::vector<TerrainChunkData> fine = buildTerrainChunks(terrain, ChunkCells, 1, paint);
        std::vector<TerrainChunkData> mid = buildTerrainChunks(terrain, ChunkCells, 2, paint);
        std::vector<TerrainChunkData> coarse = buildTerrainChunks(terrain, ChunkCells, 4, paint);
        for (size_t i = 0; i < fine.size(); ++i) {
            TerrainChunk chunk;
            chunk.lods[0] = GpuMesh::upload(gl, fine[i].mesh);
            chunk.lods[1] = GpuMesh::upload(gl, mid[i].mesh);
            chunk.lods[2] = GpuMesh::upload(gl, coarse[i].mesh);
            chunk.centre = fine[i].centre;
            chunk.radius = fine[i].radius;
            cache.chunks.push_back(std::move(chunk));
        }
    }
    cache.used = true;
    return cache;
}

void SceneRenderer::addTerrain(GameObject& object, const MeshRenderer& mr, const Mat4& model,
                               Vec3 cameraPos, const Frustum& frustum, float drawDistance) {
    Terrain* terrain = enabledOn<Terrain>(object);
    if (!terrain)
        return;
    TerrainCache& cache = terrainCache(*terrain);
    // The physics world ignores a terrain's scale; so does its picture.
    const Vec3 s = object.transform().lossyScale();
    // Scaling on the right of the model undoes the object's own scale: a scale of (2, 1, 4) is
    // multiplied by (0.5, 1, 0.25). A zero axis divides by 1 instead.
    const Mat4 unscaled =
        model * Mat4::scaling({1.f / (s.x == 0 ? 1 : s.x), 1.f / (s.y == 0 ? 1 : s.y),
                               1.f / (s.z == 0 ? 1 : s.z)});
    for (const TerrainChunk& chunk : cache.chunks) {
        Item it;
        it.model = unscaled;
        it.color = mr.texture == SurfaceTexture::None ? Color{0.45f, 0.62f, 0.3f, 1} : mr.color;
        it.texture = mr.texture;
        it.texScale = 1.f / std::max(0.01f, mr.textureSize);
        it.terrain = true;
        it.castShadow = mr.castShadows;
        it.centre = unscaled.transformPoint(chunk.centre);
        it.radius = chunk.radius;
        it.distance = distance(it.centre, cameraPos);
        if (it.distance - it.radius > drawDistance ||
            !frustum.intersectsSphere(it.centre, it.radius)) {
            ++stats_.culled;
            continue;
        }
        // Far ground in less detail: its triangles then stay a few pixels across.
        const float nearEdge = it.distance - it.radius;
        // A chunk centred 60 m away with a radius of 12 has its near edge at 48 m and gets level
        // 0. The item keeps a pointer into the cache, so the chunks must not be rebuilt while it
        // is queued.
        it.mesh = &chunk.lods[nearEdge < Lod1Distance ? 0 : nearEdge < Lod2Distance ? 1 : 2];
        terrainItems_.push_back(it);
    }
}

}  // namespace mudlark::platform::window
