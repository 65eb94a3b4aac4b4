// A particle effect: an exhaust flame, a nitro burst, a water splash, celebration confetti or
// dust, emitted from its object.
//
// While `playing` and its object is active, the effect emits `rate` particles a second (0: the
// kind's own rate) from the object's position; particles already out live their life after it
// stops. Flames and nitro shoot along the object's forward axis (+z), the others rise along its
// up axis. Play() starts it (restarting a burst), Stop() stops emitting. An effect that does not
// loop stops by itself after `duration` seconds. With playOnAwake it plays each time it becomes
// active and enabled. The effect runs on scaled time, so a paused game freezes it; `size` and the
// object's scale enlarge it. The window backend simulates and draws the particles; headless runs
// keep only the playing state.
#pragma once

#include <span>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/NamedEnum.h"

namespace mudlark::platform {

enum class ParticleKind { Exhaust, Nitro, Splash, Celebration, Dust };
// "exhaust", "nitro", "splash", "celebration", "dust"
std::span<const std::string_view> enumNames(ParticleKind);
template <>
struct FieldTraits<ParticleKind> : NamedEnumTraits<ParticleKind> {};

class ParticleEmitter : public Component {
public:
    ParticleKind kind = ParticleKind::Dust;
    bool playing = false;
    bool playOnAwake = true;
    bool loop = true;
    float duration = 2.f;  // seconds of one play when not looping
    float rate = 0.f;      // particles a second; 0: the kind's own
    float size = 1.f;
    Color color{1, 1, 1, 1};  // tints the kind's own colours

    void Play();
    void Stop();
    // Seconds since the last Play().
    float elapsed() const { return elapsed_; }
    // Counts up on every Play(), so a backend sees a restarted burst.
    int playCount() const { return playCount_; }

    void onEnable() override;
    void onUpdate() override;
    void visit(Visitor& v) override;

private:
    float elapsed_ = 0.f;
    int playCount_ = 0;
};

}  // namespace mudlark::platform
