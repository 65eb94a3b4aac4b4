/*
 * Builds a grid of ground heights on demand and answers height queries from it. The samples come
 * from an explicit list when its length fits the grid, otherwise from layered value noise;
 * flattening and the height range follow. Queries go through samples(), which compares a
 * fingerprint of the fields with the cached key and rebuilds on a difference, so fields may be
 * changed without a notification. A grid that cannot be built leaves the cache empty, and heights
 * then read as 0.
 */
#include "platform/physics/Terrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/GameObject.h"
#include "platform/log/Log.h"

namespace mudlark::platform {

namespace {

// Bounds the cache at about 16.8 million floats, some 67 MB.
constexpr int MaxSamplesPerSide = 4097;

// Unsigned arithmetic makes the overflow wrap in a defined way, so the same coordinates and seed
// give the same hash.
uint32_t hash32(int32_t x, int32_t z, int32_t seed) {
    uint32_t h =
        uint32_t(x) * 0x8da6b343u ^ uint32_t(z) * 0xd8163841u ^ uint32_t(seed) * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// A lattice value in [-1, 1].
float lattice(int32_t x, int32_t z, int32_t seed) {
    return float(hash32(x, z, seed) & 0xffffff) / float(0x7fffff) - 1.f;
}

float valueNoise(float x, float z, int32_t seed) {
    // Floor, not truncation, keeps the fractions in 0..1 for negative coordinates as well.
    float fx = std::floor(x), fz = std::floor(z);
    int32_t ix = int32_t(fx), iz = int32_t(fz);
    float tx = x - fx, tz = z - fz;
    // Smoothstep has zero slope at both ends, so neighbouring cells join without a crease; 0.25
    // becomes 0.15625.
    tx = tx * tx * (3 - 2 * tx);
    tz = tz * tz * (3 - 2 * tz);
    float a = lattice(ix, iz, seed), b = lattice(ix + 1, iz, seed);
    float c = lattice(ix, iz + 1, seed), d = lattice(ix + 1, iz + 1, seed);
    float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * tz;
}

// The result depends on the order of the calls, so swapping two different field values normally
// changes the key.
uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

// Hashing the bit pattern lets even a NaN field match itself on the next query, which a float
// comparison would not.
uint64_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

}  // namespace

uint64_t Terrain::fingerprint() const {
    // Cheap enough to take on every query: the parameters and a few samples of an explicit list.
    uint64_t h = 0x51ed270b2f1a3c47ull;
    for (int i : {width, depth, seed, octaves})
        h = mix(h, uint64_t(uint32_t(i)));
    for (float f : {cellSize, amplitude, frequency, baseHeight, flattenRadius})
        h = mix(h, bitsOf(f));
    h = mix(h, heights.size());
    if (!heights.empty()) {
        size_t n = heights.size();
        for (size_t i : {size_t(0), n / 3, n / 2, 2 * n / 3, n - 1})
            h = mix(h, bitsOf(heights[i]));
    }
    h = mix(h, flattenAt.size());
    for (const Vec3& p : flattenAt)
        h = mix(mix(mix(h, bitsOf(p.x)), bitsOf(p.y)), bitsOf(p.z));
    return h | 1;  // never 0, the empty cache's key
}

const std::vector<float>& Terrain::samples() const {
    uint64_t key = fingerprint();
    if (key == cacheKey_)
        return cache_;
    // Stored before the checks, so a bad grid is reported once per set of values, not on every
    // query.
    cacheKey_ = key;
    cache_.clear();
    // The height lookup needs a full cell, hence two samples a side. The negated test also rejects
    // a NaN cell size.
    if (width < 2 || depth < 2 || width > MaxSamplesPerSide || depth > MaxSamplesPerSide ||
        !(cellSize > 0)) {
        log::error("physics: [" + gameObject().path() + "] Terrain: a grid of " +
                   std::to_string(width) + " x " + std::to_string(depth) + " samples, cell " +
                   std::to_string(cellSize) + " m cannot be built (2 to 4097 a side, cell > 0)");
        min_ = max_ = 0;
        return cache_;
    }
    size_t count = size_t(width) * size_t(depth);
    if (heights.size() == count) {
        cache_ = heights;
    } else {
        if (!heights.empty())
            log::warning("physics: [" + gameObject().path() + "] Terrain: heights has " +
                         std::to_string(heights.size()) + " values, the grid needs " +
                         std::to_string(count) + "; generating instead");
        cache_.resize(count);
        int oct = std::clamp(octaves, 1, 12);
        float norm = 0, a = 1;
        // The sum of the octave weights, 1.75 for three octaves; dividing by it keeps the noise
        // within about one amplitude of baseHeight, whatever the octave count.
        for (int o = 0; o < oct; ++o, a *= 0.5f)
            norm += a;
        for (int z = 0; z < depth; ++z)
            for (int x = 0; x < width; ++x) {
                // Noise is sampled by distance in metres, so a finer grid shows the same hills in
                // more detail.
                float fx = float(x) * cellSize * frequency, fz = float(z) * cellSize * frequency;
                float sum = 0, amp = 1;
                for (int o = 0; o < oct; ++o) {
                    // Each octave shifts the seed to get a lattice of its own, at double the
                    // frequency and half the weight of the one before.
                    sum += amp * valueNoise(fx, fz, seed + o * 7919);
                    fx *= 2;
                    fz *= 2;
                    amp *= 0.5f;
                }
                cache_[size_t(z) * size_t(width) + size_t(x)] = baseHeight + amplitude * sum / norm;
            }
    }
    if (!flattenAt.empty() && flattenRadius > 0) {
        for (int z = 0; z < depth; ++z)
            for (int x = 0; x < width; ++x) {
                float& h = cache_[size_t(z) * size_t(width) + size_t(x)];
                float px = float(x) * cellSize, pz = float(z) * cellSize;
                // Points apply in list order, each blending from the result so far, so where two
                // overlap fully the later one wins. With radius 10, the weight is 1 up to 6 m, 0.5
                // at 8 m and 0 at 10 m.
                for (const Vec3& f : flattenAt) {
                    float d = std::sqrt((px - f.x) * (px - f.x) + (pz - f.z) * (pz - f.z));
                    // Flat within 60% of the radius, blending smoothly back to the ground by the
                    // rim.
                    float t = std::clamp((flattenRadius - d) / (0.4f * flattenRadius), 0.f, 1.f);
                    t = t * t * (3 - 2 * t);
                    h += (f.y - h) * t;
                }
            }
    }
    // At least four samples exist here, so both iterators can be dereferenced.
    auto [lo, hi] = std::minmax_element(cache_.begin(), cache_.end());
    min_ = *lo;
    max_ = *hi;
    return cache_;
}

float Terrain::sample(int x, int z) const {
    const auto& s = samples();
    if (s.empty())
        return 0;
    x = std::clamp(x, 0, width - 1);
    z = std::clamp(z, 0, depth - 1);
    return s[size_t(z) * size_t(width) + size_t(x)];
}

float Terrain::localHeightAt(float x, float z) const {
    const auto& s = samples();
    if (s.empty())
        return 0;
    float gx = std::clamp(x / cellSize, 0.f, float(width - 1));
    float gz = std::clamp(z / cellSize, 0.f, float(depth - 1));
    // Capped at the last cell so that ix + 1 stays on the grid: with width 5 and gx 4, ix is 3 and
    // fx is 1.
    int ix = std::min(int(gx), width - 2), iz = std::min(int(gz), depth - 2);
    float fx = gx - float(ix), fz = gz - float(iz);
    float h00 = sample(ix, iz), h10 = sample(ix + 1, iz);
    float h01 = sample(ix, iz + 1), h11 = sample(ix + 1, iz + 1);
    // The cell's diagonal runs from (x, z+1) to (x+1, z).
    if (fx + fz <= 1)
        return h00 + (h10 - h00) * fx + (h01 - h00) * fz;
    // The far triangle is measured back from h11. Both formulas agree on the diagonal: corners h00
    // 0, h10 1, h01 2, h11 5 give 1.5 at its middle either way.
    return h11 + (h01 - h11) * (1 - fx) + (h10 - h11) * (1 - fz);
}

float Terrain::heightAt(Vec3 worldPoint) const {
    const Transform& t = gameObject().transform();
    Vec3 origin = t.position();
    // Undoes position and rotation but not scale. The local height is added straight to the
    // origin's y, which presumes a terrain turned only about the vertical axis.
    Vec3 local = t.rotation().inverse() * (worldPoint - origin);
    return origin.y + localHeightAt(local.x, local.z);
}

float Terrain::minHeight() const {
    // Called for its side effect: it refreshes the range if a field has changed.
    samples();
    return min_;
}

float Terrain::maxHeight() const {
    samples();
    return max_;
}

void Terrain::visit(Visitor& v) {
    v.field("width", width);
    v.field("depth", depth);
    v.field("cellSize", cellSize);
    v.field("heights", heights);
    v.field("seed", seed);
    v.field("amplitude", amplitude);
    v.field("frequency", frequency);
    v.field("octaves", octaves);
    v.field("baseHeight", baseHeight);
    v.field("flattenAt", flattenAt);
    v.field("flattenRadius", flattenRadius);
}

void TerrainCollider::visit(Visitor& v) {
    Collider::visit(v);
}

}  // namespace mudlark::platform
