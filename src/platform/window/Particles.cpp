/*
 * Spawns particles for the active emitters, moves and ages them, and turns the living ones into
 * camera-facing quads. Each update() first matches emitters to their fields and emits, then
 * advances all fields, including those whose emitter was not passed in, and drops the dead.
 * buildQuads() only reads that state, so it can be called for several cameras between updates.
 * Fields are keyed by emitter address and hold everything that lasts between frames: particles,
 * fractional emission credit and the last play count seen.
 */
#include "platform/window/Particles.h"

#include <algorithm>
#include <cmath>

namespace mudlark::platform::window {

float defaultRate(ParticleKind kind) {
    switch (kind) {
        case ParticleKind::Exhaust:
            return 70;
        case ParticleKind::Nitro:
            return 140;
        case ParticleKind::Splash:
            return 90;
        case ParticleKind::Celebration:
            return 160;
        case ParticleKind::Dust:
            return 28;
    }
    return 30;
}

// Kinds that add their light to the picture; these go to the additive mesh and need no depth
// sorting.
bool isAdditive(ParticleKind kind) {
    return kind == ParticleKind::Exhaust || kind == ParticleKind::Nitro;
}

// A xorshift generator: the state must never be 0, or it would stay 0 for good. The low 24 bits
// fit a float exactly, so the result runs from 0 up to but not including 1.
float ParticleField::random() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return float(rng_ & 0xffffff) / float(0x1000000);
}

static Color tint(Color c, Color t) {
    return {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
}

// Adds up to count particles and stops at MaxPerEmitter; those over the cap are lost, not
// postponed. Emitter size and pose scale multiply speeds and sizes alike but leave lifetimes
// alone.
void ParticleField::emit(Field& f, const EmitterPose& pose, int count) {
    const ParticleEmitter& e = *pose.emitter;
    const float s = std::max(0.01f, e.size) * pose.scale;
    // A frame perpendicular to the emission axis, for spreading.
    const Vec3 axis =
        (f.kind == ParticleKind::Exhaust || f.kind == ParticleKind::Nitro) ? pose.forward : pose.up;
    // Crossing with up fails for an axis that is nearly vertical, so from 0.9 on right is used
    // instead. The test expects an axis of unit length.
    Vec3 side = cross(axis, std::fabs(axis.y) < 0.9f ? Vec3::up() : Vec3::right()).normalized();
    Vec3 side2 = cross(axis, side).normalized();
    for (int i = 0; i < count && f.particles.size() < MaxPerEmitter; ++i) {
        Particle p;
        const float a = random(0, 2 * Pi);
        // A random direction around the axis; it shifts the starting point slightly and gives the
        // sideways part of the velocity.
        const Vec3 radial = side * std::cos(a) + side2 * std::sin(a);
        p.position = pose.position + radial * (random(0, 0.08f) * s);
        switch (f.kind) {
            case ParticleKind::Exhaust:
                p.velocity = axis * random(3.f, 5.f) * s + radial * random(0, 0.6f) * s;
                p.life = random(0.2f, 0.34f);
                p.size0 = 0.42f * s, p.size1 = 0.1f * s;
                // The end colours have alpha 0, so particles fade out by the end of their life
                // instead of vanishing suddenly.
                p.color0 = tint({1.f, 0.85f, 0.45f, 0.9f}, e.color);
                p.color1 = tint({0.9f, 0.22f, 0.05f, 0.f}, e.color);
                break;
            case ParticleKind::Nitro:
                p.velocity = axis * random(7.f, 10.f) * s + radial * random(0, 0.8f) * s;
                p.life = random(0.25f, 0.4f);
                p.size0 = 0.6f * s, p.size1 = 0.15f * s;
                p.color0 = tint({0.75f, 0.9f, 1.f, 0.95f}, e.color);
                p.color1 = tint({0.2f, 0.25f, 1.f, 0.f}, e.color);
                break;
            case ParticleKind::Splash:
                p.velocity = axis * random(2.5f, 5.f) * s + radial * random(0.6f, 2.2f) * s;
                p.life = random(0.6f, 1.0f);
                p.size0 = 0.22f * s, p.size1 = 0.6f * s;
                p.color0 = tint({0.9f, 0.96f, 1.f, 0.9f}, e.color);
                p.color1 = tint({0.75f, 0.88f, 0.95f, 0.f}, e.color);
                break;
            case ParticleKind::Celebration: {
                p.velocity = axis * random(6.f, 11.f) * s + radial * random(1.f, 4.f) * s;
                p.life = random(2.4f, 3.6f);
                // Confetti keeps one size for life, unlike the other kinds, which shrink or grow.
                p.size0 = p.size1 = random(0.12f, 0.2f) * s;
                static const Color Palette[] = {{1.f, 0.25f, 0.3f, 1.f},  {1.f, 0.8f, 0.15f, 1.f},
                                                {0.2f, 0.8f, 0.35f, 1.f}, {0.2f, 0.55f, 1.f, 1.f},
                                                {0.85f, 0.35f, 1.f, 1.f}, {1.f, 1.f, 1.f, 1.f}};
                // The random number is below 1, so the product picks 0 to 5; the remainder keeps
                // the index inside the palette in any case.
                const Color c = Palette[size_t(random() * 6.f) % 6];
                p.color0 = tint(c, e.color);
                p.color1 = tint({c.r, c.g, c.b, 0.f}, e.color);
                p.spin = random(0, 2 * Pi);
                p.flake = true;
                break;
            }
            case ParticleKind::Dust:
                p.velocity = axis * random(0.4f, 1.2f) * s + radial * random(0.3f, 1.f) * s;
                p.life = random(1.2f, 2.0f);
                p.size0 = 0.5f * s, p.size1 = 2.f * s;
                p.color0 = tint({0.62f, 0.52f, 0.4f, 0.6f}, e.color);
                p.color1 = tint({0.7f, 0.62f, 0.5f, 0.f}, e.color);
                break;
        }
        f.particles.push_back(p);
    }
}

void ParticleField::update(const std::vector<EmitterPose>& emitters, float dt) {
    // Marks are cleared first, so after the next loop an unmarked field is one whose emitter was
    // not passed in this frame.
    for (auto& [key, f] : fields_)
        f.seen = false;
    for (const EmitterPose& pose : emitters) {
        ParticleEmitter* e = pose.emitter;
        Field& f = fields_[e];
        // A field seen for the first time adopts the current play count, so plays made before that
        // don't set off a burst.
        if (!f.emitter) {
            f.emitter = e;
            f.seenPlays = e->playCount();
        }
        // Taken over each frame, so a changed kind also switches gravity, drag and mesh for
        // particles already in the air.
        f.kind = e->kind;
        f.seen = true;
        if (e->playCount() != f.seenPlays) {
            // A new Play(): bursts start with a puff at once.
            f.seenPlays = e->playCount();
            // The puff is a tenth of a second's worth, at least one particle: a rate of 70 gives
            // 7, a rate of 5 gives 1. It doesn't depend on dt, so it also appears while time
            // stands still.
            if (!e->loop)
                emit(f, pose,
                     int(std::max(1.f, (e->rate > 0 ? e->rate : defaultRate(e->kind)) * 0.1f)));
        }
        if (e->playing && dt > 0) {
            // Fractions carry over between frames, which keeps the rate right at any frame rate.
            // At 28 a second and 60 frames a second the credit grows by 0.47 a frame, so the first
            // particle comes on the third frame, with 0.4 left over.
            f.emitCredit += (e->rate > 0 ? e->rate : defaultRate(e->kind)) * dt;
            const int n = int(f.emitCredit);
            f.emitCredit -= float(n);
            emit(f, pose, n);
        }
    }
    // Runs after emission, so new particles already move and age by dt in the frame they are born.
    for (auto it = fields_.begin(); it != fields_.end();) {
        Field& f = it->second;
        const bool gravity = f.kind == ParticleKind::Splash || f.kind == ParticleKind::Celebration;
        const float g = f.kind == ParticleKind::Celebration ? 3.5f : 9.8f;
        const float drag = f.kind == ParticleKind::Celebration ? 1.6f
                           : f.kind == ParticleKind::Dust      ? 1.2f
                                                               : 0.4f;
        for (Particle& p : f.particles) {
            p.age += dt;
            if (gravity)
                p.velocity.y -= g * dt;
            // The floor of 0 keeps a long frame from reversing the motion: with a drag of 1.6 that
            // would begin at 0.625 s.
            p.velocity = p.velocity * std::max(0.f, 1.f - drag * dt);
            if (p.flake) {
                p.spin += dt * 7.f;
                p.velocity.x += std::sin(p.spin) * dt * 1.5f;
            }
            p.position += p.velocity * dt;
        }
        // Dead particles must go before the field is tested for being empty just below.
        std::erase_if(f.particles, [](const Particle& p) { return p.age >= p.life; });
        // An emitter that is gone (or inactive) keeps its field until its particles have died.
        if ((!f.seen || !f.emitter) && f.particles.empty())
            it = fields_.erase(it);
        else
            ++it;
    }
}

size_t ParticleField::particleCount() const {
    size_t n = 0;
    for (const auto& [key, f] : fields_)
        n += f.particles.size();
    return n;
}

// Appends to both meshes without clearing them, so the caller empties them between frames.
void ParticleField::buildQuads(Vec3 right, Vec3 up, Vec3 cameraPos, MeshData& blended,
                               MeshData& additive) const {
    struct Item {
        const Particle* p;
        float distance;
    };
    // Holds pointers into the fields' vectors, valid because nothing here changes those. Sorting
    // covers the particles of all emitters together, so overlapping clouds blend correctly;
    // squared distance gives the same order without a root.
    std::vector<Item> order;
    std::vector<const Particle*> glow;
    for (const auto& [key, f] : fields_) {
        const bool add = isAdditive(f.kind);
        for (const Particle& p : f.particles) {
            if (add)
                glow.push_back(&p);
            else
                order.push_back({&p, (p.position - cameraPos).sqrLength()});
        }
    }
    // Blended particles far to near, so nearer puffs cover farther ones.
    std::sort(order.begin(), order.end(),
              [](const Item& a, const Item& b) { return a.distance > b.distance; });
    auto quad = [&](MeshData& m, const Particle& p) {
        // Age as a fraction of life, driving both size and colour from their start to their end
        // values.
        const float t = std::clamp(p.age / p.life, 0.f, 1.f);
        const float size = p.size0 + (p.size1 - p.size0) * t;
        Color c{
            p.color0.r + (p.color1.r - p.color0.r) * t, p.color0.g + (p.color1.g - p.color0.g) * t,
            p.color0.b + (p.color1.b - p.color0.b) * t, p.color0.a + (p.color1.a - p.color0.a) * t};
        Vec3 r = right * (size * 0.5f), u = up * (size * 0.5f);
        if (p.flake) {
            // A flake turns as it falls: squash one axis with its phase.
            const float sq = std::fabs(std::cos(p.spin));
            // Width swings between 30% and 100%, so a flake seen edge-on never disappears.
            r = r * (0.3f + 0.7f * sq);
            // Flakes fade only in their last fifth.
            c.a = p.color0.a * std::clamp((1.f - t) * 5.f, 0.f, 1.f);
        }
        const VertexColor vc{
            uint8_t(std::clamp(c.r, 0.f, 1.f) * 255), uint8_t(std::clamp(c.g, 0.f, 1.f) * 255),
            uint8_t(std::clamp(c.b, 0.f, 1.f) * 255), uint8_t(std::clamp(c.a, 0.f, 1.f) * 255)};
        // The normal carries no lighting direction here; x only tells flakes from soft puffs.
        const Vec3 n{p.flake ? 1.f : 0.f, 0, 0};
        const uint32_t a = m.addVertex(p.position - r - u, n, 0, 0, vc);
        const uint32_t b = m.addVertex(p.position + r - u, n, 1, 0, vc);
        const uint32_t cc = m.addVertex(p.position + r + u, n, 1, 1, vc);
        const uint32_t d = m.addVertex(p.position - r + u, n, 0, 1, vc);
        // Both triangles share the diagonal from lower left to upper right, so four vertices are
        // enough.
        m.addTriangle(a, b, cc);
        m.addTriangle(a, cc, d);
    };
    for (const Item& it : order)
        quad(blended, *it.p);
    for (const Particle* p : glow)
        quad(additive, *p);
}

}  // namespace mudlark::platform::window
