#include "platform/vehicle/BotObstacles.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace mudlark::platform {

namespace {

// m/s across the ground: faster than this, a body is moving; one that only falls will lie
// where it lands, so it is steered round like one lying there.
constexpr float MovingSpeed = 0.8f;
constexpr float LookUp = 14.f;  // metres above the vehicle searched for falling bodies
constexpr float LookDown = 3.f;
constexpr float Biggest = 40.f;  // a static wider than this is ground, not a solid to avoid

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

bool isSelf(const GameObject* object, const GameObject* self) {
    for (const GameObject* o = object; o; o = o->parent())
        if (o == self)
            return true;
    return false;
}

// The footprint of a bounds box on the ground plane, as a circle.
struct Footprint {
    Vec3 centre;
    float radius = 0;
};

Footprint footprint(const OverlapHit& hit) {
    const Vec3 c = (hit.min + hit.max) * 0.5f;
    const float rx = (hit.max.x - hit.min.x) * 0.5f, rz = (hit.max.z - hit.min.z) * 0.5f;
    return {flat(c), std::sqrt(rx * rx + rz * rz)};
}

// Whether a vehicle of `halfWidth` standing at `point` would touch a keep-out volume, a static
// solid or a body other than `ignore` and the vehicle itself.
bool pointBlocked(PhysicsWorld& world, const BotLine& line, Vec3 point,
                  const std::vector<std::string>& keepOut, const GameObject* ignore,
                  std::vector<OverlapHit>& scratch) {
    const float r = line.halfWidth;
    const Vec3 lo{point.x - r, line.from.y - LookDown, point.z - r};
    const Vec3 hi{point.x + r, line.from.y + line.roof, point.z + r};
    world.overlapBounds(lo, hi, scratch);
    for (const OverlapHit& hit : scratch) {
        if (!hit.object || isSelf(hit.object, line.self) || hit.object == ignore)
            continue;
        if (hit.trigger) {
            for (const std::string& tag : keepOut)
                if (hit.object->compareTag(tag))
                    return true;
            continue;
        }
        if (!hit.rigidbody) {
            const bool ground =
                (hit.collider && hit.collider->shape() == Collider::Shape::Terrain) ||
                hit.max.x - hit.min.x > Biggest || hit.max.z - hit.min.z > Biggest;
            if (ground || hit.max.y < line.from.y - 0.3f)
                continue;
        }
        return true;
    }
    return false;
}

}  // namespace

BotAvoidance avoidObstacles(PhysicsWorld& world, const BotLine& line,
                            const std::vector<std::string>& keepOut,
                            std::vector<OverlapHit>& scratch) {
    BotAvoidance result;
    Vec3 ahead = flat(line.heading);
    if (ahead.length() < 0.01f || line.length <= 0)
        return result;
    ahead = ahead.normalized();
    const Vec3 side{ahead.z, 0, -ahead.x};  // to the right of the heading
    const Vec3 start = flat(line.from), end = start + ahead * line.length;
    const float w = line.halfWidth;
    const Vec3 lo{std::min(start.x, end.x) - w, line.from.y - LookDown,
                  std::min(start.z, end.z) - w};
    const Vec3 hi{std::max(start.x, end.x) + w, line.from.y + LookUp, std::max(start.z, end.z) + w};
    world.overlapBounds(lo, hi, scratch);

    // The nearest body whose footprint reaches into the corridor.
    const OverlapHit* nearest = nullptr;
    Footprint nearestPrint;
    float nearestEdge = 0, nearestAcross = 0;
    for (const OverlapHit& hit : scratch) {
        if (!hit.rigidbody || hit.trigger || !hit.object || isSelf(hit.object, line.self))
            continue;
        if (hit.rigidbody->isKinematic && hit.min.y > line.from.y + line.roof)
            continue;  // passes over the roof: a gate swung up
        const Footprint print = footprint(hit);
        const Vec3 to = print.centre - start;
        const float along = dot(to, ahead), across = dot(to, side);
        if (along + print.radius < 0 || along - print.radius > line.length)
            continue;
        if (std::fabs(across) > w + print.radius)
            continue;
        const float edge = std::max(0.f, along - print.radius);
        if (!nearest || edge < nearestEdge) {
            nearest = &hit;
            nearestPrint = print;
            nearestEdge = edge;
            nearestAcross = across;
        }
    }
    if (!nearest)
        return result;

    result.obstacle = nearest->object;
    result.distance = nearestEdge;
    const Rigidbody& body = *nearest->rigidbody;
    const bool moving = body.isKinematic || flat(body.velocity).length() > MovingSpeed;
    // Copy what is needed before the scratch list is reused by the detour checks.
    const GameObject* obstacle = nearest->object;
    if (moving) {
        result.kind = BotAvoidance::Kind::Wait;
        return result;
    }
    // Swerve to the side the obstacle leaves more room on, then try the other.
    const float clear = nearestPrint.radius + w;
    float first = nearestAcross > 0 ? -1.f : 1.f;
    if (obstacle == line.keepSideOf && line.side != 0)
        first = line.side;
    for (float sign : {first, -first}) {
        const Vec3 aim = nearestPrint.centre + side * (sign * clear);
        Vec3 point{aim.x, line.from.y, aim.z};
        if (!pointBlocked(world, line, point, keepOut, obstacle, scratch)) {
            result.kind = BotAvoidance::Kind::SteerRound;
            result.aim = point;
            result.side = sign;
            return result;
        }
    }
    result.kind = BotAvoidance::Kind::Wait;
    return result;
}

}  // namespace mudlark::platform
