// Scene objects: a name, a tag, an active flag, a transform in a tree, and components.
//
// An object is active in the scene when it and all its parents are active. Objects own their
// children and their components; a scene owns its root objects. Changing the tree while the
// engine walks it is safe: hooks are run from snapshots.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace mudlark::platform {

class Engine;
class Scene;
class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        touch();
    }
    void setLocalRotation(Quat q) {
        localRotation_ = q.normalized();
        touch();
    }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        touch();
    }
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 d) { setLocalRotation(Quat::euler(d)); }

    // World space. Scale is taken as uniform per axis along the parent chain (no shear).
    Vec3 position() const { return world().origin; }
    Quat rotation() const { return world().rotation; }
    Vec3 lossyScale() const { return world().scale; }
    void setPosition(Vec3 world);
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 degrees) { setRotation(Quat::euler(degrees)); }

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    // A world point into this object's local space and back.
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    // A world direction into this object's frame (rotation only) and back.
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }

    // Rotates about the object's own axes (composed on the local side).
    void rotateLocal(Vec3 eulerDegrees);
    // Rotates about world axes.
    void rotateWorld(Vec3 eulerDegrees);
    void translate(Vec3 delta) { setPosition(position() + delta); }
    void lookAt(Vec3 worldPoint, Vec3 up = Vec3::up());

    Transform* parent() const;
    size_t childCount() const;
    Transform* child(size_t index) const;

    // A number that grows whenever this transform or one of its parents changes (or the object
    // moves to another parent): equal readings mean the world pose is unchanged. Lets systems
    // that mirror poses (physics statics) skip the objects that did not move.
    uint64_t chainVersion() const;
    // The same for this transform alone, its parents left out: the chain version of a child is
    // the later of its own version and its parent's chain version.
    uint64_t ownVersion() const { return version_; }

    // A system that mirrors the poses of objects that seldom move (physics statics) watches
    // them: any change to a watched transform or to one of its parents advances
    // watchedChangeCount(), so while that count stands still none of them has moved. Each
    // watch() is paired with one unwatch() while the object lives.
    void watch() { addWatchers(1); }
    void unwatch() { addWatchers(-1); }
    static uint64_t watchedChangeCount() { return watchedChanges_; }

private:
    friend class GameObject;

    // The local-to-world map of this transform (x -> origin + x.x*ex + x.y*ey + x.z*ez), with
    // the world rotation and scale. Kept until the chain version moves on.
    struct World {
        Vec3 origin, ex{1, 0, 0}, ey{0, 1, 0}, ez{0, 0, 1};
        Quat rotation;
        Vec3 scale = Vec3::one();
    };
    const World& world() const;

    void touch() {
        version_ = ++lastVersion_;
        if (watchers_ > 0)
            ++watchedChanges_;
    }
    // Adds `n` to the watch count of this transform and of every parent.
    void addWatchers(int64_t n);
    static inline uint64_t lastVersion_ = 0;
    static inline uint64_t watchedChanges_ = 0;
    // Watched objects at or below this one.
    int64_t watchers_ = 0;
    static constexpr uint64_t Stale = ~uint64_t(0);
    uint64_t version_ = 0;
    // The chain version `world_` was derived at; Stale before the first derivation.
    mutable uint64_t worldVersion_ = Stale;
    mutable World world_;
    GameObject& owner_;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::one();
};

class GameObject : public Trackable {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    // Activating runs onCreate / onEnable of the components that become active; deactivating
    // runs onDisable and stops their routines.
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    GameObject* child(size_t i) const {
        return i < children_.size() ? children_[i].get() : nullptr;
    }
    // A descendant by a "/"-separated path of names, inactive ones included.
    GameObject* findChild(std::string_view path) const;
    // Moves this object under `parent` (null: to the scene root). Keeps the world pose when
    // `keepWorld`.
    void setParent(GameObject* parent, bool keepWorld = true);
    // "/Canvas/Panel/Button" from the scene root.
    std::string path() const;

    // The engine the object lives in; null while it is being built for a scene not yet loaded.
    Engine* engine() const { return engine_; }

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
        return out;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy())
            return nullptr;
        if (auto* t = getComponent<T>())
            return t;
        for (auto& ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy())
            return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
        for (auto& ch : children_)
            ch->getComponentsInChildren<T>(out, includeInactive);
    }
    Component* componentByTypeName(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Adds a component; when the object is active in a live scene it is created and enabled at
    // once.
    Component* addComponent(std::unique_ptr<Component> component);
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        return static_cast<T*>(addComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }

    // Creates a child object (inactive children do not run until activated).
    GameObject* createChild(std::string name);

    bool survivesSceneChange() const { return survives_; }

private:
    friend class Engine;
    friend class Transform;
    friend class SceneBuilder;

    void attachEngine(Engine* engine);
    void propagateActivation(bool becomingActive);

    std::string name_;
    std::string tag_ = "Untagged";
    bool active_ = true;
    bool survives_ = false;
    bool destroyQueued_ = false;
    Transform transform_;
    GameObject* parent_ = nullptr;
    Engine* engine_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace mudlark::platform
