// The driving bot: drives a VehicleController along a route of waypoints through the same
// on-screen buttons a player uses (gas, brake, left, right), or through the controller's inputs
// when it has no buttons.
//
// The route is `waypoints` when given, else the children of `route` in order, else `points`
// (world positions). A waypoint counts as reached within `arriveRadius` metres (on the ground
// plane), or once the vehicle has passed it along the route; after the last one `finished` is set
// and the bot brakes to a stop and lets go. It aims at the current waypoint, steering in
// proportion to the angle off its nose, and picks its speed from `cruiseSpeed` down to
// `cornerSpeed` ahead of sharp turns. Stuck (gas held, below 0.7 m/s for `stuckTime` seconds) it
// backs up with the wheels turned the other way for `reverseTime` seconds and tries again; lying
// on its side or roof for 3 s it rights the vehicle where it is, facing the waypoint. Disabling the
// bot lets go of every button it holds. `vehicle` empty: the controller on the bot's own object.
// Bodies on its line ahead (see BotObstacles.h): it steers round one lying still and waits for
// one that moves; a detour never enters a trigger volume tagged with one of `keepOut`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/PhysicsWorld.h"

namespace mudlark::platform {

class GameObject;
class HoldButton;
class VehicleController;

class DrivingBot : public Component {
public:
    Ref<VehicleController> vehicle;
    std::vector<Ref<GameObject>> waypoints;
    Ref<GameObject> route;
    std::vector<Vec3> points;
    float cruiseSpeed = 13.f;
    float cornerSpeed = 6.f;
    float arriveRadius = 5.f;
    float stuckTime = 2.5f;
    float reverseTime = 1.6f;
    int currentWaypoint = 0;
    bool finished = false;
    std::vector<std::string> keepOut;

    // The route as world positions.
    std::vector<Vec3> routePoints() const;
    // Starts the route again from its first waypoint.
    void restart();

    void visit(Visitor& v) override;
    void onUpdate() override;
    void onDisable() override;

private:
    VehicleController* controller();
    // routePoints(), derived again only when a waypoint object is replaced or moves.
    const std::vector<Vec3>& cachedRoute();
    void hold(const Ref<HoldButton>& button, bool down);
    void apply(VehicleController& vc, bool gas, bool brake, float steer);
    void letGo();
    // Where to aim and how fast at most, given what lies on the line towards `target`; false when
    // the bot is to wait where it is.
    bool keepClear(VehicleController& vc, Vec3& target, float& wanted);

    float stuckFor_ = 0;
    float reverseFor_ = 0;
    float flippedFor_ = 0;
    std::vector<Vec3> route_;
    std::vector<const GameObject*> routeObjects_;
    uint64_t routeVersion_ = 0;
    // What the bot last kept clear of, and the side it swerved to; compared, never dereferenced.
    const GameObject* avoiding_ = nullptr;
    float swerveSide_ = 0;
    std::vector<OverlapHit> scratch_;
    // The controller on the bot's own object, once found (the first of a kind stays the first
    // until it is destroyed, which empties the reference and the next call looks again).
    Ref<VehicleController> own_;
};

}  // namespace mudlark::platform
