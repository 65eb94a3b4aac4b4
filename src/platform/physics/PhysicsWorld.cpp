/*
 * Keeps a Bullet dynamics world in step with the engine's colliders and rigidbodies. Enabled
 * components wait in dirty lists until flush() turns them into records: a static object, a body
 * with a compound shape, or a trigger that follows a body. Disabling unhooks a component from its
 * record at once. onFixedStep() flushes, copies changes into Bullet, runs the callbacks, steps,
 * copies results back and then dispatches events. Records remember the values last seen or
 * applied, which is how a script's write is told apart from the simulation's own output.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsInternal.h"

namespace mudlark::platform {

namespace {

// Bodies slower than this for Bullet's deactivation time (2 s) fall asleep.
constexpr float SleepLinear = 0.12f;   // m/s
constexpr float SleepAngular = 0.12f;  // rad/s
// A kinematic body moved further than this in one step has jumped: it gets no velocity from it.
constexpr float KinematicJump = 4.f;  // m

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
Vec3 mul(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

btTransform transformOf(Vec3 p, Quat q) {
    return btTransform(toBt(q), toBt(p));
}

// The Bullet frame of a body: at its centre of mass, with the object's rotation.
btTransform bodyFrame(const Pose& p, Vec3 centerOfMass) {
    return transformOf(p.position + p.rotation * centerOfMass, p.rotation);
}

// A frame of `child` (a descendant of `ancestor`, or the same object) in `ancestor`'s frame,
// the ancestor's own scale included, its rotation and position not.
btTransform relativeFrame(const GameObject& child, const GameObject& ancestor) {
    // Climbs from the child, applying scale, rotation and translation at each level. Scale has to
    // be folded into the position here, since the resulting frame holds only rotation and
    // translation.
    Vec3 p;
    Quat q;
    for (const GameObject* o = &child; o && o != &ancestor; o = o->parent()) {
        const Transform& t = o->transform();
        p = t.localRotation() * mul(p, t.localScale()) + t.localPosition();
        q = t.localRotation() * q;
    }
    // A child at local (1, 0, 0) under an ancestor of scale (2, 2, 2) ends up at (2, 0, 0).
    p = mul(p, ancestor.transform().localScale());
    return transformOf(p, q);
}

// Bullet's damping d scales velocity by (1 - d)^dt; we want v *= 1 - drag * dt per 0.02 s step.
float bulletDamping(float drag) {
    // Also true for NaN, which then means no damping.
    if (!(drag > 0))
        return 0;
    // For drag 5 the speed kept per step is 1 - 5 * 0.02 = 0.9. Over one second that is 0.9^50,
    // about 0.005, so Bullet gets a damping of about 0.995. From drag 50 upwards nothing is kept
    // and the damping is 1.
    float perStep = 1.f - drag * float(Time::FixedStep);
    if (perStep <= 0)
        return 1;
    return std::clamp(1.f - std::pow(perStep, 1.f / float(Time::FixedStep)), 0.f, 1.f);
}

Vec3 linearFactor(RigidbodyConstraints c) {
    return {hasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0.f : 1.f,
            hasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0.f : 1.f,
            hasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0.f : 1.f};
}

Vec3 angularFactor(RigidbodyConstraints c) {
    return {hasFlag(c, RigidbodyConstraints::FreezeRotationX) ? 0.f : 1.f,
            hasFlag(c, RigidbodyConstraints::FreezeRotationY) ? 0.f : 1.f,
            hasFlag(c, RigidbodyConstraints::FreezeRotationZ) ? 0.f : 1.f};
}

std::string pathOf(const GameObject* o) {
    return o ? o->path() : std::string("?");
}

// The nearest active, enabled Rigidbody on the object or its parents.
Rigidbody* ownerBody(const GameObject& start) {
    for (const GameObject* o = &start; o; o = o->parent())
        for (auto& c : o->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->isActiveAndEnabled())
                return rb;
    return nullptr;
}

bool hasActiveBody(const GameObject& o) {
    for (auto& c : o.components())
        if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->isActiveAndEnabled())
            return true;
    return false;
}

// The colliders of a body: on its object and on descendants that have no body of their own.
void gatherColliders(const GameObject& o, bool isRoot, std::vector<Collider*>& out) {
    if (!o.activeInHierarchy())
        return;
    // An active body further down claims its own subtree. A disabled one does not, so its
    // colliders fall to the body above.
    if (!isRoot && hasActiveBody(o))
        return;
    for (auto& c : o.components())
        if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->isActiveAndEnabled())
            out.push_back(col);
    for (auto& ch : o.children())
        gatherColliders(*ch, false, out);
}

// Bullet's island bookkeeping over the bodies alone. Bullet numbers the non-static objects in the
// order of the world's object array and points each union-find element back at its array index;
// walking the bodies in that same order gives the same islands, the same solver order and so the
// same simulation, without a visit to every static collider each step. Static objects keep the
// island tag -1 they are made with.
class BodyIslands : public btSimulationIslandManager {
public:
    explicit BodyIslands(const btAlignedObjectArray<btRigidBody*>& bodies) : bodies_(bodies) {}

    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override {
        order_.clear();
        for (int i = 0; i < bodies_.size(); ++i)
            order_.push_back(bodies_[i]);
        // The body array need not be in the order of the world's object array, and the order
        // decides the numbering below.
        std::sort(order_.begin(), order_.end(), [](btCollisionObject* a, btCollisionObject* b) {
            return a->getWorldArrayIndex() < b->getWorldArrayIndex();
        });
        int index = 0;
        for (btCollisionObject* o : order_) {
            // Kinematic bodies take no number, so they do not join islands together. The count
            // must match the elements made by initUnionFind(), which has to run before
            // findUnions() uses the tags.
            if (!o->isStaticOrKinematicObject())
                o->setIslandTag(index++);
            o->setCompanionId(-1);
            o->setHitFraction(1);
        }
        initUnionFind(index);
        findUnions(dispatcher, world);
    }

    void storeIslandActivationState(btCollisionWorld*) override {
        int index = 0;
        for (btCollisionObject* o : order_) {
            if (!o->isStaticOrKinematicObject()) {
                // The counter repeats the numbering of updateActivationState(), so it must walk
                // the same order_ and skip the same bodies. A slip here would give bodies the
                // island of another.
                o->setIslandTag(getUnionFind().find(index));
                getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
                o->setCompanionId(-1);
                ++index;
            } else {
                o->setIslandTag(-1);
                o->setCompanionId(-2);
            }
        }
    }

private:
    const btAlignedObjectArray<btRigidBody*>& bodies_;
    std::vector<btCollisionObject*> order_;  // the bodies by world array index, this step
};

}  // namespace

EngineDynamicsWorld::EngineDynamicsWorld(btDispatcher* dispatcher,
                                         btBroadphaseInterface* broadphase,
                                         btConstraintSolver* solver,
                                         btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
    // Bullet's constructor has already made a manager by placement new in aligned memory, so it is
    // taken down by hand in the same two steps.
    if (m_ownsIslandManager) {
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
    }
    // Freed by Bullet's destructor as its own manager would be (destructor, then btAlignedFree).
    void* memory = btAlignedAlloc(sizeof(BodyIslands), 16);
    // The manager keeps a reference to this world's own array, so it follows bodies as they are
    // added and removed.
    m_islandManager = new (memory) BodyIslands(m_nonStaticRigidBodies);
    m_ownsIslandManager = true;
}

Pose worldPose(const GameObject& object) {
    const Transform& t = object.transform();
    return {t.position(), t.rotation(), t.lossyScale()};
}

// ---------------------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(Engine& e) : engine(e) {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Static objects get their bounds refreshed only when they move (updateSingleAabb).
    world.setForceUpdateAllAabbs(false);
    // Origin for interpolationAlpha(), which compares the time since then with the steps taken.
    timeOrigin = engine.time().time();
}

std::vector<PhysicsRecord*>& PhysicsWorld::Impl::listOf(PhysicsRecord::Kind kind) {
    switch (kind) {
        case PhysicsRecord::Kind::Body:
            return bodies;
        case PhysicsRecord::Kind::Static:
            return statics;
        case PhysicsRecord::Kind::AttachedTrigger:
            break;
    }
    return attached;
}

PhysicsWorld::Impl::~Impl() {
    for (PhysicsRecord* r : statics)
        r->gameObject->transform().unwatch();
    for (auto& r : records) {
        // Objects leave the Bullet world while their memory still exists. For a rigid body,
        // Bullet's dynamics world passes this call on to its own body removal.
        if (r->inWorld)
            world.removeCollisionObject(r->object.get());
        r->inWorld = false;
    }
}

// The world's operations on records; a friend of the components it reaches into.
struct PhysicsWorldInternals {
    PhysicsWorld::Impl& w;

    // The record stores its index in both lists so that destroyRecord() can remove it without a
    // search. Its address stays fixed as the lists grow, because `records` holds pointers;
    // colliders, bodies and Bullet user pointers rely on that.
    PhysicsRecord* newRecord(PhysicsRecord::Kind kind) {
        auto r = std::make_unique<PhysicsRecord>();
        r->kind = kind;
        r->slot = w.records.size();
        std::vector<PhysicsRecord*>& list = w.listOf(kind);
        r->kindSlot = list.size();
        list.push_back(r.get());
        w.records.push_back(std::move(r));
        return w.records.back().get();
    }

    void removeFromWorld(PhysicsRecord& r) {
        if (!r.inWorld)
            return;
        if (r.kind == PhysicsRecord::Kind::Body)
            w.world.removeRigidBody(r.rigidBody());
        else
            w.world.removeCollisionObject(r.object.get());
        // Tells NearbyRays that its cached pointers are out of date.
        if (r.kind == PhysicsRecord::Kind::Static)
            ++w.staticsVersion;
        r.inWorld = false;
    }

    // Frees the record. Callers must first clear the pointers that components hold to it, and for
    // an attached trigger its entry in the owner's list.
    void destroyRecord(PhysicsRecord* r) {
        removeFromWorld(*r);
        if (r->kind == PhysicsRecord::Kind::Static) {
            r->gameObject->transform().unwatch();
            // The list holds raw pointers and is walked again at the next step.
            std::erase(w.movedStatics, r);
        }
        std::vector<PhysicsRecord*>& list = w.listOf(r->kind);
        // The last entry fills the gap and learns its new index: removing index 1 of 4 moves the
        // entry from 3 to 1. Cost does not grow with the number of records, but list order is not
        // kept.
        if (r->kindSlot + 1 != list.size()) {
            list[r->kindSlot] = list.back();
            list[r->kindSlot]->kindSlot = r->kindSlot;
        }
        list.pop_back();
        // Copied first, because the swap and pop below end the life of r.
        size_t slot = r->slot;
        if (slot + 1 != w.records.size()) {
            std::swap(w.records[slot], w.records.back());
            w.records[slot]->slot = slot;
        }
        w.records.pop_back();
    }

    void purgePairs(const Collider* c) {
        auto touches = [c](const ContactPair& p) { return p.ca == c || p.cb == c; };
        std::erase_if(w.triggerPairs, touches);
        std::erase_if(w.contactPairs, touches);
    }

    // ---- static colliders and triggers ----

    void createStatic(Collider& c, PhysicsWorld* owner) {
        GameObject& obj = c.gameObject();
        Pose pose = worldPose(obj);
        ShapeStore store;
        btTransform local;
        btCollisionShape* shape = buildShape(c, pose.scale, false, store, local);
        // Without a shape no record is made, and the collider's record_ stays null.
        if (!shape)
            return;
        PhysicsRecord* r = newRecord(PhysicsRecord::Kind::Static);
        r->store = std::move(store);
        r->trigger = c.isTrigger;
        r->gameObject = &obj;
        // Makes writes to this transform chain count in Transform::watchedChangeCount(), which
        // onFixedStep() checks before it looks at statics. Each watch is paired with an unwatch in
        // destroyRecord() or ~Impl().
        obj.transform().watch();
        r->lastVersion = obj.transform().chainVersion();
        r->colliders = {&c};
        // The shape's own placement relative to the object, kept so that syncStaticIn() can
        // rebuild the world transform from a new pose.
        r->offset = local;
        r->lastSeen = pose;
        auto co = std::make_unique<btCollisionObject>();
        co->setCollisionShape(shape);
        co->setWorldTransform(transformOf(pose.position, pose.rotation) * local);
        co->setFriction(c.friction);
        co->setRestitution(c.bounciness);
        co->setUserPointer(r);
        if (r->trigger)
            co->setCollisionFlags(co->getCollisionFlags() |
                                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Asleep, so that pairs with sleeping bodies are not tested every step.
        co->setActivationState(ISLAND_SLEEPING);
        r->group = r->trigger ? group::Trigger : group::Static;
        r->mask = r->trigger ? group::TriggerMask : group::StaticMask;
        r->object = std::move(co);
        w.world.addCollisionObject(r->object.get(), r->group, r->mask);
        r->inWorld = true;
        ++w.staticsVersion;
        attach(c, r, owner);
    }

    void attach(Collider& c, PhysicsRecord* r, PhysicsWorld* owner) {
        c.record_ = r;
        c.world_ = owner;
        // Given once and kept through later rebuilds; 0 means that none has been given yet.
        if (!c.id_)
            c.id_ = w.nextColliderId++;
    }

    // A trigger below a body becomes an object of its own, placed relative to the body, instead of
    // a child of the compound, where it would collide like the solid shapes.
    void createAttachedTrigger(PhysicsRecord& body, Collider& c, PhysicsWorld* owner) {
        GameObject& obj = c.gameObject();
        Pose pose = worldPose(obj);
        ShapeStore store;
        btTransform local;
        btCollisionShape* shape = buildShape(c, pose.scale, true, store, local);
        if (!shape)
            return;
        PhysicsRecord* r = newRecord(PhysicsRecord::Kind::AttachedTrigger);
        r->store = std::move(store);
        r->trigger = true;
        r->gameObject = &obj;
        r->colliders = {&c};
        r->owner = &body;
        btTransform com(btQuaternion::getIdentity(), toBt(body.body->centerOfMass));
        // Relative to the centre of mass, since that is where the Bullet frame sits. With
        // centerOfMass (0, 1, 0), a trigger object at (0, 3, 0) under an unscaled body and no
        // offset of its own gives (0, 2, 0).
        r->offset = com.inverse() * relativeFrame(obj, *body.gameObject) * local;
        auto co = std::make_unique<btCollisionObject>();
        co->setCollisionShape(shape);
        co->setWorldTransform(body.rigidBody()->getWorldTransform() * r->offset);
        co->setCollisionFlags(co->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        co->setUserPointer(r);
        // Keeps the trigger from pairing with the body that carries it.
        co->setIgnoreCollisionCheck(body.object.get(), true);
        co->setActivationState(ISLAND_SLEEPING);
        r->group = group::Trigger;
        r->mask = group::TriggerMask;
        r->object = std::move(co);
        w.world.addCollisionObject(r->object.get(), r->group, r->mask);
        r->inWorld = true;
        body.attachedTriggers.push_back(r);
        attach(c, r, owner);
    }

    // Takes a collider out of whatever record holds it, for a body that claims it.
    void release(Collider& c, PhysicsRecord* claimant, std::vector<Rigidbody*>& rebuild) {
        PhysicsRecord* r = c.record_;
        if (!r || r == claimant)
            return;
        purgePairs(&c);
        // Cleared before the record may be freed below.
        c.record_ = nullptr;
        switch (r->kind) {
            case PhysicsRecord::Kind::Static:
                destroyRecord(r);
                break;
            case PhysicsRecord::Kind::AttachedTrigger:
                std::erase(r->owner->attachedTriggers, r);
                destroyRecord(r);
                break;
            case PhysicsRecord::Kind::Body:
                // The slot is emptied and not erased: a collider's index equals its child index in
                // the compound, and erasing would shift the ones after it.
                std::replace(r->colliders.begin(), r->colliders.end(), &c,
                             static_cast<Collider*>(nullptr));
                // The body that lost the collider still has its shape in the compound, so it joins
                // the list of bodies to build, once.
                if (r->body && std::find(rebuild.begin(), rebuild.end(), r->body) == rebuild.end())
                    rebuild.push_back(r->body);
                break;
        }
    }

    // ---- bodies ----

    btVector3 inertiaOf(PhysicsRecord& r, float mass) {
        btVector3 inertia(0, 0, 0);
        if (r.compound && r.compound->getNumChildShapes() > 0)
            r.compound->calculateLocalInertia(mass, inertia);
        else
            inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a 0.5 m sphere
        return inertia;
    }

    void applyMassState(PhysicsRecord& r, Rigidbody& rb) {
        btRigidBody* b = r.rigidBody();
        int flags = b->getCollisionFlags();
        if (rb.isKinematic) {
            // A mass of 0 makes Bullet mark the body static. The flags written afterwards drop
            // that mark and set the kinematic one.
            b->setMassProps(0, btVector3(0, 0, 0));
            flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) |
                    btCollisionObject::CF_KINEMATIC_OBJECT;
            b->setCollisionFlags(flags);
            b->setLinearVelocity(btVector3(0, 0, 0));
            b->setAngularVelocity(btVector3(0, 0, 0));
            b->forceActivationState(DISABLE_DEACTIVATION);
            // Group and mask take effect when the body is added to the world, so a switch between
            // kinematic and dynamic needs a removal before and an addition after this call.
            r.group = group::Kinematic;
            r.mask = group::KinematicMask;
        } else {
            float mass = rb.mass > 0 && std::isfinite(rb.mass) ? rb.mass : 1.f;
            if (!(rb.mass > 0))
                log::warning("physics: [" + pathOf(r.gameObject) + "] Rigidbody mass " +
                             std::to_string(rb.mass) + " is not positive; using 1 kg");
            b->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            b->setMassProps(mass, inertiaOf(r, mass));
            // Forced because the plain setter does not leave DISABLE_DEACTIVATION, the state a
            // kinematic body was in.
            b->forceActivationState(ACTIVE_TAG);
            b->activate(true);
            r.group = group::Dynamic;
            r.mask = group::DynamicMask;
        }
        b->updateInertiaTensor();
        r.appliedKinematic = rb.isKinematic;
        // Stores the field as written, not the mass used in its place, so a mass of 0 is not
        // applied and warned about again at each step.
        r.appliedMass = rb.mass;
    }

    void applyGravity(PhysicsRecord& r, Rigidbody& rb) {
        btRigidBody* b = r.rigidBody();
        if (rb.useGravity) {
            // The flag decides whether Bullet gives the body the world's gravity when it is added.
            // Bullet keeps gravity as a force, so the mass must be set before this call.
            b->setFlags(b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            b->setGravity(w.world.getGravity());
        } else {
            b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            b->setGravity(btVector3(0, 0, 0));
        }
        r.appliedGravity = rb.useGravity;
    }

    void applyConstraints(PhysicsRecord& r, Rigidbody& rb) {
        btRigidBody* b = r.rigidBody();
        Vec3 lf = linearFactor(rb.constraints), af = angularFactor(rb.constraints);
        b->setLinearFactor(toBt(lf));
        b->setAngularFactor(toBt(af));
        // The factors restrain later impulses but leave present speed alone, so motion along a
        // newly frozen axis is removed here.
        b->setLinearVelocity(b->getLinearVelocity() * toBt(lf));
        b->setAngularVelocity(b->getAngularVelocity() * toBt(af));
        // The fields keep any write made since the last step; it is applied, frozen, below.
        rb.velocity = mul(rb.velocity, lf);
        rb.angularVelocity = mul(rb.angularVelocity, af);
        r.appliedConstraints = rb.constraints;
    }

    void applyDrag(PhysicsRecord& r, Rigidbody& rb) {
        r.rigidBody()->setDamping(bulletDamping(rb.drag), bulletDamping(rb.angularDrag));
        r.appliedDrag = rb.drag;
        r.appliedAngularDrag = rb.angularDrag;
    }

    // Makes or remakes a body from the current hierarchy. An existing record is kept and emptied,
    // so pointers to it stay good. Colliders are then gathered again, taken from other records
    // where needed, and sorted into solid children and triggers.
    void buildBody(Rigidbody& rb, std::vector<Rigidbody*>& rebuild, PhysicsWorld* owner) {
        GameObject& obj = rb.gameObject();
        Pose pose = worldPose(obj);
        PhysicsRecord* r = rb.record_;
        if (!r) {
            r = newRecord(PhysicsRecord::Kind::Body);
            r->body = &rb;
            r->gameObject = &obj;
            // The mass of 1 and the missing shape are provisional; both are replaced before the
            // body enters the world.
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, nullptr);
            info.m_linearSleepingThreshold = SleepLinear;
            info.m_angularSleepingThreshold = SleepAngular;
            auto body = std::make_unique<btRigidBody>(info);
            body->setUserPointer(r);
            r->object = std::move(body);
            rb.record_ = r;
            rb.world_ = owner;
        } else {
            // Taken out before its shape changes, so that Bullet drops the pairs and contacts made
            // with the old one.
            removeFromWorld(*r);
            for (PhysicsRecord* t : r->attachedTriggers) {
                Collider* c = t->colliders[0];
                c->record_ = nullptr;
                destroyRecord(t);
            }
            r->attachedTriggers.clear();
            // Colliders that no longer belong to the body are left without a record. Those still
            // below it are attached again further down.
            for (Collider* c : r->colliders)
                if (c)
                    c->record_ = nullptr;
        }
        btRigidBody* b = r->rigidBody();

        std::vector<Collider*> found;
        gatherColliders(obj, true, found);
        ShapeStore store;
        auto compound = std::make_unique<btCompoundShape>(false, int(found.size()));
        // Child shapes are shifted the opposite way, since the compound's origin lies at the
        // centre of mass.
        btTransform comInverse(btQuaternion::getIdentity(), toBt(-rb.centerOfMass));
        std::vector<Collider*> children, triggers;
        for (Collider* c : found) {
            release(*c, r, rebuild);
            if (c->isTrigger) {
                triggers.push_back(c);
                continue;
            }
            btTransform local;
            btCollisionShape* shape =
                buildShape(*c, worldPose(c->gameObject()).scale, true, store, local);
            if (!shape)
                continue;
            compound->addChildShape(comInverse * relativeFrame(c->gameObject(), obj) * local,
                                    shape);
            // Grows together with the compound, so that index i names the same collider in both. A
            // collider without a shape is left out of both.
            children.push_back(c);
        }
        // The body gets the new compound before the assignments below let go of the old one.
        b->setCollisionShape(compound.get());
        r->compound = std::move(compound);
        r->store = std::move(store);
        r->colliders = children;
        for (Collider* c : children)
            attach(*c, r, owner);
        // A body has one friction and one bounciness for its whole compound: those of the first
        // solid collider found.
        if (!children.empty()) {
            b->setFriction(children[0]->friction);
            b->setRestitution(children[0]->bounciness);
        }

        // The order matters: inertia is computed from the compound set above, and gravity depends
        // on the mass.
        applyMassState(*r, rb);
        applyGravity(*r, rb);
        applyConstraints(*r, rb);
        applyDrag(*r, rb);
        r->appliedCenterOfMass = rb.centerOfMass;

        btTransform frame = bodyFrame(pose, rb.centerOfMass);
        b->setWorldTransform(frame);
        b->setInterpolationWorldTransform(frame);
        if (rb.isKinematic) {
            rb.velocity = rb.angularVelocity = Vec3::zero();
        } else {
            if (!finite(rb.velocity))
                rb.velocity = Vec3::zero();
            if (!finite(rb.angularVelocity))
                rb.angularVelocity = Vec3::zero();
            // applyConstraints() has already cleared the frozen axes in these fields, so writing
            // them back sets nothing moving there.
            b->setLinearVelocity(toBt(rb.velocity));
            b->setAngularVelocity(toBt(rb.angularVelocity));
        }
        b->setInterpolationLinearVelocity(b->getLinearVelocity());
        b->setInterpolationAngularVelocity(b->getAngularVelocity());
        // Equal to the fields, so the next syncBodyIn() sees no script write.
        r->lastVelocity = rb.velocity;
        r->lastAngularVelocity = rb.angularVelocity;
        r->lastSeen = pose;
        r->prevPosition = r->currPosition = pose.position;
        r->prevRotation = r->currRotation = pose.rotation;
        w.world.addRigidBody(b, r->group, r->mask);
        // addRigidBody may reset the activation state of what it takes for static.
        if (rb.isKinematic)
            b->forceActivationState(DISABLE_DEACTIVATION);
        r->inWorld = true;
        r->needsRebuild = false;
        r->generation = w.nextGeneration++;
        // Left to the end because each trigger is placed from the body's world transform.
        for (Collider* c : triggers)
            createAttachedTrigger(*r, *c, owner);
    }

    // Frees the record and queues its colliders again: the next flush() gives them to a body
    // further up or makes them static.
    void destroyBody(Rigidbody& rb) {
        PhysicsRecord* r = rb.record_;
        if (!r)
            return;
        for (PhysicsRecord* t : r->attachedTriggers) {
            Collider* c = t->colliders[0];
            purgePairs(c);
            c->record_ = nullptr;
            w.dirtyColliders.emplace_back(c);
            destroyRecord(t);
        }
        for (Collider* c : r->colliders) {
            if (!c)
                continue;
            purgePairs(c);
            c->record_ = nullptr;
            w.dirtyColliders.emplace_back(c);
        }
        destroyRecord(r);
        rb.record_ = nullptr;
    }

    // ---- per step ----

    void syncBodyIn(PhysicsRecord& r, float dt) {
        Rigidbody& rb = *r.body;
        btRigidBody* b = r.rigidBody();
        // Removed and added again, as the new group and mask are read only on addition.
        if (rb.isKinematic != r.appliedKinematic) {
            w.world.removeRigidBody(b);
            if (rb.isKinematic) {
                rb.velocity = rb.angularVelocity = Vec3::zero();
            } else {
                // Velocities written while the body was kinematic become its starting motion,
                // unless they are not finite.
                b->setLinearVelocity(toBt(finite(rb.velocity) ? rb.velocity : Vec3::zero()));
                b->setAngularVelocity(
                    toBt(finite(rb.angularVelocity) ? rb.angularVelocity : Vec3::zero()));
            }
            applyMassState(r, rb);
            // A kinematic body has no mass for Bullet to turn gravity into a force, so gravity is
            // applied once there is one.
            if (!rb.isKinematic)
                applyGravity(r, rb);
            w.world.addRigidBody(b, r.group, r.mask);
            if (rb.isKinematic)
                b->forceActivationState(DISABLE_DEACTIVATION);
            r.lastVelocity = rb.velocity;
            r.lastAngularVelocity = rb.angularVelocity;
        }
        // A change made while kinematic waits; applyMassState() reads the field when the body
        // turns dynamic.
        if (rb.mass != r.appliedMass && !rb.isKinematic)
            applyMassState(r, rb);
        if (rb.useGravity != r.appliedGravity)
            applyGravity(r, rb);
        if (rb.constraints != r.appliedConstraints)
            applyConstraints(r, rb);
        if (rb.drag != r.appliedDrag || rb.angularDrag != r.appliedAngularDrag)
            applyDrag(r, rb);

        // Only a write to the transform chain since the last look can have moved the object.
        const uint64_t version = r.gameObject->transform().chainVersion();
        Pose pose;
        if (version != r.lastVersion)
            pose = worldPose(*r.gameObject);
        if (version != r.lastVersion && !samePlace(pose, r.lastSeen)) {
            btTransform frame = bodyFrame(pose, rb.centerOfMass);
            if (rb.isKinematic) {
                // Up to KinematicJump, the interpolation transform stays at the old place and
                // Bullet derives a velocity from the gap: 0.1 m in a 0.02 s step is 5 m/s. A move
                // of 5 m sets both transforms and gives no velocity.
                float moved = (frame.getOrigin() - b->getWorldTransform().getOrigin()).length();
                b->setWorldTransform(frame);
                if (moved > KinematicJump)
                    b->setInterpolationWorldTransform(frame);
            } else {
                // A dynamic body moved by a script is put there directly and keeps its velocity.
                // Its previous pose is overwritten too, so nothing is interpolated over the move.
                b->setWorldTransform(frame);
                b->setInterpolationWorldTransform(frame);
                b->activate(true);
                r.prevPosition = r.currPosition = pose.position;
                r.prevRotation = r.currRotation = pose.rotation;
            }
            w.world.updateSingleAabb(b);
            r.lastSeen = pose;
        }
        r.lastVersion = version;

        if (!rb.isKinematic) {
            // A difference from lastVelocity means that something other than the simulation wrote
            // the field. Multiplying by the factor keeps frozen axes still.
            if (rb.velocity != r.lastVelocity) {
                if (finite(rb.velocity)) {
                    b->setLinearVelocity(toBt(rb.velocity) * b->getLinearFactor());
                    b->activate(true);
                } else {
                    log::warning("physics: [" + pathOf(r.gameObject) +
                                 "] ignored a non-finite velocity");
                }
            }
            if (rb.angularVelocity != r.lastAngularVelocity) {
                if (finite(rb.angularVelocity)) {
                    b->setAngularVelocity(toBt(rb.angularVelocity) * b->getAngularFactor());
                    b->activate(true);
                } else {
                    log::warning("physics: [" + pathOf(r.gameObject) +
                                 "] ignored a non-finite angular velocity");
                }
            }
            if (rb.hasForces_) {
                float mass = b->getInvMass() > 0 ? 1.f / b->getInvMass() : 0.f;
                // Accelerations and velocity changes do not depend on mass, so they are multiplied
                // by it to fit Bullet's force and impulse calls: 3 m/s² on 2 kg is a force of 6.
                b->applyCentralForce(toBt(rb.force_ + rb.acceleration_ * mass));
                b->applyTorque(toBt(rb.torque_));
                b->applyCentralImpulse(toBt(rb.impulse_ + rb.velocityChange_ * mass));
                b->applyTorqueImpulse(toBt(rb.angularImpulse_));
                // Angular ones skip the inertia and go straight into the velocity: 10 rad/s² over
                // 0.02 s adds 0.2 rad/s. The factor has to be applied by hand on this path.
                Vec3 dw = rb.angularAcceleration_ * dt + rb.angularVelocityChange_;
                b->setAngularVelocity(b->getAngularVelocity() + toBt(dw) * b->getAngularFactor());
                b->activate(true);
            }
            if (rb.wakeRequested_)
                b->activate(true);
        }
        // Also done for kinematic bodies, so that forces do not pile up until the body turns
        // dynamic.
        if (rb.hasForces_) {
            rb.force_ = rb.acceleration_ = rb.impulse_ = rb.velocityChange_ = Vec3::zero();
            rb.torque_ = rb.angularAcceleration_ = Vec3::zero();
            rb.angularImpulse_ = rb.angularVelocityChange_ = Vec3::zero();
            rb.hasForces_ = false;
        }
        rb.wakeRequested_ = false;
        // Read after the writes above and before the solver runs, so it is the speed the body
        // brings into the step.
        r.preStepVelocity = fromBt(b->getLinearVelocity());
        r.activeBeforeStep = b->isActive();
        r.live = r.activeBeforeStep;
    }

    void syncStaticIn(PhysicsRecord& r) {
        // Most statics (terrain, rocks, trees) never move: skip the pose when no transform on
        // their chain was written since the last look.
        const uint64_t version = r.gameObject->transform().chainVersion();
        if (version == r.lastVersion) {
            r.live = false;
            return;
        }
        r.lastVersion = version;
        Pose pose = worldPose(*r.gameObject);
        // A write can leave the object where it was, for example by setting the same position;
        // such a static does not count as moved.
        r.live = !samePlace(pose, r.lastSeen);
        if (!r.live)
            return;
        r.object->setWorldTransform(transformOf(pose.position, pose.rotation) * r.offset);
        w.world.updateSingleAabb(r.object.get());
        // Cached ray lists were gathered around the old bounds.
        ++w.staticsVersion;
        r.lastSeen = pose;
    }

    void syncAttachedIn(PhysicsRecord& r) {
        // Reads the owner's state and transform, so bodies must be synced before their triggers.
        btRigidBody* b = r.owner->rigidBody();
        // Awake with its body, so that it meets sleeping bodies too.
        r.live = b->isActive();
        r.object->forceActivationState(r.live ? ACTIVE_TAG : ISLAND_SLEEPING);
        if (!r.live)
            return;
        r.object->setWorldTransform(b->getWorldTransform() * r.offset);
        w.world.updateSingleAabb(r.object.get());
    }

    void syncBodyOut(PhysicsRecord& r) {
        Rigidbody& rb = *r.body;
        btRigidBody* b = r.rigidBody();
        // Asleep before and after: nothing moved (Bullet zeroes a body's velocity as it sleeps).
        if (!r.activeBeforeStep && !b->isActive())
            return;
        // For a kinematic body this hands the velocity that Bullet derived from its movement back
        // to the component. Its transform is not written below, since scripts set it.
        rb.velocity = fromBt(b->getLinearVelocity());
        rb.angularVelocity = fromBt(b->getAngularVelocity());
        r.lastVelocity = rb.velocity;
        r.lastAngularVelocity = rb.angularVelocity;
        if (rb.isKinematic || !r.activeBeforeStep)
            return;
        const btTransform& frame = b->getWorldTransform();
        Quat q = fromBt(frame.getRotation());
        // Undoes bodyFrame(): a frame at (0, 1.5, 0), unrotated, with centerOfMass (0, -0.5, 0)
        // puts the object at (0, 2, 0).
        Vec3 p = fromBt(frame.getOrigin()) - q * rb.centerOfMass;
        Transform& t = r.gameObject->transform();
        if (r.gameObject->parent()) {
            t.setPosition(p);
            t.setRotation(q);
            // Read back instead of using p and q, because going through the parent's transform can
            // round them, and the next comparison is made with what the transform returns.
            r.lastSeen = worldPose(*r.gameObject);
        } else {
            // A root's world pose is its local one: no need to derive it here.
            t.setLocalPosition(p);
            t.setLocalRotation(q);
            r.lastSeen = {t.localPosition(), t.localRotation(), t.localScale()};
        }
        // Taken after the writes above, so that the next syncBodyIn() does not see them as a
        // script's.
        r.lastVersion = t.chainVersion();
        r.prevPosition = r.currPosition;
        r.prevRotation = r.currRotation;
        r.currPosition = r.lastSeen.position;
        r.currRotation = r.lastSeen.rotation;
    }
};

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(engine), impl_(std::make_unique<Impl>(engine)) {}

PhysicsWorld::~PhysicsWorld() {
    // Components may outlive the world: make them forget it.
    for (auto& r : impl_->records) {
        if (r->body) {
            r->body->record_ = nullptr;
            r->body->world_ = nullptr;
        }
        for (Collider* c : r->colliders)
            if (c) {
                c->record_ = nullptr;
                c->world_ = nullptr;
            }
    }
    // Queued components may have no record yet but already point to this world.
    for (auto& ref : impl_->dirtyBodies)
        if (Rigidbody* rb = ref.get())
            rb->world_ = nullptr;
    for (auto& ref : impl_->dirtyColliders)
        if (Collider* c = ref.get())
            c->world_ = nullptr;
}

PhysicsWorld* PhysicsWorld::of(Engine& engine) {
    PhysicsWorld* w = engine.service<PhysicsWorld>();
    // Shared by all engines in the process, so the warning appears once.
    static bool warned = false;
    if (!w && !warned) {
        warned = true;
        log::warning(
            "physics: this engine has no PhysicsWorld; add one at startup with "
            "engine.addService(std::make_unique<PhysicsWorld>(engine)). Bodies and colliders "
            "stay out of any world until then");
    }
    return w;
}

Vec3 PhysicsWorld::gravity() const {
    return fromBt(impl_->world.getGravity());
}

void PhysicsWorld::setGravity(Vec3 g) {
    if (!finite(g))
        return;
    impl_->world.setGravity(toBt(g));
    // Bullet passes new gravity on to awake bodies only. This loop reaches the sleeping ones as
    // well, without waking them.
    for (auto& r : impl_->records)
        if (r->kind == PhysicsRecord::Kind::Body && r->body->useGravity && !r->body->isKinematic)
            r->rigidBody()->setGravity(toBt(g));
}

// Only queued, because the owner depends on the hierarchy, which flush() examines later.
void PhysicsWorld::colliderEnabled(Collider& c) {
    c.world_ = this;
    impl_->dirtyColliders.emplace_back(&c);
}

void PhysicsWorld::colliderDisabled(Collider& c) {
    PhysicsWorldInternals in{*impl_};
    in.purgePairs(&c);
    PhysicsRecord* r = c.record_;
    // The component forgets its record before the record can be freed.
    c.record_ = nullptr;
    c.world_ = nullptr;
    if (!r)
        return;
    switch (r->kind) {
        case PhysicsRecord::Kind::Static:
            in.destroyRecord(r);
            break;
        case PhysicsRecord::Kind::AttachedTrigger:
            std::erase(r->owner->attachedTriggers, r);
            in.destroyRecord(r);
            break;
        case PhysicsRecord::Kind::Body:
            // The compound keeps the shape until the body is rebuilt at the next flush.
            std::replace(r->colliders.begin(), r->colliders.end(), &c,
                         static_cast<Collider*>(nullptr));
            r->needsRebuild = true;
            impl_->dirtyBodies.emplace_back(r->body);
            break;
    }
}

void PhysicsWorld::bodyEnabled(Rigidbody& rb) {
    rb.world_ = this;
    impl_->dirtyBodies.emplace_back(&rb);
}

void PhysicsWorld::bodyDisabled(Rigidbody& rb) {
    // Also queues the body's colliders for the next flush().
    PhysicsWorldInternals{*impl_}.destroyBody(rb);
    rb.world_ = nullptr;
}

void PhysicsWorld::flush() {
    Impl& w = *impl_;
    if (w.dirtyBodies.empty() && w.dirtyColliders.empty())
        return;
    PhysicsWorldInternals in{w};
    std::vector<Rigidbody*> rebuild;
    auto add = [&](Rigidbody* rb) {
        if (std::find(rebuild.begin(), rebuild.end(), rb) == rebuild.end())
            rebuild.push_back(rb);
    };
    // The lists are moved out first, so that entries queued during the build go to fresh lists and
    // are not walked half-way.
    auto bodies = std::move(w.dirtyBodies);
    w.dirtyBodies.clear();
    // An entry may be destroyed, disabled again or moved to another world since it was queued;
    // those are skipped.
    for (auto& ref : bodies)
        if (Rigidbody* rb = ref.get(); rb && rb->isActiveAndEnabled() && rb->world_ == this)
            add(rb);
    auto colliders = std::move(w.dirtyColliders);
    w.dirtyColliders.clear();
    for (auto& ref : colliders) {
        Collider* c = ref.get();
        // A collider that already has a record was placed earlier, for example because it was
        // queued twice.
        if (!c || !c->isActiveAndEnabled() || c->record_ || c->world_ != this)
            continue;
        if (Rigidbody* owner = ownerBody(c->gameObject()))
            add(owner);
        else
            in.createStatic(*c, this);
    }
    // Indexed because buildBody() can append bodies that lost a collider, which may move the
    // vector's storage.
    for (size_t i = 0; i < rebuild.size(); ++i)
        in.buildBody(*rebuild[i], rebuild, this);
}

void PhysicsWorld::onFixedStep(float dt) {
    Impl& w = *impl_;
    PhysicsWorldInternals in{w};
    flush();

    // Indexed walks: a rebuild may add and remove records of other kinds.
    for (size_t i = 0; i < w.bodies.size(); ++i) {
        PhysicsRecord& r = *w.bodies[i];
        // A new centre of mass shifts the offset of each child shape and trigger, so the body is
        // rebuilt as a whole.
        if (r.needsRebuild || r.body->centerOfMass != r.appliedCenterOfMass) {
            std::vector<Rigidbody*> more;
            in.buildBody(*r.body, more, this);
        }
        in.syncBodyIn(r, dt);
    }
    // Statics are looked at only when a watched transform has changed since the last look.
    for (PhysicsRecord* r : w.movedStatics)
        r->live = false;
    // Their live flags are reset above because syncStaticIn() may not run this step, which would
    // leave them marked as moved.
    w.movedStatics.clear();
    // An unchanged counter means that no watched static was written to, so the whole walk is
    // skipped.
    if (const uint64_t seen = Transform::watchedChangeCount(); seen != w.staticsSeenAt) {
        w.staticsSeenAt = seen;
        for (PhysicsRecord* r : w.statics) {
            in.syncStaticIn(*r);
            if (r->live)
                w.movedStatics.push_back(r);
        }
    }
    for (PhysicsRecord* r : w.attached)
        in.syncAttachedIn(*r);

    // A callback may add or remove callbacks: removed ones are emptied here and dropped after the
    // walk, added ones run from the next step.
    w.walkingCallbacks = true;
    // The count is fixed before the walk, and indices stay valid because removal during it only
    // empties entries.
    for (size_t i = 0, n = w.callbacks.size(); i < n; ++i)
        if (w.callbacks[i].second)
            w.callbacks[i].second(dt);
    w.walkingCallbacks = false;
    std::erase_if(w.callbacks, [](auto& c) { return !c.second; });

    w.stepping = true;
    // With 0 substeps Bullet advances by exactly dt in one step and keeps no time over for later.
    w.world.stepSimulation(dt, 0, dt);
    w.stepping = false;
    ++w.steps;

    for (PhysicsRecord* r : w.bodies)
        in.syncBodyOut(*r);

    // Comes last, so that handlers see transforms and velocities as this step left them.
    dispatchPhysicsEvents(*this);
}

// ---------------------------------------------------------------------------------------------

float PhysicsWorld::interpolationAlpha() const {
    // With 0.05 s passed since the origin and 2 steps of 0.02 s taken, 0.01 s is left, which is
    // half a step: 0.5. The clamp covers time that is behind the steps or more than one step
    // ahead.
    double since =
        engine_.time().time() - impl_->timeOrigin - double(impl_->steps) * Time::FixedStep;
    return std::clamp(float(since / Time::FixedStep), 0.f, 1.f);
}

int64_t PhysicsWorld::stepCount() const {
    return impl_->steps;
}

int PhysicsWorld::addStepCallback(std::function<void(float)> fn) {
    int id = impl_->nextCallbackId++;
    impl_->callbacks.emplace_back(id, std::move(fn));
    return id;
}

void PhysicsWorld::removeStepCallback(int id) {
    for (auto& c : impl_->callbacks)
        if (c.first == id)
            c.second = nullptr;
    // Inside the walk the entry stays, emptied, and onFixedStep() drops it afterwards. An unknown
    // id changes nothing.
    if (!impl_->walkingCallbacks)
        std::erase_if(impl_->callbacks, [](auto& c) { return !c.second; });
}

int PhysicsWorld::bodyCount() const {
    return int(impl_->bodies.size());
}

int PhysicsWorld::colliderCount() const {
    int n = 0;
    // Counts colliders held by records: queued ones are not included, and slots emptied since the
    // last build are passed over.
    for (auto& r : impl_->records)
        for (Collider* c : r->colliders)
            n += c != nullptr;
    return n;
}

}  // namespace mudlark::platform
