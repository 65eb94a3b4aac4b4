/*
 * Turns a height field into separately drawable chunks, each with its own mesh and bounding
 * sphere. For a chunk, it picks the sample columns and rows, adds the grid vertices, joins them
 * with triangles, hangs skirts from the four edges, and only then fixes the winding and measures
 * the bounds. Heights and normals are read from the full-resolution samples whatever the stride,
 * so shared corners agree between detail levels.
 */
#include "platform/window/TerrainMesh.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Terrain.h"
#include "platform/render/GroundPaint.h"

namespace mudlark::platform::window {

std::vector<TerrainChunkData> buildTerrainChunks(const Terrain& terrain, int chunkCells, int stride,
                                                 const GroundPaint* paint) {
    std::vector<TerrainChunkData> out;
    const std::vector<float>& h = terrain.samples();
    const int w = terrain.width, d = terrain.depth;
    // A grid without a single cell, or whose sample count does not match its size, gives no
    // chunks; the unchecked indexing below relies on this.
    if (h.empty() || w < 2 || d < 2 || size_t(w) * size_t(d) != h.size())
        return out;
    const float cs = terrain.cellSize;
    auto at = [&](int x, int z) {
        return h[size_t(std::clamp(z, 0, d - 1)) * size_t(w) + size_t(std::clamp(x, 0, w - 1))];
    };
    auto normalAt = [&](int x, int z) {
        // Central difference over two cells: neighbours 3 and 1 high with 2-unit cells give a
        // slope of 2 / 4 = 0.5. Clamping in at() keeps the border in range.
        const float dx = (at(x + 1, z) - at(x - 1, z)) / (2 * cs);
        const float dz = (at(x, z + 1) - at(x, z - 1)) / (2 * cs);
        return Vec3{-dx, 1, -dz}.normalized();
    };
    // Worn ground around the flattened points: 0 on the track, 1 away from it.
    auto grassAt = [&](float lx, float lz) {
        float g = 1;
        const float r = std::max(0.5f, terrain.flattenRadius);
        for (const Vec3& p : terrain.flattenAt) {
            const float dist = std::hypot(lx - p.x, lz - p.z);
            // With r = 10, grass is 0 up to 4.5 units from a point, 0.5 at 7.25 and 1 from 10 on.
            const float t = std::clamp((dist - r * 0.45f) / (r * 0.55f), 0.f, 1.f);
            g = std::min(g, t);
        }
        return g;
    };
    auto byte = [](float v) { return uint8_t(std::lround(255.f * std::clamp(v, 0.f, 1.f))); };
    const int size = std::max(4, chunkCells);
    const int st = std::clamp(stride, 1, size);
    // These loops count cells, so neighbouring chunks share their edge samples: 65 samples at size
    // 32 give chunks 0..32 and 32..64.
    for (int z0 = 0; z0 < d - 1; z0 += size)
        for (int x0 = 0; x0 < w - 1; x0 += size) {
            const int x1 = std::min(w - 1, x0 + size), z1 = std::min(d - 1, z0 + size);
            // The sample columns and rows of this chunk at the step, always with its last one.
            std::vector<int> xs, zs;
            // From 0 to 32 in steps of 5 this gives 0, 5, ... 30, then 32, so the last strip may
            // be narrower.
            for (int x = x0; x < x1; x += st)
                xs.push_back(x);
            xs.push_back(x1);
            for (int z = z0; z < z1; z += st)
                zs.push_back(z);
            zs.push_back(z1);
            TerrainChunkData c;
            MeshData& m = c.mesh;
            const int cols = int(xs.size());
            for (int z : zs)
                for (int x : xs) {
                    const float lx = float(x) * cs, lz = float(z) * cs;
                    const size_t index = size_t(z) * size_t(w) + size_t(x);
                    float grass = grassAt(lx, lz);
                    VertexColor c;
                    if (paint) {
                        const Color tint = paint->tintAt(index);
                        c = {byte(tint.r), byte(tint.g), byte(tint.b), 255};
                        // The more worn source wins: a wear of 0.7 caps the grass at 0.3.
                        grass = std::min(grass, 1.f - paint->wearAt(index));
                    }
                    c.a = byte(grass);
                    m.addVertex({lx, at(x, z), lz}, normalAt(x, z), float(x), float(z), c);
                }
            for (int zi = 0; zi + 1 < int(zs.size()); ++zi)
                for (int xi = 0; xi + 1 < cols; ++xi) {
                    // Works only because the grid vertices went in first, row by row; the skirts
                    // must come after them.
                    const uint32_t a = uint32_t(zi * cols + xi);
                    const uint32_t b = a + 1, cc = a + uint32_t(cols), dd = cc + 1;
                    // Split from (x, z+1) to (x+1, z), as the physics world does.
                    m.addTriangle(a, cc, b);
                    m.addTriangle(b, cc, dd);
                }
            // Skirts: deep along the map's border, short between chunks.
            auto skirt = [&](int ax, int az, int bx, int bz, Vec3 outward, bool border) {
                // Inner skirts deepen with the stride: 1-unit cells at stride 4 drop 2 + 8 = 10
                // units.
                const float drop = border ? 30.f : 2.f + 2.f * cs * float(st);
                const Vec3 pa{float(ax) * cs, at(ax, az), float(az) * cs};
                const Vec3 pb{float(bx) * cs, at(bx, bz), float(bz) * cs};
                const VertexColor col{200, 200, 200, 0};
                const uint32_t i0 = m.addVertex(pa, outward, 0, 0, col);
                const uint32_t i1 = m.addVertex(pb, outward, 1, 0, col);
                const uint32_t i2 = m.addVertex(pb - Vec3{0, drop, 0}, outward, 1, 1, col);
                const uint32_t i3 = m.addVertex(pa - Vec3{0, drop, 0}, outward, 0, 1, col);
                m.addTriangle(i0, i1, i2);
                m.addTriangle(i0, i2, i3);
            };
            for (size_t i = 0; i + 1 < xs.size(); ++i) {
                skirt(xs[i], z0, xs[i + 1], z0, {0, 0, -1}, z0 == 0);
                skirt(xs[i], z1, xs[i + 1], z1, {0, 0, 1}, z1 == d - 1);
            }
            for (size_t i = 0; i + 1 < zs.size(); ++i) {
                skirt(x0, zs[i], x0, zs[i + 1], {-1, 0, 0}, x0 == 0);
                skirt(x1, zs[i], x1, zs[i + 1], {1, 0, 0}, x1 == w - 1);
            }
            // Opposite edges are walked in the same direction, so one index order cannot face
            // outward on both.
            m.fixWinding();
            const Vec3 lo = m.boundsMin(), hi = m.boundsMax();
            // Half the box's diagonal reaches its corners, skirts included.
            c.centre = (lo + hi) * 0.5f;
            c.radius = (hi - lo).length() * 0.5f;
            out.push_back(std::move(c));
        }
    return out;
}

}  // namespace mudlark::platform::window
