/*
 * Keeps the play state of a particle effect. Play() starts a run, also from onEnable(), and
 * onUpdate() counts its time and ends a run that does not loop.
 */
#include "platform/render/ParticleEmitter.h"

#include <array>

#include "platform/core/Engine.h"

namespace mudlark::platform {

std::span<const std::string_view> enumNames(ParticleKind) {
    static constexpr std::array<std::string_view, 5> Names{"exhaust", "nitro", "splash",
                                                           "celebration", "dust"};
    return Names;
}

void ParticleEmitter::Play() {
    playing = true;
    // Without this reset a finished burst played again would stop on its first update, with
    // elapsed_ already at duration.
    elapsed_ = 0.f;
    ++playCount_;
}

void ParticleEmitter::Stop() {
    playing = false;
}

void ParticleEmitter::onEnable() {
    if (playOnAwake)
        Play();
}

void ParticleEmitter::onUpdate() {
    if (!playing)
        return;
    elapsed_ += engine().time().deltaTime();
    // With duration 2, the update that brings elapsed_ to 2 or more ends the run.
    if (!loop && elapsed_ >= duration)
        playing = false;
}

void ParticleEmitter::visit(Visitor& v) {
    v.field("kind", kind);
    v.field("playing", playing);
    v.field("playOnAwake", playOnAwake);
    v.field("loop", loop);
    v.field("duration", duration);
    v.field("rate", rate);
    v.field("size", size);
    v.field("color", color);
    v.operation("Play", [this] { Play(); });
    v.operation("Stop", [this] { Stop(); });
}

}  // namespace mudlark::platform
