// Particle simulation for the ParticleEmitter components: emission, motion, ageing, and the
// camera-facing quads they are drawn as. Particles live in world space, so a moving emitter
// leaves a trail. Each kind has its own look (flame, nitro, splash, confetti, dust). No GL here.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/window/MeshData.h"

namespace mudlark::platform::window {

struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0, life = 1;
    float size0 = 0.2f, size1 = 0.2f;
    Color color0, color1;
    float spin = 0;  // confetti flutter phase
    bool flake = false;
};

class ParticleField {
public:
    static constexpr size_t MaxPerEmitter = 800;

    // Advances every emitter the scene holds by `dt` seconds of scaled time; `emitters` are
    // those active this frame with their world pose (position, forward, up) and scale.
    struct EmitterPose {
        ParticleEmitter* emitter;
        Vec3 position, forward, up;
        float scale = 1;
    };
    void update(const std::vector<EmitterPose>& emitters, float dt);

    // Appends the particles as quads facing the camera; additive ones (flames) and blended ones
    // go to separate meshes. A quad's normal.x is 1 for a confetti flake, 0 for a soft puff.
    void buildQuads(Vec3 cameraRight, Vec3 cameraUp, Vec3 cameraPos, MeshData& blended,
                    MeshData& additive) const;
    size_t particleCount() const;
    void clear() { fields_.clear(); }

private:
    struct Field {
        Ref<ParticleEmitter> emitter;
        ParticleKind kind = ParticleKind::Dust;
        std::vector<Particle> particles;
        float emitCredit = 0;
        int seenPlays = 0;
        bool seen = false;
    };
    void emit(Field& f, const EmitterPose& pose, int count);
    float random();
    float random(float a, float b) { return a + (b - a) * random(); }

    std::unordered_map<const ParticleEmitter*, Field> fields_;
    uint32_t rng_ = 0x9e3779b9u;
};

// Particles a second a kind emits when its rate is 0.
float defaultRate(ParticleKind kind);
bool isAdditive(ParticleKind kind);

}  // namespace mudlark::platform::window
