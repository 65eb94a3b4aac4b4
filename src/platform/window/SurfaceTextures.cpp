/*
 * Builds pictures pixel by pixel from hashed lattice noise, with no random state, so the same
 * arguments give the same picture. An integer hash feeds value noise and cellular noise; octaves
 * of value noise are summed, and each maker maps its pixel to lattice coordinates and turns the
 * sums into brightness or a normal. Repeating rests on wrapping lattice cells by a period before
 * hashing them. The functions touch no shared state, so they can run on several threads at once.
 */
#include "platform/window/SurfaceTextures.h"

#include <algorithm>
#include <cmath>

namespace mudlark::platform::window {

namespace {

uint32_t hash2(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps on overflow by definition, so large products and negative
    // coordinates are well defined here.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float unit(uint32_t h) {
    // Keeps 24 bits because a float holds such integers exactly; the result can reach both 0 and
    // 1.
    return float(h & 0xffffff) / float(0xffffff);
}

float smooth(float t) {
    return t * t * (3.f - 2.f * t);
}

uint8_t byte(float v) {
    return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

// Channels are clamped by byte(), so callers may pass brightness above 1, but x and y must lie
// inside the picture.
void put(Picture& p, int x, int y, float r, float g, float b, float a = 1.f) {
    uint8_t* px = &p.rgba[size_t(y * p.width + x) * 4];
    px[0] = byte(r), px[1] = byte(g), px[2] = byte(b), px[3] = byte(a);
}

Picture blank(int size) {
    Picture p;
    p.width = p.height = size;
    // Filling with 255 gives opaque white, which is what the kinds that draw nothing return.
    p.rgba.assign(size_t(size) * size_t(size) * 4, 255);
    return p;
}

// Distance to the nearest of a tileable set of random points (cellular noise), in cells.
float cellular(float x, float y, int period, uint32_t seed) {
    const int cx = int(std::floor(x)), cy = int(std::floor(y));
    // The point in the pixel's own cell is at most about 1.42 away, so the starting 9 is always
    // replaced.
    float best = 9.f;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            const int gx = cx + i, gy = cy + j;
            // Adding the period before the second % handles negative cells: with period 24, cell
            // -1 becomes 23. The hash uses the wrapped cell while the position below uses the
            // unwrapped one, so a point across the edge keeps its true distance.
            const int wx = ((gx % period) + period) % period,
                      wy = ((gy % period) + period) % period;
            const uint32_t h = hash2(wx, wy, seed);
            // The hash is scrambled again for y; using h for both offsets would put the points on
            // the cells' diagonals.
            const float px = float(gx) + unit(h), py = float(gy) + unit(h * 747796405u + 1u);
            best = std::min(best, std::hypot(px - x, py - y));
        }
    return best;
}

}  // namespace

float tileNoise(float x, float y, int period, uint32_t seed) {
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    // Smoothed fractions have zero slope at the lattice points, which hides the creases plain
    // linear blending would show there.
    const float fx = smooth(x - float(x0)), fy = smooth(y - float(y0));
    auto at = [&](int i, int j) {
        return unit(
            hash2(((i % period) + period) % period, ((j % period) + period) % period, seed));
    };
    const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    // Bilinear blend of the four corners in expanded form: at fx = fy = 1 all but d cancel.
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

float tileFbm(float x, float y, int period, int octaves, uint32_t seed) {
    float sum = 0, weight = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // Seeds differ per octave so that the layers do not line up at the origin.
        sum += tileNoise(x, y, period, seed + uint32_t(o) * 101u) * weight;
        total += weight;
        // The period doubles along with the coordinates, so all octaves repeat over the same
        // distance: a period of 6 becomes 12, then 24.
        x *= 2.f, y *= 2.f, period *= 2, weight *= 0.5f;
    }
    // Dividing by the weights used (0.9375 for four octaves) brings the sum back to [0, 1]. There
    // must be at least one octave, or this is 0 / 0.
    return sum / total;
}

Picture makeSurfaceTexture(SurfaceTexture kind, int size) {
    Picture p = blank(size);
    const float s = float(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Dividing by size rather than size - 1 keeps u and v below 1, so the last column is
            // followed by column 0 of the next copy without a doubled pixel.
            const float u = float(x) / s, v = float(y) / s;
            switch (kind) {
                case SurfaceTexture::None:
                case SurfaceTexture::Water:
                    break;
                case SurfaceTexture::Ground: {
                    const float n = tileFbm(u * 6, v * 6, 6, 4, 11);
                    const float pebbles = cellular(u * 24, v * 24, 24, 12);
                    // Pixels within 0.22 of a cell from a point form flat, lighter discs.
                    const float pebble = pebbles < 0.22f ? 0.12f : 0.f;
                    const float fine = tileNoise(u * 64, v * 64, 64, 13);
                    const float l = 0.72f + 0.3f * n + 0.08f * fine + pebble;
                    put(p, x, y, l * 1.02f, l, l * 0.96f);
                    break;
                }
                case SurfaceTexture::Rock: {
                    const float n = tileFbm(u * 4, v * 4, 4, 5, 21);
                    // Noise crosses 0.5 along winding lines, so the distance from 0.5 is near 0 on
                    // thin curves, which become the cracks.
                    const float crack = std::fabs(tileFbm(u * 8, v * 8, 8, 3, 22) - 0.5f);
                    // Ten whole sine turns fit in the picture's height, so the bands meet at top
                    // and bottom; the noise bends them.
                    const float strata = 0.05f * std::sin((v * 10.f + n * 3.f) * 2.f * Pi);
                    float l = 0.7f + 0.35f * n + strata;
                    // The factor runs from 0.6 at the centre of a crack to 0.6 + 16 * 0.025 = 1 at
                    // its edge, so there is no visible step.
                    if (crack < 0.025f)
                        l *= 0.6f + 16.f * crack;
                    put(p, x, y, l, l, l * 1.02f);
                    break;
                }
                case SurfaceTexture::Wood: {
                    // Planks along u, each 1/4 of the picture wide, with grain and dark seams.
                    const int plank = int(v * 4.f);
                    const float inPlank = v * 4.f - float(plank);
                    // Noise sampled 16 times denser across the planks than along them gives long
                    // streaks. The plank number in the seed breaks the grain at each seam.
                    const float grain =
                        tileFbm(u * 2.f, v * 32.f, 2, 3, 31 + uint32_t(plank)) * 0.25f +
                        0.08f * std::sin((v * 64.f + tileNoise(u * 8, v * 8, 8, 32) * 4.f) * Pi);
                    float l = 0.78f + grain + 0.06f * unit(hash2(plank, 0, 33));
                    if (inPlank < 0.04f || inPlank > 0.96f)
                        l *= 0.55f;
                    put(p, x, y, l, l * 0.97f, l * 0.92f);
                    break;
                }
                case SurfaceTexture::Paint: {
                    const float n = tileNoise(u * 32, v * 32, 32, 41);
                    const float l = 0.96f + 0.04f * n;
                    put(p, x, y, l, l, l);
                    break;
                }
                case SurfaceTexture::Grass: {
                    const float patches = tileFbm(u * 4, v * 4, 4, 3, 51);
                    const float blades = tileNoise(u * 96, v * 48, 96, 52);
                    const float fine = tileNoise(u * 160, v * 160, 160, 53);
                    const float l = 0.7f + 0.25f * blades + 0.1f * fine;
                    // Dry, yellower patches and lush, darker ones.
                    const float dry = std::clamp((patches - 0.45f) * 2.f, 0.f, 1.f);
                    // Dry patches gain red and lose blue: at dry = 1 the factors are 1.2, 1.05 and
                    // 0.65, against 0.9, 1 and 0.85 at dry = 0.
                    put(p, x, y, l * (0.9f + 0.3f * dry), l * (1.f + 0.05f * dry),
                        l * (0.85f - 0.2f * dry));
                    break;
                }
                case SurfaceTexture::Asphalt: {
                    const float n = tileFbm(u * 8, v * 8, 8, 3, 61);
                    const uint32_t h = hash2(x, y, 62);
                    // Hashing the pixel itself gives specks one pixel in size: about 7% light and
                    // 5% dark.
                    const float speck = unit(h) > 0.93f ? 0.18f : (unit(h) < 0.05f ? -0.12f : 0.f);
                    const float l = 0.78f + 0.16f * n + speck;
                    put(p, x, y, l, l, l);
                    break;
                }
            }
        }
    return p;
}

Picture makeWaterNormals(int size) {
    Picture p = blank(size);
    const float s = float(size);
    std::vector<float> h(size_t(size) * size_t(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            h[size_t(y * size + x)] = tileFbm(float(x) / s * 8, float(y) / s * 8, 8, 4, 71);
    auto at = [&](int x, int y) {
        // Wraps x and y from -size upwards, so the slopes at the edges use pixels from the
        // opposite side.
        return h[size_t(((y + size) % size) * size + (x + size) % size)];
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Height difference across two pixels, scaled for steepness. It is not divided by the
            // pixel spacing, so the picture's size affects how strong the ripples look.
            const float dx = (at(x + 1, y) - at(x - 1, y)) * 6.f;
            const float dz = (at(x, y + 1) - at(x, y - 1)) * 6.f;
            const Vec3 n = Vec3{-dx, 1.f, -dz}.normalized();
            // Maps -1..1 to 0..1 for storage: a flat spot (0, 1, 0) becomes the bytes 128, 255,
            // 128.
            put(p, x, y, n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f);
        }
    return p;
}

Picture makeClouds(int size) {
    Picture p = blank(size);
    const float s = float(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float n = tileFbm(float(x) / s * 4, float(y) / s * 4, 4, 5, 81);
            put(p, x, y, n, n, n, 1.f);
        }
    return p;
}

}  // namespace mudlark::platform::window
