/*
 * Keeps a tree of objects whose parents own their children, derives world poses from local ones,
 * and tells the engine when an object or component goes live or stops being live. Poses are
 * computed on demand and cached under a version stamp, so a change to a transform is picked up by
 * its descendants at their next read. Structural changes follow one pattern: update the links and
 * flags, report the new tree to the engine, then let it run activation work if the effective
 * active state changed. Component calls for delays and routines are passed to the engine's
 * scheduler, which therefore needs the component's object to be attached to an engine.
 */
#include "platform/core/GameObject.h"

#include <algorithm>
#include <cassert>

#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/Registry.h"

namespace mudlark::platform {

// --- Transform ---

Transform* Transform::parent() const {
    return owner_.parent_ ? &owner_.parent_->transform_ : nullptr;
}

size_t Transform::childCount() const {
    return owner_.children_.size();
}

Transform* Transform::child(size_t index) const {
    return index < owner_.children_.size() ? &owner_.children_[index]->transform_ : nullptr;
}

const Transform::World& Transform::world() const {
    // Parents first: each level checks its own version against the one its pose was derived
    // at, so a valid chain costs one comparison per level and no rotation.
    const World* up = owner_.parent_ ? &owner_.parent_->transform_.world() : nullptr;
    // The parent's worldVersion_ was refreshed by the recursive call above, so it stands for the
    // whole chain over this object. With own version 4 and parent stamp 7 the chain is 7, and a
    // pose cached at 4 is derived again. This relies on later changes carrying higher versions.
    const uint64_t chain =
        up ? std::max(version_, owner_.parent_->transform_.worldVersion_) : version_;
    if (chain == worldVersion_)
        return world_;
    const Vec3 s = localScale_;
    const Vec3 ex = localRotation_ * Vec3{s.x, 0, 0};
    const Vec3 ey = localRotation_ * Vec3{0, s.y, 0};
    const Vec3 ez = localRotation_ * Vec3{0, 0, s.z};
    if (!up) {
        world_ = {localPosition_, ex, ey, ez, localRotation_, s};
    } else {
        // Applies the parent's axes without its origin, as directions need; only the position adds
        // the origin. Scale is multiplied per component and can differ from the axis lengths:
        // under a parent scaled (2, 1, 1), a child turned 90 degrees about z has an ex of length 1
        // but scale.x of 2.
        auto map = [up](Vec3 v) { return up->ex * v.x + up->ey * v.y + up->ez * v.z; };
        world_ = {up->origin + map(localPosition_),
                  map(ex),
                  map(ey),
                  map(ez),
                  up->rotation * localRotation_,
                  {up->scale.x * s.x, up->scale.y * s.y, up->scale.z * s.z}};
    }
    worldVersion_ = chain;
    return world_;
}

Vec3 Transform::transformPoint(Vec3 local) const {
    const World& w = world();
    return w.origin + w.ex * local.x + w.ey * local.y + w.ez * local.z;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    // Recursion undoes the ancestors from the root down, then this level removes position,
    // rotation and scale in that order. For a root at (1, 0, 0) with scale 2 and no rotation,
    // world (5, 0, 0) becomes (4, 0, 0), then (2, 0, 0). An axis with almost no scale gives 0
    // instead of an infinity.
    Vec3 p = parent() ? parent()->inverseTransformPoint(world) : world;
    p = localRotation_.inverse() * (p - localPosition_);
    auto safeDiv = [](float a, float b) { return std::fabs(b) < 1e-12f ? 0.f : a / b; };
    return {safeDiv(p.x, localScale_.x), safeDiv(p.y, localScale_.y), safeDiv(p.z, localScale_.z)};
}

void Transform::setPosition(Vec3 world) {
    localPosition_ = parent() ? parent()->inverseTransformPoint(world) : world;
    touch();
}

void Transform::addWatchers(int64_t n) {
    // Adding to the object and all its ancestors makes each count cover a whole subtree, which
    // setParent relies on when it moves a count between chains.
    for (GameObject* o = &owner_; o; o = o->parent_) {
        o->transform_.watchers_ += n;
        assert(o->transform_.watchers_ >= 0 && "Transform::unwatch without a watch");
    }
}

// Gives the same stamp world() would cache, but without deriving any pose.
uint64_t Transform::chainVersion() const {
    uint64_t v = version_;
    for (GameObject* p = owner_.parent_; p; p = p->parent_)
        v = std::max(v, p->transform_.version_);
    return v;
}

void Transform::setRotation(Quat world) {
    Quat parentRot = parent() ? parent()->rotation() : Quat::identity();
    // World rotation is parent times local, so the parent's inverse goes on the left. Normalizing
    // keeps rounding errors from building up over repeated turns.
    localRotation_ = (parentRot.inverse() * world).normalized();
    touch();
}

void Transform::rotateLocal(Vec3 eulerDegrees) {
    // The new turn is multiplied on the right, so it acts about the object's own axes; rotateWorld
    // puts it on the left to act about the world's.
    localRotation_ = (localRotation_ * Quat::euler(eulerDegrees)).normalized();
    touch();
}

void Transform::rotateWorld(Vec3 eulerDegrees) {
    setRotation(Quat::euler(eulerDegrees) * rotation());
}

void Transform::lookAt(Vec3 worldPoint, Vec3 up) {
    Vec3 dir = worldPoint - position();
    // A point within about 1e-6 units gives no usable direction, so the rotation stays as it was.
    if (dir.sqrLength() < 1e-12f)
        return;
    setRotation(Quat::lookRotation(dir, up));
}

// --- GameObject ---

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
    // Children first, then components, so a component's destructor still sees its object.
    children_.clear();
    components_.clear();
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_)
            return false;
    return true;
}

void GameObject::setActive(bool active) {
    if (active_ == active)
        return;
    // The effective state is compared before and after because an inactive ancestor masks this
    // flag: the tree version still changes then, but no activation work runs.
    bool was = activeInHierarchy();
    active_ = active;
    bool now = activeInHierarchy();
    if (engine_)
        engine_->treeChanged();
    if (!engine_ || was == now)
        return;
    if (now)
        engine_->objectActivated(*this);
    else
        engine_->objectDeactivated(*this);
}

// Empty parts are skipped, so "/a//b" equals "a/b" and an empty path returns this object. The
// first child with a matching name is taken without backtracking: if two children are called "a"
// and only the second holds "b", "a/b" finds nothing.
GameObject* GameObject::findChild(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty())
            continue;
        const GameObject* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        if (!next)
            return nullptr;
        cur = next;
    }
    return const_cast<GameObject*>(cur);
}

std::string GameObject::path() const {
    std::string p = "/" + name_;
    for (const GameObject* o = parent_; o; o = o->parent_)
        p = "/" + o->name_ + p;
    return p;
}

void GameObject::attachEngine(Engine* engine) {
    engine_ = engine;
    for (auto& c : children_)
        c->attachEngine(engine);
}

Component* GameObject::componentByTypeName(std::string_view typeName) const {
    for (auto& c : components_)
        if (c->typeName() == typeName)
            return c.get();
    return nullptr;
}

Component* GameObject::addComponent(std::unique_ptr<Component> component) {
    assert(component && "addComponent needs a component");
    Component* c = component.get();
    c->object_ = this;
    if (c->typeName_.empty())
        c->typeName_ = Registry::global().nameOf(*c);
    components_.push_back(std::move(component));
    if (engine_)
        engine_->treeChanged();
    if (engine_ && activeInHierarchy()) {
        engine_->createComponent(*c);
        // Creation can run component code that disables the component or deactivates the object,
        // so both are checked again before it enters the enabled state.
        if (c->enabled_ && activeInHierarchy())
            engine_->enterEnabledState(*c);
    }
    return c;
}

GameObject* GameObject::createChild(std::string name) {
    auto child = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = child.get();
    raw->parent_ = this;
    raw->engine_ = engine_;
    children_.push_back(std::move(child));
    if (engine_)
        engine_->treeChanged();
    return raw;
}

// A null newParent makes the object a root. The order matters: world pose and active state are
// read under the old parent, ownership is held in a local while the links change, and activation
// work comes last, when the tree is consistent again.
void GameObject::setParent(GameObject* newParent, bool keepWorld) {
    if (newParent == parent_)
        return;
    for (GameObject* p = newParent; p; p = p->parent_)
        assert(p != this && "setParent would make an object its own ancestor");
    Vec3 worldPos = transform_.position();
    Quat worldRot = transform_.rotation();
    bool was = activeInHierarchy();

    std::unique_ptr<GameObject> self;
    auto take = [&](std::vector<std::unique_ptr<GameObject>>& list) {
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == this; });
        if (it != list.end()) {
            self = std::move(*it);
            list.erase(it);
        }
    };
    if (parent_) {
        take(parent_->children_);
    } else if (engine_) {
        take(engine_->roots_);
        if (!self)
            take(engine_->survivors_);
    }
    assert(self && "setParent: the object is not in a scene tree");
    // Nothing has been changed yet at this point, so a build without asserts leaves the object
    // where it was.
    if (!self)
        return;
    // The watch counts of the subtree move with it.
    const int64_t watched = transform_.watchers_;
    // With 2 watches in the subtree, each old ancestor loses 2 and each new one gains 2; an
    // ancestor common to both chains ends unchanged. The first loop must run before parent_ is
    // replaced.
    for (GameObject* p = parent_; p && watched; p = p->parent_)
        p->transform_.watchers_ -= watched;
    parent_ = newParent;
    for (GameObject* p = parent_; p && watched; p = p->parent_)
        p->transform_.watchers_ += watched;
    // The new chain's highest version could equal the cached stamp, which would make world()
    // return the pose from under the old parent; a fresh version rules that out.
    transform_.touch();
    if (newParent) {
        newParent->children_.push_back(std::move(self));
    } else if (engine_) {
        engine_->roots_.push_back(std::move(self));
    }
    if (engine_)
        engine_->treeChanged();
    // Only position and rotation are restored. Local scale is kept, so an object moved from an
    // unscaled parent to one scaled by 2 doubles in size.
    if (keepWorld) {
        transform_.setPosition(worldPos);
        transform_.setRotation(worldRot);
    }
    bool now = activeInHierarchy();
    if (engine_ && was != now) {
        if (now)
            engine_->objectActivated(*this);
        else
            engine_->objectDeactivated(*this);
    }
}

// --- Component ---

Component::~Component() = default;

Transform& Component::transform() const {
    return object_->transform();
}

Engine& Component::engine() const {
    assert(object_ && object_->engine() &&
           "Component::engine() used before the component's scene is live; do engine work in "
           "onCreate or later, not in the constructor");
    return *object_->engine();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    // On an inactive or unattached object only the flag is stored.
    if (!object_ || !object_->engine() || !object_->activeInHierarchy())
        return;
    Engine& e = *object_->engine();
    if (enabled) {
        e.createComponent(*this);
        e.enterEnabledState(*this);
    } else {
        e.leaveEnabledState(*this);
    }
}

void Component::invoke(std::string operation, float seconds) {
    engine().scheduler().invoke(*this, std::move(operation), seconds);
}

void Component::invokeRepeating(std::string operation, float first, float every) {
    // Not positive (or NaN) repeats as often as allowed: once a frame, at the period floor.
    engine().scheduler().invoke(*this, std::move(operation), first,
                                every > 0 ? every : MinRepeatSeconds);
}

void Component::cancelInvoke() {
    engine().scheduler().cancel(*this);
}

void Component::cancelInvoke(std::string_view operation) {
    engine().scheduler().cancel(*this, operation);
}

bool Component::isInvoking(std::string_view operation) const {
    return engine().scheduler().isInvoking(*this, operation);
}

// The object must be active in the hierarchy, but the component's own enabled flag is not
// consulted. On refusal the caller gets an empty handle.
RoutineHandle Component::startRoutine(Routine routine) {
    if (!object_ || !object_->engine() || !object_->activeInHierarchy()) {
        // As in the engines this one follows: a routine cannot start on an inactive object.
        log::warning("routine: cannot start a routine on " + typeName_ + " of " +
                     (object_ ? object_->path() : std::string("?")) + ": its object is inactive");
        return {};
    }
    return engine().scheduler().start(*this, std::move(routine));
}

void Component::stopAllRoutines() {
    // Checked first because engine() asserts on a component without an engine; here that case
    // simply does nothing.
    if (object_ && object_->engine())
        engine().scheduler().stopAll(*this);
}

bool Component::callOperation(std::string_view name, const Value& argument) {
    OperationFinder finder(name);
    visit(finder);
    if (!finder.found) {
        log::error("component: " + typeName_ + " on " + (object_ ? object_->path() : "?") +
                   " has no operation '" + std::string(name) + "'");
        return false;
    }
    // Works on a copy, so the caller's value is untouched. An argument of the wrong kind is
    // replaced by 0, 0.0 or an empty string rather than converted or rejected.
    Value arg = argument;
    switch (finder.op.arg) {
        case ArgKind::None:
            break;
        case ArgKind::Int:
            if (!arg.isNumber())
                arg = Value(0);
            break;
        case ArgKind::Float:
            if (!arg.isNumber())
                arg = Value(0.0);
            break;
        case ArgKind::String:
            if (!arg.isString())
                arg = Value(std::string());
            break;
    }
    // With an engine, an exception from the operation is caught and logged, and the result is
    // still true: it means the operation was found, not that it succeeded. Without an engine the
    // exception reaches the caller.
    if (object_ && object_->engine()) {
        object_->engine()->guarded(*this, "operation '" + std::string(name) + "'",
                                   [&] { finder.op.call(arg); });
    } else {
        finder.op.call(arg);
    }
    return true;
}

}  // namespace mudlark::platform
