// Terrain: a height field owned by a scene object, and the collider that makes it solid.
//
// The grid has `width` x `depth` samples, `cellSize` metres apart, starting at the object's origin
// and running along its +x and +z axes; sample (x, z) sits at local (x * cellSize, h, z *
// cellSize). Heights come from the `heights` list (row by row: index z * width + x) when it holds
// exactly width * depth values, otherwise from a seeded fractal noise (`seed`, `amplitude` metres,
// `frequency` cycles per metre, `octaves`), offset by `baseHeight`; `flatten` pulls the heights
// within `flattenRadius` of local points `flattenAt` towards those points' heights, for pads and
// roads. The surface between samples is two triangles a cell, split from (x, z+1) to (x+1, z), as
// the physics world builds it; heightAt() follows the same triangles.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/Collider.h"

namespace mudlark::platform {

class Terrain : public Component {
public:
    int width = 65;
    int depth = 65;
    float cellSize = 2.f;
    std::vector<float> heights;
    int seed = 1;
    float amplitude = 8.f;
    float frequency = 0.01f;
    int octaves = 4;
    float baseHeight = 0.f;
    std::vector<Vec3> flattenAt;
    float flattenRadius = 8.f;

    // The samples, generated on first use and again whenever a field above has changed. Empty when
    // the grid is smaller than 2 x 2 (logged).
    const std::vector<float>& samples() const;
    float sample(int x, int z) const;
    // The surface height under a local (x, z) position, clamped to the grid.
    float localHeightAt(float x, float z) const;
    // The surface height, in world space, under a world point (the object's rotation is taken as
    // a turn about y; scale is ignored).
    float heightAt(Vec3 worldPoint) const;
    // Lowest and highest sample.
    float minHeight() const;
    float maxHeight() const;

    void visit(Visitor& v) override;

private:
    uint64_t fingerprint() const;
    mutable std::vector<float> cache_;
    mutable uint64_t cacheKey_ = 0;
    mutable float min_ = 0, max_ = 0;
};

// Makes the Terrain on the same object solid. It is always static (a height field cannot move
// with a body).
class TerrainCollider : public Collider {
public:
    Shape shape() const override { return Shape::Terrain; }
    void visit(Visitor& v) override;
};

}  // namespace mudlark::platform
