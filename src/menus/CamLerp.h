// Glides the object it sits on (the garage camera) towards one of a row of viewpoints.
//
// Each frame the pose moves from where it is towards viewpoint `num` by the glide's progress
// `t`, which climbs from 0 to 1 over `time2reach` seconds of game time; since every frame starts
// from the current pose the motion eases out, and it arrives exactly when `t` reaches 1. The
// position is interpolated spherically about the world origin (direction and length apart), so
// viewpoints around a showroom at the origin give an orbit.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace mudlark {

class CamLerp : public platform::Component {
public:
    // Its children, in order, are the viewpoints.
    platform::Ref<platform::GameObject> parent;
    float t = 0;

    void OnNext();
    void OnPrevious();
    // Wraps to the first viewpoint when at or past the last one, restarts the glide and returns
    // the target viewpoint (null when there is none).
    platform::Transform* GetNextPosition();

    void onUpdate() override;
    void visit(platform::Visitor& v) override;

private:
    int viewpointCount() const;

    float time2reach = 5.f;  // seconds a glide takes
    int num = 0;             // index of the target viewpoint
};

}  // namespace mudlark
