#include "platform/vehicle/DrivingBot.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/HoldButton.h"
#include "platform/vehicle/BotObstacles.h"
#include "platform/vehicle/VehicleController.h"

namespace mudlark::platform {

namespace {

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

// The angle between two ground directions, degrees, 0 when either is too short to tell.
float turnBetween(Vec3 a, Vec3 b) {
    a = flat(a), b = flat(b);
    if (a.length() < 0.1f || b.length() < 0.1f)
        return 0;
    return std::acos(std::clamp(dot(a.normalized(), b.normalized()), -1.f, 1.f)) * Rad2Deg;
}

constexpr float SteerFullAngle = 30;  // degrees off the nose for full lock
constexpr float SteerBand = 0.12f;    // how closely the held buttons track the wanted steering
constexpr float BrakeApproach = 25;   // metres before a turn where slowing starts
constexpr float FlippedUp = 0.3f;     // the vehicle's up axis below this height: on its side
constexpr float FlippedTime = 3.f;
constexpr float SwerveSpeed = 6.f;   // m/s at most while steering round an obstacle
constexpr float StopMargin = 3.f;    // metres kept in front of something the bot waits for
constexpr float WaitBraking = 2.5f;  // m/s^2 the bot counts on when slowing to wait

}  // namespace

VehicleController* DrivingBot::controller() {
    if (vehicle)
        return vehicle.get();
    if (!own_)
        own_ = gameObject().getComponent<VehicleController>();
    return own_.get();
}

namespace {

// Calls `fn` for each object of a route in order: the live `waypoints` when there are any, else
// the children of `route`. False when the route has neither (it is a list of points).
template <class Fn>
bool forEachRouteObject(const std::vector<Ref<GameObject>>& waypoints, const Ref<GameObject>& route,
                        Fn&& fn) {
    if (!waypoints.empty()) {
        for (auto& w : waypoints)
            if (GameObject* o = w.get())
                fn(o);
        return true;
    }
    if (GameObject* r = route.get()) {
        for (auto& ch : r->children())
            fn(ch.get());
        return true;
    }
    return false;
}

}  // namespace

std::vector<Vec3> DrivingBot::routePoints() const {
    std::vector<Vec3> out;
    if (!forEachRouteObject(waypoints, route,
                            [&](GameObject* o) { out.push_back(o->transform().position()); }))
        return points;
    return out;
}

const std::vector<Vec3>& DrivingBot::cachedRoute() {
    // One pass over the route's objects against the list the points were last derived from;
    // nothing is allocated while the route stands.
    size_t count = 0;
    bool same = true;
    uint64_t version = 0;
    // The children of `route` share its chain: it is read once, and each child's own version.
    const bool children = waypoints.empty() && route;
    const bool objects = forEachRouteObject(waypoints, route, [&](const GameObject* o) {
        same = same && count < routeObjects_.size() && routeObjects_[count] == o;
        ++count;
        const Transform& t = o->transform();
        version = std::max(version, children ? t.ownVersion() : t.chainVersion());
    });
    if (!objects)
        return points;
    if (children && count > 0)
        version = std::max(version, route->transform().chainVersion());
    if (same && count == routeObjects_.size() && version == routeVersion_)
        return route_;
    route_ = routePoints();
    routeObjects_.clear();
    forEachRouteObject(waypoints, route, [&](const GameObject* o) { routeObjects_.push_back(o); });
    routeVersion_ = version;
    return route_;
}

void DrivingBot::restart() {
    currentWaypoint = 0;
    finished = false;
    stuckFor_ = reverseFor_ = flippedFor_ = 0;
}

void DrivingBot::hold(const Ref<HoldButton>& button, bool down) {
    HoldButton* b = button.get();
    if (!b)
        return;
    if (down && !b->pressing)
        b->press();
    if (!down && b->pressing)
        b->release();
}

void DrivingBot::apply(VehicleController& vc, bool gas, bool brake, float steer) {
    bool buttons = vc.throttleButton || vc.brakeButton || vc.leftButton || vc.rightButton;
    if (buttons && !vc.externalInput) {
        hold(vc.throttleButton, gas);
        hold(vc.brakeButton, brake);
        float now = vc.steerInput;
        // A button is only on or off, so a wanted 0.5 holds right below 0.38 and left above 0.62,
        // and neither in between.
        hold(vc.rightButton, now < steer - SteerBand);
        hold(vc.leftButton, now > steer + SteerBand);
        return;
    }
    vc.setInputs(gas ? 1.f : 0.f, brake ? 1.f : 0.f, steer);
    // With direct inputs the controller does not turn the brake into reverse by itself, so backing
    // up has to be asked for every frame.
    vc.setReverse(reverseFor_ > 0);
}

void DrivingBot::letGo() {
    VehicleController* vc = controller();
    if (!vc)
        return;
    for (auto* b : {&vc->throttleButton, &vc->brakeButton, &vc->leftButton, &vc->rightButton})
        hold(*b, false);
}

void DrivingBot::onDisable() {
    letGo();
}

void DrivingBot::onUpdate() {
    VehicleController* vc = controller();
    float dt = engine().time().deltaTime();
    if (!vc || dt <= 0)
        return;
    const std::vector<Vec3>& pts = cachedRoute();
    int n = int(pts.size());
    Transform& t = vc->transform();
    Vec3 pos = t.position();

    if (finished || n == 0) {
        apply(*vc, false, vc->speed > 1.2f, 0);
        return;
    }

    // On its side or roof: put it back on its wheels, facing the way to go.
    flippedFor_ = t.up().y < FlippedUp ? flippedFor_ + dt : 0;
    if (flippedFor_ > FlippedTime) {
        flippedFor_ = 0;
        Vec3 to = flat(pts[size_t(std::clamp(currentWaypoint, 0, n - 1))] - pos);
        t.setRotation(Quat::lookRotation(to.length() > 0.1f ? to : flat(t.forward())));
        if (auto* world = engine().service<PhysicsWorld>())
            world->teleport(vc->gameObject(), pos + Vec3::up() * 1.5f);
        log::info("DrivingBot: righted the vehicle at waypoint " + std::to_string(currentWaypoint));
        return;
    }

    currentWaypoint = std::clamp(currentWaypoint, 0, n);
    while (currentWaypoint < n) {
        Vec3 target = pts[size_t(currentWaypoint)];
        float away = flat(target - pos).length();
        bool reached = away < arriveRadius;
        if (!reached && away < 3 * arriveRadius) {
            // Passed it: beyond the line through the waypoint across the way in.
            Vec3 from = currentWaypoint > 0 ? pts[size_t(currentWaypoint - 1)] : pos;
            Vec3 in = flat(target - from);
            reached = in.length() > 0.1f && dot(flat(pos - target), in.normalized()) > 0;
        }
        if (!reached)
            break;
        ++currentWaypoint;
    }
    if (currentWaypoint >= n) {
        finished = true;
        log::info("DrivingBot: reached the last waypoint");
        apply(*vc, false, vc->speed > 1.2f, 0);
        return;
    }

    Vec3 target = pts[size_t(currentWaypoint)];
    float avoidWanted = cruiseSpeed;
    if (!keepClear(*vc, target, avoidWanted)) {
        stuckFor_ = reverseFor_ = 0;
        apply(*vc, false, vc->speed > 0.3f, 0);
        return;
    }
    Vec3 local = t.inverseTransformDirection(target - pos);
    float angle = std::atan2(local.x, local.z) * Rad2Deg;
    float away = flat(target - pos).length();

    float wanted = cruiseSpeed;
    if (currentWaypoint + 1 < n) {
        Vec3 from = currentWaypoint > 0 ? pts[size_t(currentWaypoint - 1)] : pos;
        float sharp = std::clamp(
            turnBetween(target - from, pts[size_t(currentWaypoint + 1)] - target) / 90.f, 0.f, 1.f);
        float near = std::clamp(1.f - (away - arriveRadius) / BrakeApproach, 0.f, 1.f);
        wanted = lerpf(cruiseSpeed, cornerSpeed, sharp * near);
    } else {
        wanted = std::min(wanted, std::max(cornerSpeed, away * 0.6f));
    }
    if (std::fabs(angle) > 50)
        wanted = std::min(wanted, cornerSpeed * 0.8f);
    wanted = std::min(wanted, avoidWanted);

    float speed = vc->speed;
    float steer = std::clamp(angle / SteerFullAngle, -1.f, 1.f);
    if (reverseFor_ > 0) {
        reverseFor_ -= dt;
        apply(*vc, false, true, -steer);
        return;
    }
    bool gas = speed < wanted - 0.5f;
    bool brake = speed > wanted + 2.5f;
    stuckFor_ = gas && speed < 0.7f ? stuckFor_ + dt : 0;
    if (stuckFor_ > stuckTime) {
        stuckFor_ = 0;
        reverseFor_ = reverseTime;
        log::info("DrivingBot: stuck before waypoint " + std::to_string(currentWaypoint) +
                  ", backing up");
    }
    apply(*vc, gas, brake, steer);
}

bool DrivingBot::keepClear(VehicleController& vc, Vec3& target, float& wanted) {
    auto* world = engine().service<PhysicsWorld>();
    if (!world)
        return true;
    const Transform& t = vc.transform();
    BotLine line;
    line.from = t.position();
    line.heading = target - line.from;
    // Room to stop from this speed, and more.
    line.length = std::clamp(vc.speed * 2.f + 14.f, 16.f, 40.f);
    line.self = &vc.gameObject();
    line.keepSideOf = avoiding_;
    line.side = swerveSide_;
    const BotAvoidance a = avoidObstacles(*world, line, keepOut, scratch_);
    if (a.obstacle != avoiding_ && a.obstacle)
        log::info(
            "DrivingBot: " +
            std::string(a.kind == BotAvoidance::Kind::Wait ? "waiting for " : "steering round ") +
            a.obstacle->path());
    avoiding_ = a.obstacle;
    swerveSide_ = a.kind == BotAvoidance::Kind::SteerRound ? a.side : 0.f;
    switch (a.kind) {
        case BotAvoidance::Kind::Clear:
            return true;
        case BotAvoidance::Kind::SteerRound:
            target = a.aim;
            wanted = SwerveSpeed;
            return true;
        case BotAvoidance::Kind::Wait: {
            // Come no faster than it can stop a few metres short of it, then hold.
            const float room = a.distance - StopMargin;
            const float stoppable = room > 0 ? std::sqrt(2.f * WaitBraking * room) : 0.f;
            if (vc.speed > stoppable || room < 1.f)
                return false;
            wanted = std::min(cornerSpeed, stoppable);
            return true;
        }
    }
    return true;
}

void DrivingBot::visit(Visitor& v) {
    v.field("vehicle", vehicle);
    v.field("waypoints", waypoints);
    v.field("route", route);
    v.field("points", points);
    v.field("cruiseSpeed", cruiseSpeed);
    v.field("cornerSpeed", cornerSpeed);
    v.field("arriveRadius", arriveRadius);
    v.field("stuckTime", stuckTime);
    v.field("reverseTime", reverseTime);
    v.field("currentWaypoint", currentWaypoint);
    v.field("finished", finished);
    v.field("keepOut", keepOut);
    v.operation("restart", [this] { restart(); });
}

}  // namespace mudlark::platform
