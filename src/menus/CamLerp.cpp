/*
 * Moves the object towards the chosen viewpoint a little each frame: the stepping methods only
 * choose `num` and set `t` back to 0, and onUpdate does the moving.
 */
#include "menus/CamLerp.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace mudlark {

int CamLerp::viewpointCount() const {
    platform::GameObject* p = parent.get();
    return p ? int(p->children().size()) : 0;
}

void CamLerp::onUpdate() {
    // A frame of 0.02 s adds 0.02 / 5 = 0.004. `t` climbs on past 1, but k is clamped, so the pose
    // then stays on the viewpoint.
    t += engine().time().deltaTime() / time2reach;
    platform::GameObject* p = parent.get();
    platform::GameObject* viewpoint = p && num >= 0 ? p->child(size_t(num)) : nullptr;
    if (!viewpoint)
        return;
    const float k = platform::clamp01(t);
    platform::Transform& self = transform();
    self.setPosition(platform::slerp(self.position(), viewpoint->transform().position(), k));
    self.setRotation(platform::slerp(self.rotation(), viewpoint->transform().rotation(), k));
}

void CamLerp::OnNext() {
    t = 0;
    // With four viewpoints 3 stays 3. With none the inner result is -1, and the outer max brings
    // it back to 0.
    num = std::max(0, std::min(num + 1, viewpointCount() - 1));
}

void CamLerp::OnPrevious() {
    t = 0;
    num = std::max(num - 1, 0);
}

platform::Transform* CamLerp::GetNextPosition() {
    // An index short of the last one is kept, not advanced.
    if (num >= viewpointCount() - 1)
        num = 0;
    t = 0;
    platform::GameObject* p = parent.get();
    platform::GameObject* viewpoint = p ? p->child(size_t(num)) : nullptr;
    return viewpoint ? &viewpoint->transform() : nullptr;
}

void CamLerp::visit(platform::Visitor& v) {
    v.field("parent", parent);
    v.field("t", t);
    v.privateField("time2reach", time2reach);
    v.privateField("num", num);
    v.operation("OnNext", [this] { OnNext(); });
    v.operation("OnPrevious", [this] { OnPrevious(); });
    v.operation("GetNextPosition", [this] { GetNextPosition(); });
}

}  // namespace mudlark
