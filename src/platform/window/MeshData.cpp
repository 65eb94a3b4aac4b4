/*
 * Builds triangle meshes in memory as a vertex list plus an index list read three at a time. The
 * shape functions emit triangles in whatever order is handy, give their vertices outward normals
 * and then call fixWinding once at the end, which turns the triangles to agree with those normals.
 * tree instead joins finished cylinders and cones through append, which keeps their winding. Box,
 * sphere, cylinder and cone fit a cube of side 1 about the origin, so the scale handed to append
 * is directly the final size.
 */
#include "platform/window/MeshData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>

namespace mudlark::platform::window {

// Returns the new vertex's index for use in addTriangle. Equal vertices are not merged, which lets
// two faces share a corner position yet keep different normals.
uint32_t MeshData::addVertex(Vec3 p, Vec3 n, float u, float v, VertexColor c) {
    vertices.push_back(Vertex{p.x, p.y, p.z, n.x, n.y, n.z, u, v, c.r, c.g, c.b, c.a});
    return uint32_t(vertices.size() - 1);
}

void MeshData::addTriangle(uint32_t a, uint32_t b, uint32_t c) {
    indices.insert(indices.end(), {a, b, c});
}

// The other mesh's indices count from its own first vertex, so they are shifted by the vertex
// count held before the copy. `other` must be a different mesh, because this one's vertices grow
// while the loop reads them.
void MeshData::append(const MeshData& other, Vec3 offset, Vec3 scale) {
    const uint32_t base = uint32_t(vertices.size());
    for (Vertex v : other.vertices) {
        v.px = v.px * scale.x + offset.x;
        v.py = v.py * scale.y + offset.y;
        v.pz = v.pz * scale.z + offset.z;
        // Normals are divided by the scale, not multiplied, to stay perpendicular to a stretched
        // surface: with scale {2, 1, 1}, the normal (0.71, 0.71, 0) becomes (0.45, 0.89, 0). No
        // scale component may be zero.
        Vec3 n = Vec3{v.nx / scale.x, v.ny / scale.y, v.nz / scale.z}.normalized();
        v.nx = n.x, v.ny = n.y, v.nz = n.z;
        vertices.push_back(v);
    }
    // An odd number of negative factors mirrors the mesh and reverses its winding, so two corners
    // are swapped to turn it back. Scale {-1, 1, 1} has product -1 and swaps; {-1, -1, 1} is only
    // a half turn and does not.
    const bool mirrored = scale.x * scale.y * scale.z < 0;
    for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
        const uint32_t a = other.indices[i] + base, b = other.indices[i + 1] + base,
                       c = other.indices[i + 2] + base;
        if (mirrored)
            addTriangle(a, c, b);
        else
            addTriangle(a, b, c);
    }
}

static Vec3 posOf(const Vertex& v) {
    return {v.px, v.py, v.pz};
}
static Vec3 normalOf(const Vertex& v) {
    return {v.nx, v.ny, v.nz};
}

// Makes each triangle counter-clockwise seen from the side its normals point to, by comparing the
// cross product of its edges with the sum of its corner normals. Normals must be set and indices
// valid before the call. A zero cross product leaves the triangle as it is.
void MeshData::fixWinding() {
    // Written as i + 2 < size so that an empty list does not wrap below zero; a trailing
    // incomplete triangle is ignored.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vertex &a = vertices[indices[i]], &b = vertices[indices[i + 1]],
                     &c = vertices[indices[i + 2]];
        const Vec3 face = cross(posOf(b) - posOf(a), posOf(c) - posOf(a));
        const Vec3 n = normalOf(a) + normalOf(b) + normalOf(c);
        if (dot(face, n) < 0)
            std::swap(indices[i + 1], indices[i + 2]);
    }
}

// An empty mesh gives a default Vec3 rather than the huge starting value of the search. It scans
// every vertex on each call, including ones no triangle uses.
Vec3 MeshData::boundsMin() const {
    if (vertices.empty())
        return {};
    Vec3 m{1e30f, 1e30f, 1e30f};
    for (const Vertex& v : vertices)
        m = {std::min(m.x, v.px), std::min(m.y, v.py), std::min(m.z, v.pz)};
    return m;
}

Vec3 MeshData::boundsMax() const {
    if (vertices.empty())
        return {};
    Vec3 m{-1e30f, -1e30f, -1e30f};
    for (const Vertex& v : vertices)
        m = {std::max(m.x, v.px), std::max(m.y, v.py), std::max(m.z, v.pz)};
    return m;
}

namespace shapes {

namespace {

constexpr float TwoPi = 2.f * Pi;

// A flat quad a-b-c-d (in order around it) with one normal.
void quad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, VertexColor col) {
    // Each quad gets four vertices of its own, so neighbouring quads keep a hard edge between
    // them. The split runs along a-c, and the corners must go round the outline, or the two
    // triangles would overlap.
    const uint32_t i0 = m.addVertex(a, n, 0, 0, col), i1 = m.addVertex(b, n, 1, 0, col),
                   i2 = m.addVertex(c, n, 1, 1, col), i3 = m.addVertex(d, n, 0, 1, col);
    m.addTriangle(i0, i1, i2);
    m.addTriangle(i0, i2, i3);
}

// A disc in the plane x = `x` (facing +x or -x), from radius r0 to r1, as `slices` wedges.
void ring(MeshData& m, float x, float r0, float r1, int slices, bool facePlus,
          const std::function<VertexColor(int)>& colorOf) {
    const Vec3 n{facePlus ? 1.f : -1.f, 0, 0};
    for (int i = 0; i < slices; ++i) {
        // Both angles come from the index rather than a running sum, so neighbouring wedges
        // compute the same edge and rounding does not build up around the circle.
        const float a0 = TwoPi * float(i) / float(slices),
                    a1 = TwoPi * float(i + 1) / float(slices);
        const Vec3 p00{x, std::cos(a0) * r0, std::sin(a0) * r0},
            p01{x, std::cos(a1) * r0, std::sin(a1) * r0};
        const Vec3 p10{x, std::cos(a0) * r1, std::sin(a0) * r1},
            p11{x, std::cos(a1) * r1, std::sin(a1) * r1};
        // The corner order suits a disc facing +x; one facing -x depends on the caller's
        // fixWinding. With r0 = 0 the points p00 and p01 coincide, so the quad's second triangle
        // has no area and the first one fills the wedge.
        quad(m, p00, p10, p11, p01, n, colorOf(i));
    }
}

}  // namespace

MeshData box(VertexColor c) {
    MeshData m;
    const float h = 0.5f;
    // Each face: normal, and two in-plane axes.
    const std::array<std::array<Vec3, 3>, 6> faces{{
        {Vec3{1, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 1, 0}},
        {Vec3{-1, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 1, 0}},
        {Vec3{0, 1, 0}, Vec3{1, 0, 0}, Vec3{0, 0, 1}},
        {Vec3{0, -1, 0}, Vec3{1, 0, 0}, Vec3{0, 0, 1}},
        {Vec3{0, 0, 1}, Vec3{1, 0, 0}, Vec3{0, 1, 0}},
        {Vec3{0, 0, -1}, Vec3{1, 0, 0}, Vec3{0, 1, 0}},
    }};
    // The axis pairs are not all listed in the same handedness: for +x, the cross product of z and
    // y points to -x, so that face comes out backwards until fixWinding turns it.
    for (const auto& f : faces) {
        const Vec3 n = f[0], u = f[1], v = f[2];
        const Vec3 centre = n * h;
        quad(m, centre - u * h - v * h, centre + u * h - v * h, centre + u * h + v * h,
             centre - u * h + v * h, n, c);
    }
    m.fixWinding();
    return m;
}

MeshData roundedBox(Vec3 size, float radius, VertexColor c, int steps) {
    MeshData m;
    const Vec3 half = size * 0.5f;
    // The radius can't exceed the smallest half extent, or the inner box would have negative size.
    // For size {2, 1, 1} and radius 0.8, r is 0.5 and the inner half extents are {0.5, 0, 0}.
    const float r = std::max(0.f, std::min({radius, half.x, half.y, half.z}));
    const Vec3 inner{half.x - r, half.y - r, half.z - r};
    // Grid lines per axis: the flat part's edges and two steps through the rounding (one when
    // coarse: a bevel).
    const bool fine = steps > 1;
    const int n = fine ? 6 : 4;
    // With h = 0.5 and in = 0.3 the fine lines lie at ±0.5, ±0.424 and ±0.3. The coarse case uses
    // only the first four entries; the last two merely fill the array, so n must stay 4 there.
    auto coords = [&](float h, float in) {
        return fine ? std::array<float, 6>{-h, -in - (h - in) * 0.62f, -in,
                                           in, in + (h - in) * 0.62f,  h}
                    : std::array<float, 6>{-h, -in, in, h, h, h};
    };
    const auto cx = coords(half.x, inner.x), cy = coords(half.y, inner.y),
               cz = coords(half.z, inner.z);
    // Rounds a point of the sharp box: q is the nearest point of the inner box, and the result
    // lies r away from it along d, which is also the normal. With half extents 0.5 and r = 0.2,
    // the corner (0.5, 0.5, 0.5) moves in to about 0.415 on each axis, while (0.5, 0.3, 0.3) stays
    // put.
    auto place = [&](Vec3 p) {
        const Vec3 q{std::clamp(p.x, -inner.x, inner.x), std::clamp(p.y, -inner.y, inner.y),
                     std::clamp(p.z, -inner.z, inner.z)};
        Vec3 d = p - q;
        const float len = d.length();
        // With r = 0 the point lies on the inner box itself and has no direction to divide by, so
        // an empty normal is returned for the caller to replace.
        if (len < 1e-6f)
            return std::pair<Vec3, Vec3>{p, {}};
        d = d / len;
        return std::pair<Vec3, Vec3>{q + d * r, d};
    };
    // Six faces, each a grid of (n - 1) x (n - 1) quads.
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            const std::array<float, 6>* cs[3] = {&cx, &cy, &cz};
            const float hs[3] = {half.x, half.y, half.z};
            // Each face has its own grid of vertices. Along a shared edge two faces still match,
            // since place works from the position alone and returns the same point and normal for
            // both when the box is rounded.
            uint32_t idx[6][6];
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    float p[3];
                    p[axis] = float(sign) * hs[axis];
                    p[ua] = (*cs[ua])[size_t(i)];
                    p[va] = (*cs[va])[size_t(j)];
                    auto [pos, normal] = place({p[0], p[1], p[2]});
                    // A real normal has length 1, so a value below 0.5 marks the sharp case, and
                    // the flat normal of the face is used instead.
                    if (normal.sqrLength() < 0.5f) {
                        float nn[3] = {0, 0, 0};
                        nn[axis] = float(sign);
                        normal = {nn[0], nn[1], nn[2]};
                    }
                    idx[i][j] = m.addVertex(pos, normal, float(i) / float(n - 1),
                                            float(j) / float(n - 1), c);
                }
            for (int i = 0; i + 1 < n; ++i)
                for (int j = 0; j + 1 < n; ++j) {
                    m.addTriangle(idx[i][j], idx[i + 1][j], idx[i + 1][j + 1]);
                    m.addTriangle(idx[i][j], idx[i + 1][j + 1], idx[i][j + 1]);
                }
        }
    m.fixWinding();
    return m;
}

// Rows run from the bottom pole to the top one. Each row has slices + 1 vertices, the last
// repeating the first position with u = 1, so a texture does not run backwards across the seam.
// Both counts must be positive, and a single stack gives no triangles.
MeshData sphere(int slices, int stacks, VertexColor c) {
    MeshData m;
    for (int s = 0; s <= stacks; ++s) {
        const float phi = Pi * float(s) / float(stacks);
        for (int i = 0; i <= slices; ++i) {
            const float th = TwoPi * float(i) / float(slices);
            const Vec3 n{std::sin(phi) * std::cos(th), -std::cos(phi),
                         std::sin(phi) * std::sin(th)};
            m.addVertex(n * 0.5f, n, float(i) / float(slices), float(s) / float(stacks), c);
        }
    }
    const uint32_t row = uint32_t(slices + 1);
    for (int s = 0; s < stacks; ++s)
        for (int i = 0; i < slices; ++i) {
            // a and b are neighbours in one row, d and e the ones above them. With 8 slices a row
            // is 9 long, so s = 1, i = 2 gives a = 11, b = 12, d = 20, e = 21.
            const uint32_t a = uint32_t(s) * row + uint32_t(i), b = a + 1, d = a + row, e = d + 1;
            // At the bottom pole a and b coincide, and at the top d and e do, so the triangle
            // using both is left out. 8 slices and 4 stacks give 48 triangles, not 64.
            if (s > 0)
                m.addTriangle(a, b, e);
            if (s < stacks - 1)
                m.addTriangle(a, e, d);
        }
    m.fixWinding();
    return m;
}

MeshData cylinder(int slices, VertexColor c) {
    MeshData m;
    for (int i = 0; i <= slices; ++i) {
        const float th = TwoPi * float(i) / float(slices);
        const Vec3 n{std::cos(th), 0, std::sin(th)};
        m.addVertex(n * 0.5f + Vec3{0, -0.5f, 0}, n, float(i) / float(slices), 0, c);
        m.addVertex(n * 0.5f + Vec3{0, 0.5f, 0}, n, float(i) / float(slices), 1, c);
    }
    for (int i = 0; i < slices; ++i) {
        // Side vertices were added in bottom, top pairs, so 2 * i is the bottom of column i and 2
        // * i + 1 its top. Adding anything before them would break this numbering.
        const uint32_t a = uint32_t(2 * i);
        m.addTriangle(a, a + 2, a + 3);
        m.addTriangle(a, a + 3, a + 1);
    }
    for (int sign = -1; sign <= 1; sign += 2) {
        const Vec3 n{0, float(sign), 0};
        // The caps can't reuse the side's rim vertices, whose normals point sideways; their own
        // vertices carry the flat up or down normal.
        const uint32_t centre = m.addVertex(n * 0.5f, n, 0.5f, 0.5f, c);
        const uint32_t first = uint32_t(m.vertices.size());
        for (int i = 0; i <= slices; ++i) {
            const float th = TwoPi * float(i) / float(slices);
            m.addVertex({std::cos(th) * 0.5f, float(sign) * 0.5f, std::sin(th) * 0.5f}, n,
                        0.5f + std::cos(th) * 0.5f, 0.5f + std::sin(th) * 0.5f, c);
        }
        for (int i = 0; i < slices; ++i)
            m.addTriangle(centre, first + uint32_t(i), first + uint32_t(i) + 1);
    }
    m.fixWinding();
    return m;
}

MeshData capsule(int slices, int stacks, VertexColor c) {
    MeshData m;
    // Rings from the bottom pole to the top pole; the two hemispheres are 0.5 apart from the
    // centre, so the whole is 2 high.
    std::vector<std::pair<float, float>> rings;  // (y of the ring centre offset, phi)
    for (int s = 0; s <= stacks; ++s)
        rings.push_back({-0.5f, 0.5f * Pi * float(s) / float(stacks)});
    // This first ring has the same angle as the last one below, but sits 1 higher, so the band
    // between the two is the straight wall. With 4 stacks, ring 4 is at y = -0.5 and ring 5 at y =
    // 0.5.
    for (int s = 0; s <= stacks; ++s)
        rings.push_back({0.5f, 0.5f * Pi + 0.5f * Pi * float(s) / float(stacks)});
    for (size_t r = 0; r < rings.size(); ++r) {
        const auto [yc, phi] = rings[r];
        for (int i = 0; i <= slices; ++i) {
            const float th = TwoPi * float(i) / float(slices);
            const Vec3 n{std::sin(phi) * std::cos(th), -std::cos(phi),
                         std::sin(phi) * std::sin(th)};
            m.addVertex(n * 0.5f + Vec3{0, yc, 0}, n, float(i) / float(slices),
                        float(r) / float(rings.size() - 1), c);
        }
    }
    const uint32_t row = uint32_t(slices + 1);
    for (size_t r = 0; r + 1 < rings.size(); ++r)
        for (int i = 0; i < slices; ++i) {
            const uint32_t a = uint32_t(r) * row + uint32_t(i), b = a + 1, d = a + row, e = d + 1;
            m.addTriangle(a, b, e);
            m.addTriangle(a, e, d);
        }
    // Drop degenerate triangles at the poles.
    std::vector<uint32_t> kept;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec3 a = posOf(m.vertices[m.indices[i]]), b = posOf(m.vertices[m.indices[i + 1]]),
                   cc = posOf(m.vertices[m.indices[i + 2]]);
        // Tested against a small threshold because the sine of Pi in floats is not exactly zero,
        // which leaves the top ring a tiny width. Only indices are dropped; the vertices stay, so
        // the remaining indices hold.
        if (cross(b - a, cc - a).sqrLength() > 1e-12f)
            kept.insert(kept.end(), {m.indices[i], m.indices[i + 1], m.indices[i + 2]});
    }
    m.indices = std::move(kept);
    m.fixWinding();
    return m;
}

MeshData cone(int slices, VertexColor c) {
    MeshData m;
    for (int i = 0; i < slices; ++i) {
        const float t0 = TwoPi * float(i) / float(slices),
                    t1 = TwoPi * float(i + 1) / float(slices);
        const float tm = 0.5f * (t0 + t1);
        auto sideNormal = [](float th) {
            // The side runs in by 0.5 over a height of 1, so its normal rises 0.5 for each 1
            // outward.
            return Vec3{std::cos(th), 0.5f, std::sin(th)}.normalized();
        };
        const uint32_t a =
            m.addVertex({std::cos(t0) * 0.5f, -0.5f, std::sin(t0) * 0.5f}, sideNormal(t0), 0, 0, c);
        const uint32_t b =
            m.addVertex({std::cos(t1) * 0.5f, -0.5f, std::sin(t1) * 0.5f}, sideNormal(t1), 1, 0, c);
        // The tip is added anew for every slice, with the normal of the slice's middle, because no
        // single normal suits all sides at the point.
        const uint32_t tip = m.addVertex({0, 0.5f, 0}, sideNormal(tm), 0.5f, 1, c);
        m.addTriangle(a, b, tip);
    }
    const Vec3 down{0, -1, 0};
    const uint32_t centre = m.addVertex({0, -0.5f, 0}, down, 0.5f, 0.5f, c);
    const uint32_t first = uint32_t(m.vertices.size());
    for (int i = 0; i <= slices; ++i) {
        const float th = TwoPi * float(i) / float(slices);
        m.addVertex({std::cos(th) * 0.5f, -0.5f, std::sin(th) * 0.5f}, down, 0, 0, c);
    }
    for (int i = 0; i < slices; ++i)
        m.addTriangle(centre, first + uint32_t(i), first + uint32_t(i) + 1);
    m.fixWinding();
    return m;
}

MeshData plane(VertexColor c) {
    MeshData m;
    // Visible from above only where back faces are culled; this corner order faces down, and
    // fixWinding turns it to match the upward normal.
    quad(m, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0}, c);
    m.fixWinding();
    return m;
}

MeshData wheel(int lugs) {
    MeshData m;
    const VertexColor rubber{24, 24, 26, 0}, groove{14, 14, 15, 0};
    lugs = std::max(lugs, 3);
    // The axle lies along x. Two strips per lug keep the count even, so the last strip is a groove
    // and meets the lug at strip 0.
    const int segments = lugs * 2;
    const float outer = 0.5f, grooveR = 0.465f, shoulder = 0.44f, wall = 0.31f;
    // Tread: raised lugs and grooves as flat strips across the tyre, with the walls between them.
    for (int i = 0; i < segments; ++i) {
        const float a0 = TwoPi * float(i) / float(segments),
                    a1 = TwoPi * float(i + 1) / float(segments);
        const bool lug = i % 2 == 0;
        const float r = lug ? outer : grooveR;
        const Vec3 d0{0, std::cos(a0), std::sin(a0)}, d1{0, std::cos(a1), std::sin(a1)};
        const Vec3 n = (d0 + d1).normalized();
        const float w = 0.42f;
        quad(m, Vec3{-w, 0, 0} + d0 * r, Vec3{w, 0, 0} + d0 * r, Vec3{w, 0, 0} + d1 * r,
             Vec3{-w, 0, 0} + d1 * r, n, lug ? rubber : groove);
        // The step from this strip to the next one.
        const float rn = lug ? grooveR : outer;
        // t points along the tread towards larger angles. Where a lug ends (0.5 down to 0.465) the
        // wall faces onward along t; where a groove ends it faces back, towards the groove.
        const Vec3 t{0, -std::sin(a1), std::cos(a1)};
        const Vec3 stepN = r > rn ? t : t * -1.f;
        quad(m, Vec3{-w, 0, 0} + d1 * std::min(r, rn), Vec3{w, 0, 0} + d1 * std::min(r, rn),
             Vec3{w, 0, 0} + d1 * std::max(r, rn), Vec3{-w, 0, 0} + d1 * std::max(r, rn), stepN,
             rubber);
        // Shoulders: from the strip's edge down and out to the sidewall.
        for (int side = -1; side <= 1; side += 2) {
            const float sx = float(side);
            // A slanted normal, part outward from the axle and part sideways, that approximates
            // the slope from the tread edge at x = 0.42 to the sidewall at 0.5.
            const Vec3 sn = (d0 + d1).normalized() * 0.6f + Vec3{sx * 0.8f, 0, 0};
            quad(m, Vec3{sx * w, 0, 0} + d0 * r, Vec3{sx * 0.5f, 0, 0} + d0 * shoulder,
                 Vec3{sx * 0.5f, 0, 0} + d1 * shoulder, Vec3{sx * w, 0, 0} + d1 * r,
                 sn.normalized(), rubber);
        }
    }
    // Sidewalls, then the painted rim set a little into the tyre, with spokes.
    for (int side = -1; side <= 1; side += 2) {
        const bool plus = side > 0;
        ring(m, 0.5f * float(side), wall, shoulder, segments, plus, [&](int) {
            return VertexColor{32, 32, 34, 0};
        });
        const float rimX = 0.42f * float(side);
        // The lip from the sidewall in to the rim.
        for (int i = 0; i < segments; ++i) {
            const float a0 = TwoPi * float(i) / float(segments),
                        a1 = TwoPi * float(i + 1) / float(segments);
            const Vec3 d0{0, std::cos(a0), std::sin(a0)}, d1{0, std::cos(a1), std::sin(a1)};
            // The lip is the inside of a hole, so its normal points towards the axle.
            const Vec3 n = (d0 + d1).normalized() * -1.f;
            quad(m, Vec3{0.5f * float(side), 0, 0} + d0 * wall, Vec3{rimX, 0, 0} + d0 * wall,
                 Vec3{rimX, 0, 0} + d1 * wall, Vec3{0.5f * float(side), 0, 0} + d1 * wall, n,
                 VertexColor{150, 150, 150, 1});
        }
        const int spokes = 6;
        // With 12 lugs or more there are 24 wedges and every fourth is a spoke; with fewer there
        // are 12 and every second one is. The count must stay a multiple of `spokes` for the
        // pattern to close evenly.
        const int wedges = spokes * (lugs >= 12 ? 4 : 2);
        ring(m, rimX, 0.21f, wall, wedges, plus, [](int) { return VertexColor{235, 235, 235, 1}; });
        ring(m, rimX, 0.08f, 0.21f, wedges, plus, [&](int i) {
            // Each spoke is one wedge in four; between them the rim shows dark holes.
            return i % (wedges / spokes) == 0 ? VertexColor{245, 245, 245, 1}
                                              : VertexColor{40, 40, 42, 0};
        });
        // The hub disc sits slightly further out than the rim, at 0.4284 against 0.42.
        ring(m, rimX * 1.02f, 0.f, 0.08f, lugs >= 12 ? 12 : 6, plus, [](int) {
            return VertexColor{200, 200, 205, 1};
        });
    }
    m.fixWinding();
    return m;
}

MeshData tree() {
    MeshData m;
    const VertexColor bark{92, 64, 40, 0};
    // The unit cylinder is scaled to 0.3 high and raised by half of that, so the trunk stands on y
    // = 0.
    m.append(cylinder(8, bark), {0, 0.15f, 0}, {0.12f, 0.3f, 0.12f});
    const struct {
        float y0, h, d;
        uint8_t shade;
    } tiers[] = {{0.18f, 0.46f, 1.0f, 235}, {0.4f, 0.38f, 0.78f, 250}, {0.6f, 0.4f, 0.54f, 255}};
    // Each cone is lifted by half its height so its base lands on y0. The tips reach 0.64, 0.78
    // and 1.0, so the tiers overlap and the tree is 1 high. The scales are positive, so the
    // winding needs no further fixing.
    for (const auto& t : tiers)
        m.append(cone(12, VertexColor{t.shade, t.shade, t.shade, 255}), {0, t.y0 + t.h * 0.5f, 0},
                 {t.d, t.h, t.d});
    return m;
}

// Each level splits a triangle into four, so the result has 20 * 4^subdivisions facets: 320 for
// two levels, and the bare 20 for zero. The same seed and level give the same rock.
MeshData rock(uint32_t seed, int subdivisions) {
    // An icosahedron, subdivided twice, pushed in and out by a hash of each corner's direction,
    // flattened a little, and flat-shaded so the facets read as broken stone.
    const float t = (1.f + std::sqrt(5.f)) / 2.f;
    std::vector<Vec3> pts = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                             {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                             {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (Vec3& p : pts)
        p = p.normalized();
    std::vector<std::array<uint32_t, 3>> tris = {
        {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (int level = 0; level < subdivisions; ++level) {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> mids;
        auto mid = [&](uint32_t a, uint32_t b) {
            // The smaller index goes first, so the two triangles sharing an edge find the same
            // midpoint whichever way round they name it, and the point is stored and later moved
            // only once.
            auto key = std::minmax(a, b);
            auto it = mids.find(key);
            if (it != mids.end())
                return it->second;
            // Pushed out to the unit sphere; a plain midpoint would leave the facets flat and the
            // subdivision without effect on the shape.
            pts.push_back((pts[a] + pts[b]).normalized());
            return mids[key] = uint32_t(pts.size() - 1);
        };
        std::vector<std::array<uint32_t, 3>> next;
        for (auto& tr : tris) {
            const uint32_t ab = mid(tr[0], tr[1]), bc = mid(tr[1], tr[2]), ca = mid(tr[2], tr[0]);
            next.push_back({tr[0], ab, ca});
            next.push_back({tr[1], bc, ab});
            next.push_back({tr[2], ca, bc});
            next.push_back({ab, bc, ca});
        }
        tris = std::move(next);
    }
    auto hash = [seed](Vec3 d) {
        uint32_t h = seed * 2654435761u;
        for (float f : {d.x, d.y, d.z}) {
            // The signed product fits while the floored value is at most 29. The largest component
            // hashed here is about 2.3, giving floor(19.51) = 19, so larger inputs need a check of
            // this limit.
            h ^= uint32_t(int32_t(std::floor(f * 3.7f + 11.f)) * 73856093);
            h = h * 16777619u + 0x9e3779b9u;
        }
        h ^= h >> 15;
        // The result lies between 0 and 1 inclusive; the bump and the shade below rely on that
        // range.
        return float(h & 0xffff) / 65535.f;
    };
    for (Vec3& p : pts) {
        // Ranges from 0.82 to 1.10. Both hashes must read p while it is still the unit direction,
        // before the next line overwrites it.
        const float bump = 0.82f + 0.2f * hash(p) + 0.08f * hash(p * 2.3f);
        p = Vec3{p.x * 0.5f, p.y * 0.38f, p.z * 0.5f} * bump;
    }
    MeshData m;
    for (auto& tr : tris) {
        const Vec3 a = pts[tr[0]], b = pts[tr[1]], c = pts[tr[2]];
        Vec3 n = cross(b - a, c - a).normalized();
        // The origin lies inside the rock, so the sum of the corners points outward and tells
        // which way the normal should face.
        if (dot(n, a + b + c) < 0)
            n = n * -1.f;
        // At most 205 + 50 = 255, which just fits the byte.
        const uint8_t shade = uint8_t(205 + 50 * hash(a + b + c));
        const VertexColor col{shade, shade, shade, 255};
        // The three addVertex calls may run in any order, so vertex order can differ between
        // compilers; each index still belongs to its own corner.
        m.addTriangle(m.addVertex(a, n, 0, 0, col), m.addVertex(b, n, 1, 0, col),
                      m.addVertex(c, n, 0, 1, col));
    }
    m.fixWinding();
    return m;
}

}  // namespace shapes

}  // namespace mudlark::platform::window
