// What the driving bot does about the things on its line ahead: a body lying or moving in the
// way (a boulder, a heap of stones, a crate, an animal, a swinging gate).
//
// The bot looks along a corridor from the vehicle towards where it is heading, as wide as the
// vehicle plus a margin and a little longer than it needs to stop. Of the bodies whose footprint
// reaches into the corridor, the nearest one decides:
//   - one at rest or falling straight down (it lands where it is): steer round it on the side that
//   needs the smaller
//     swerve, through a point beside it that keeps the margin; when neither side is free (a
//     keep-out volume, a static solid, another body) wait in front of it;
//   - one that moves across the ground (rolling, walking) or is moved by its transform (kinematic:
//   a
//     gate, an animal): wait until it has left the corridor or risen above the vehicle's roof.
// Statics and triggers never block the line (the route is laid out between them); trigger
// volumes with a keep-out tag, and static solids, forbid a detour point.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace mudlark::platform {

class GameObject;
class PhysicsWorld;
struct OverlapHit;

struct BotLine {
    Vec3 from;               // the vehicle's position
    Vec3 heading;            // where it is heading on the ground plane (need not be unit)
    float length = 25;       // metres of corridor ahead
    float halfWidth = 2.2f;  // half the vehicle's width plus the margin to keep
    float roof = 1.3f;       // a kinematic body whose bottom is this far above `from` passes over
    const GameObject* self = nullptr;  // the vehicle: its own body is not an obstacle
    // The side to steer round `keepSideOf` on when it is still in the way (+1 right of the
    // heading, -1 left), so that a swerve once begun is not undone by a small drift.
    const GameObject* keepSideOf = nullptr;
    float side = 0;
};

struct BotAvoidance {
    enum class Kind { Clear, SteerRound, Wait };
    Kind kind = Kind::Clear;
    Vec3 aim;            // SteerRound: the point beside the obstacle to drive through
    float distance = 0;  // how far ahead the obstacle's near edge is, metres
    float side = 0;      // SteerRound: +1 passing it on the right of the heading, -1 on the left
    const GameObject* obstacle = nullptr;
};

// `keepOut`: tags of trigger volumes a detour must not enter. `scratch` is reused between calls.
BotAvoidance avoidObstacles(PhysicsWorld& world, const BotLine& line,
                            const std::vector<std::string>& keepOut,
                            std::vector<OverlapHit>& scratch);

}  // namespace mudlark::platform
