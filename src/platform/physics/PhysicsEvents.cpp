// Trigger and collision events: contact pairs read from Bullet's manifolds after each step,
// compared with the last step's, and sent to both objects of each pair.
#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsInternal.h"

namespace mudlark::platform {

namespace {

enum class EventKind { Enter, Stay, Exit, Begin };

struct PendingEvent {
    EventKind kind;
    Ref<Collider> a, b;
    Vec3 point, normal;  // normal from b's side to a's side
    Vec3 velocityA, velocityB;
};

// The body record a collider moves with, or null.
PhysicsRecord* bodyRecordOf(const Collider& c) {
    PhysicsRecord* r = PhysicsWorldAccess::record(c);
    if (!r)
        return nullptr;
    if (r->kind == PhysicsRecord::Kind::Body)
        return r;
    return r->owner;
}

Vec3 velocityBefore(const Collider& c) {
    PhysicsRecord* r = bodyRecordOf(c);
    return r ? r->preStepVelocity : Vec3::zero();
}

void collectPairs(PhysicsWorld::Impl& w) {
    w.scratchTriggers.clear();
    w.scratchContacts.clear();
    int count = w.dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = w.dispatcher.getManifoldByIndexInternal(i);
        auto* r0 = static_cast<PhysicsRecord*>(m->getBody0()->getUserPointer());
        auto* r1 = static_cast<PhysicsRecord*>(m->getBody1()->getUserPointer());
        if (!r0 || !r1 || (!r0->live && !r1->live))
            continue;
        if (m->getNumContacts() == 0)
            continue;
        const btManifoldPoint& first = m->getContactPoint(0);
        Collider* c0 = r0->colliderAt(first.m_index0);
        Collider* c1 = r1->colliderAt(first.m_index1);
        if (!c0 || !c1)
            continue;
        uint64_t id0 = PhysicsWorldAccess::id(*c0), id1 = PhysicsWorldAccess::id(*c1);
        ContactPair pair;
        pair.manifold = m;
        if (id0 < id1) {
            pair.key = id0 << 32 | id1, pair.ca = c0, pair.cb = c1;
        } else {
            pair.key = id1 << 32 | id0, pair.ca = c1, pair.cb = c0, pair.aIsBody1 = true;
        }
        (r0->trigger || r1->trigger ? w.scratchTriggers : w.scratchContacts).push_back(pair);
    }
    // Several manifolds may join the same two colliders: keep one.
    auto sameKey = [](const ContactPair& x, const ContactPair& y) { return x.key == y.key; };
    // Bullet left the manifolds of two sleeping (or unmoved static) objects as they were: their
    // pairs stand as last step found them. They come sorted from the last step.
    auto live = [](const Collider* c) {
        PhysicsRecord* r = PhysicsWorldAccess::record(*c);
        return r && r->live;
    };
    for (auto [before, now] : {std::pair{&w.triggerPairs, &w.scratchTriggers},
                               std::pair{&w.contactPairs, &w.scratchContacts}}) {
        std::sort(now->begin(), now->end());
        now->erase(std::unique(now->begin(), now->end(), sameKey), now->end());
        size_t found = now->size();
        for (const ContactPair& p : *before)
            if (!live(p.ca) && !live(p.cb))
                now->push_back(p);
        std::inplace_merge(now->begin(), now->begin() + std::ptrdiff_t(found), now->end());
    }
}

PendingEvent eventOf(EventKind kind, const ContactPair& p) {
    PendingEvent e{kind, Ref<Collider>(p.ca), Ref<Collider>(p.cb), {}, {}, {}, {}};
    if (kind == EventKind::Begin) {
        const btPersistentManifold& m = *p.manifold;
        btVector3 sum(0, 0, 0);
        for (int i = 0; i < m.getNumContacts(); ++i)
            sum += m.getContactPoint(i).getPositionWorldOnB();
        e.point = fromBt(sum / btScalar(m.getNumContacts()));
        Vec3 normal = fromBt(m.getContactPoint(0).m_normalWorldOnB);  // from body1 to body0
        e.normal = p.aIsBody1 ? -normal : normal;
        e.velocityA = velocityBefore(*p.ca);
        e.velocityB = velocityBefore(*p.cb);
    }
    return e;
}

// Merges the last step's pairs with this step's into events, in key order.
void compare(const std::vector<ContactPair>& before, const std::vector<ContactPair>& now,
             bool triggers, std::vector<PendingEvent>& out) {
    size_t i = 0, j = 0;
    while (i < before.size() || j < now.size()) {
        if (j == now.size() || (i < before.size() && before[i] < now[j])) {
            if (triggers)
                out.push_back(eventOf(EventKind::Exit, before[i]));
            ++i;
        } else if (i == before.size() || now[j] < before[i]) {
            out.push_back(eventOf(triggers ? EventKind::Enter : EventKind::Begin, now[j]));
            ++j;
        } else {
            if (triggers)
                out.push_back(eventOf(EventKind::Stay, now[j]));
            ++i, ++j;
        }
    }
}

// Where a collider's events go: its own object, and its body's object when that is another.
int recipients(Collider& c, GameObject* out[2]) {
    out[0] = &c.gameObject();
    Rigidbody* rb = c.attachedRigidbody();
    if (rb && &rb->gameObject() != out[0]) {
        out[1] = &rb->gameObject();
        return 2;
    }
    return 1;
}

Collision collisionFor(Collider& other, Vec3 point, Vec3 normal, Vec3 relativeVelocity) {
    Collision c;
    c.collider = &other;
    c.gameObject = &other.gameObject();
    c.rigidbody = other.attachedRigidbody();
    c.point = point;
    c.normal = normal;
    c.relativeVelocity = relativeVelocity;
    return c;
}

// Both sides of an event hear it, even when the first side's handler takes the other out of the
// world (a checkpoint switching itself off); an inactive recipient hears nothing.
void send(Engine& engine, const PendingEvent& e, Collider& to, Collider& other, bool sideA) {
    GameObject* objects[2];
    int n = recipients(to, objects);
    for (int k = 0; k < n; ++k) {
        GameObject& o = *objects[k];
        switch (e.kind) {
            case EventKind::Enter:
                engine.sendTriggerEnter(o, other);
                break;
            case EventKind::Stay:
                engine.sendTriggerStay(o, other);
                break;
            case EventKind::Exit:
                engine.sendTriggerExit(o, other);
                break;
            case EventKind::Begin: {
                Vec3 rel = sideA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
                Collision c = collisionFor(other, e.point, sideA ? e.normal : -e.normal, rel);
                engine.sendCollisionEnter(o, c);
                break;
            }
        }
    }
}

// The collider that stands for an object in a simulated collision: its own first enabled one,
// else the first in its children.
Collider* standIn(GameObject& o) {
    std::vector<Collider*> all;
    o.getComponentsInChildren<Collider>(all);
    for (Collider* c : all)
        if (c->isActiveAndEnabled() && !c->isTrigger)
            return c;
    for (Collider* c : all)
        if (c->isActiveAndEnabled())
            return c;
    return nullptr;
}

Vec3 bodyVelocity(GameObject& o, Collider& c) {
    if (Rigidbody* rb = c.attachedRigidbody())
        return rb->velocity;
    if (auto* rb = o.getComponent<Rigidbody>())
        return rb->velocity;
    return Vec3::zero();
}

void dispatchSimulated(PhysicsWorld::Impl& w) {
    auto queued = std::move(w.simulated);
    w.simulated.clear();
    for (auto& [refA, refB] : queued) {
        GameObject* a = refA.get();
        GameObject* b = refB.get();
        if (!a || !b || !a->activeInHierarchy() || !b->activeInHierarchy())
            continue;
        Collider* ca = standIn(*a);
        Collider* cb = standIn(*b);
        if (!ca || !cb)
            continue;
        Vec3 pa = a->transform().position(), pb = b->transform().position();
        Vec3 point = (pa + pb) * 0.5f;
        Vec3 normal = (pa - pb).normalized();
        Vec3 va = bodyVelocity(*a, *ca), vb = bodyVelocity(*b, *cb);
        Ref<Collider> keepA(ca), keepB(cb);
        w.engine.sendCollisionEnter(*a, collisionFor(*cb, point, normal, vb - va));
        if (keepA && keepB && b->activeInHierarchy())
            w.engine.sendCollisionEnter(*b, collisionFor(*ca, point, -normal, va - vb));
    }
}

}  // namespace

void dispatchPhysicsEvents(PhysicsWorld& world) {
    PhysicsWorld::Impl& w = world.impl();
    collectPairs(w);
    // Kept from step to step to save allocations; no handler can start another step.
    static thread_local std::vector<PendingEvent> events;
    events.clear();
    compare(w.triggerPairs, w.scratchTriggers, true, events);
    compare(w.contactPairs, w.scratchContacts, false, events);
    std::swap(w.triggerPairs, w.scratchTriggers);
    std::swap(w.contactPairs, w.scratchContacts);

    for (const PendingEvent& e : events) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        // A collider that left the world during an earlier event of this step hears no more.
        if (!a || !b || !a->inWorld() || !b->inWorld())
            continue;
        send(w.engine, e, *a, *b, true);
        if (!e.a.get() || !e.b.get())
            continue;
        send(w.engine, e, *b, *a, false);
    }
    events.clear();
    dispatchSimulated(w);
}

}  // namespace mudlark::platform
