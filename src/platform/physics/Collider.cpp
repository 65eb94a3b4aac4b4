/*
 * Ties a collider's lifetime to the physics world and finds the body it moves with. Enabling
 * announces it to the engine's world, if there is one; disabling and destruction report through
 * the stored world pointer. Each visit passes the shared fields before the shape's own.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace mudlark::platform {

Collider::~Collider() {
    if (world_)
        world_->colliderDisabled(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (record_) {
        // While a record exists it decides, not the hierarchy: an attached trigger answers with
        // its owner's body, a static collider with null.
        if (record_->kind == PhysicsRecord::Kind::Body)
            return record_->body;
        if (record_->owner)
            return record_->owner->body;
        return nullptr;
    }
    // Without a record, the search starts at the collider's own object and passes over inactive or
    // disabled bodies, so one higher up can still match.
    for (GameObject* o = &gameObject(); o; o = o->parent())
        if (auto* rb = o->getComponent<Rigidbody>(); rb && rb->isActiveAndEnabled())
            return rb;
    return nullptr;
}

Vec3 Collider::worldCenter() const {
    return gameObject().transform().transformPoint(center);
}

void Collider::visit(Visitor& v) {
    v.field("center", center);
    v.field("isTrigger", isTrigger);
    v.field("friction", friction);
    v.field("bounciness", bounciness);
}

void Collider::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::of(engine()))
        w->colliderEnabled(*this);
}

void Collider::onDisable() {
    if (world_)
        world_->colliderDisabled(*this);
}

void BoxCollider::visit(Visitor& v) {
    Collider::visit(v);
    v.field("size", size);
}

void SphereCollider::visit(Visitor& v) {
    Collider::visit(v);
    v.field("radius", radius);
}

void CapsuleCollider::visit(Visitor& v) {
    Collider::visit(v);
    v.field("radius", radius);
    v.field("height", height);
    v.field("direction", direction);
}

void MeshCollider::visit(Visitor& v) {
    Collider::visit(v);
    v.field("vertices", vertices);
    v.field("triangles", triangles);
    v.field("convex", convex);
}

}  // namespace mudlark::platform
