/*
 * Keeps one clock for the current clip and works out the pose from it on demand: Play resets the
 * clock, onUpdate adds frame time, and legSwing and tipOver compute angles without storing them. A
 * clip set through its field instead of Play runs on the same clock but is not counted in plays_.
 */
#include "platform/render/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/log/Log.h"

namespace mudlark::platform {

namespace {
constexpr float StridesPerSecond = 2.5f;
}

bool Animation::Play(const std::string& name) {
    if (std::find(clips.begin(), clips.end(), name) == clips.end()) {
        log::warning("Animation: " + gameObject().path() + " has no clip '" + name + "'");
        return false;
    }
    if (clip == name)
        return true;
    clip = name;
    time_ = 0;
    ++plays_;
    return true;
}

float Animation::legSwing() const {
    if (clip != Run)
        return 0;
    return StrideDegrees * std::sin(time_ * StridesPerSecond * 2 * Pi);
}

float Animation::tipOver() const {
    if (clip != Death)
        return 0;
    // The clamp holds the pose at 90 degrees once the clip is over. At 0.3 s t is 0.5 and the body
    // has tipped 22.5 degrees.
    const float t = std::clamp(time_ / DeathSeconds, 0.f, 1.f);
    return 90.f * t * t;  // falls faster as it goes, like a body losing its footing
}

void Animation::onUpdate() {
    if (!clip.empty())
        time_ += engine().time().deltaTime();
}

void Animation::visit(Visitor& v) {
    v.field("clips", clips);
    v.field("clip", clip);
    v.privateField("time", time_);
    v.privateField("plays", plays_);
    v.operation("Play", [this](const std::string& name) { Play(name); });
}

}  // namespace mudlark::platform
