// The physics world: a Bullet dynamics world stepped by the engine, and the event bookkeeping.
//
// One world step of exactly `dt` (0.02 s) per onFixedStep, never Bullet's own substepping clock,
// so a run is deterministic. Each step:
//   1. colliders and bodies enabled since the last step join the world;
//   2. bodies, static colliders and triggers are synced from their transforms and fields
//      (teleports, kinematic motion, velocity assignments, accumulated forces);
//   3. step callbacks run (the vehicle package's wheels);
//   4. the world steps; dynamic bodies' poses and velocities are written back;
//   5. trigger enter / stay / exit and collision begin events are sent to both objects of each
//      pair (an object deactivated by an earlier event of the same step gets no further ones).
// A collider leaving the world (disabled, its object deactivated or destroyed) forgets its pairs
// without exit events. Gravity is (0, -9.81, 0). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace mudlark::platform {

class Collider;
class Rigidbody;
class GameObject;

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the body the collider belongs to, null if static
};

// A collision object whose world bounds overlap a query box: a body (all its colliders), a static
// collider or a trigger volume.
struct OverlapHit {
    GameObject* object = nullptr;    // the body's object, or the collider's
    Collider* collider = nullptr;    // the first collider of a body; the collider otherwise
    Rigidbody* rigidbody = nullptr;  // null for static colliders and free triggers
    bool trigger = false;
    Vec3 min, max;  // world bounds, metres
};

class PhysicsWorld : public EngineService {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of an engine, or null (logged once) when none was added.
    static PhysicsWorld* of(Engine& engine);

    void onFixedStep(float dt) override;

    Engine& engine() const { return engine_; }
    Vec3 gravity() const;
    void setGravity(Vec3 gravity);

    // The nearest collider hit by a ray from `origin` along `direction` within `maxDistance`
    // metres; trigger colliders only when asked. False when nothing is hit.
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                 bool includeTriggers = false);

    // Every collision object whose world bounds overlap the box [min, max] (bounds, not shapes:
    // a quick and generous test), in no particular order, into `out` (cleared first). Triggers
    // attached to bodies are not listed apart from their body.
    void overlapBounds(Vec3 min, Vec3 max, std::vector<OverlapHit>& out);
    // Moves an object (and its body, if any) to a world position at once, keeping its rotation;
    // the body's velocities are zeroed unless asked not to. Contacts at the new place are found
    // in the next step.
    void teleport(GameObject& object, Vec3 position, bool zeroVelocity = true);
    // Queues a collision-begin event between two objects for the next step, as if their
    // colliders had touched. False (logged) when either has no collider.
    bool simulateCollisionBegin(GameObject& a, GameObject& b);
    // The world centre of the first active, enabled trigger collider (in scene order) whose
    // object has this tag and, when `name` is not empty, this name.
    std::optional<Vec3> triggerCentre(std::string_view tag, std::string_view name = {}) const;

    // How far the current frame has run past the last step, 0..1, in steps.
    float interpolationAlpha() const;
    // Steps run since the world was made.
    int64_t stepCount() const;

    // Runs `fn(dt)` every step after the bodies have been synced and before the world steps.
    int addStepCallback(std::function<void(float dt)> fn);
    void removeStepCallback(int id);

    // Brings newly enabled colliders and bodies into the world now (queries do this themselves).
    void flush();

    // Counts, for tests and benchmarks.
    int bodyCount() const;
    int colliderCount() const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    friend class Collider;
    friend class Rigidbody;

    void colliderEnabled(Collider& c);
    void colliderDisabled(Collider& c);
    void bodyEnabled(Rigidbody& rb);
    void bodyDisabled(Rigidbody& rb);

    Engine& engine_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace mudlark::platform
