// Triangle meshes built on the CPU: the built-in shapes, the parts of vehicles, terrain tiles.
//
// Vertices carry a colour whose alpha is a paint mask: 1 takes the material's colour (tinted by
// the vertex colour), 0 keeps the vertex colour as it is (a tyre's rubber, a trunk's bark).
// Triangles are wound so that, seen from outside, (b - a) x (c - a) points along the outward
// normal. No GL here.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace mudlark::platform::window {

struct Vertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
    uint8_t r, g, b, a;
};

struct VertexColor {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;

    uint32_t addVertex(Vec3 p, Vec3 n, float u, float v, VertexColor c = {});
    void addTriangle(uint32_t a, uint32_t b, uint32_t c);
    // Appends another mesh, moved by `offset` and scaled by `scale` (normals fixed up).
    void append(const MeshData& other, Vec3 offset = {}, Vec3 scale = {1, 1, 1});
    // Flips the triangles whose winding disagrees with their vertices' normals.
    void fixWinding();

    Vec3 boundsMin() const;
    Vec3 boundsMax() const;
    bool empty() const { return indices.empty(); }
};

namespace shapes {

MeshData box(VertexColor c = {});
// A box of `size` metres with edges and corners rounded to `radius` metres.
// `steps` through each rounded edge: 2, or 1 for a coarse bevel.
MeshData roundedBox(Vec3 size, float radius, VertexColor c = {}, int steps = 2);
MeshData sphere(int slices = 24, int stacks = 16, VertexColor c = {});
MeshData cylinder(int slices = 24, VertexColor c = {});
MeshData capsule(int slices = 20, int stacks = 8, VertexColor c = {});
MeshData cone(int slices = 24, VertexColor c = {});
MeshData plane(VertexColor c = {});
MeshData wheel(int lugs = 18);
MeshData tree();
MeshData rock(uint32_t seed = 7, int subdivisions = 2);

}  // namespace shapes

}  // namespace mudlark::platform::window
