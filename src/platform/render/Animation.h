// Named animation clips on an object, played procedurally.
//
// An object lists the clips it has in `clips`; Play(name) starts one of them (a name it does
// not have logs a warning and changes nothing; the clip already playing keeps playing, it is not
// rewound). Two clips exist:
//   "run"    the legs swing back and forth, about 2.5 strides a second, without end
//   "death"  the body tips onto its side within DeathSeconds and then lies still
// Clips advance on scaled frame time, so a paused game holds every pose. The pose is read by
// whatever draws the object (the window's prop looks) and by tests; nothing moves the object's
// transform or its colliders.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace mudlark::platform {

class Animation : public Component {
public:
    static constexpr const char* Run = "run";
    static constexpr const char* Death = "death";
    // Seconds the death clip takes to lay the body down.
    static constexpr float DeathSeconds = 0.6f;
    // Degrees each leg swings either side of upright while running.
    static constexpr float StrideDegrees = 32.f;

    std::vector<std::string> clips{Run, Death};
    // The clip playing ("" when none). A scene may name one to start with.
    std::string clip;

    // False (and a warning) when the object has no clip of that name.
    bool Play(const std::string& name);
    bool isPlaying(const std::string& name) const { return clip == name; }

    // The pose now: the swing of the front-left leg in degrees (the others alternate), and how
    // far the body has tipped over, degrees (0 standing, 90 on its side).
    float legSwing() const;
    float tipOver() const;
    // Seconds since the current clip started (scaled time).
    float clipTime() const { return time_; }
    // Clips started so far, for telling a replay from a held pose.
    int plays() const { return plays_; }

    void onUpdate() override;
    void visit(Visitor& v) override;

private:
    float time_ = 0;
    int plays_ = 0;
};

}  // namespace mudlark::platform
