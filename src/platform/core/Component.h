// Behaviour components: the game's code, attached to scene objects.
//
// Lifecycle, in the order the engine calls it (see Engine.cpp for where each happens):
//   onCreate    once, the first time its object is active in the scene
//   onEnable    each time it becomes active and enabled
//   onStart     once, at the start of the first frame after it was first enabled, before its
//               first onFixedUpdate and onUpdate
//   onFixedUpdate / onUpdate   every physics step / every frame while active and enabled
//   onTrigger* / onCollisionEnter   physics events, after each physics step
//   onDisable   when it stops being active and enabled (also before destruction)
//   onDestroy   once, when its object is destroyed (only if it was created)
// Constructors must not touch the engine: components are built before their scene is checked.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Ref.h"
#include "platform/core/Reflect.h"

namespace mudlark::platform {

class Engine;
class GameObject;
class Transform;
class Collider;
class Routine;
class RoutineHandle;
struct Collision;

class Component : public Trackable {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const;

    // The registered type name ("HudCameraScript"); empty for unregistered types.
    const std::string& typeName() const { return typeName_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Active in the scene and enabled: the state in which hooks run.
    bool isActiveAndEnabled() const { return inEnabledState_; }

    // Fields and operations by name; the base has none.
    virtual void visit(Visitor& v) { (void)v; }

    // Calls the named operation (no argument) after `seconds` of scaled time.
    void invoke(std::string operation, float seconds);
    // Calls the named operation after `first` seconds, then every `every` seconds (scaled time).
    void invokeRepeating(std::string operation, float first, float every);
    void cancelInvoke();
    void cancelInvoke(std::string_view operation);
    bool isInvoking(std::string_view operation) const;

    // Starts a routine on this component: it runs at once up to its first wait, and stops when
    // this component's object is deactivated or destroyed.
    RoutineHandle startRoutine(Routine routine);
    void stopAllRoutines();

    // Calls an operation of this component by name; false (and a log line) when there is none.
    bool callOperation(std::string_view name, const Value& argument = {});

    // Hooks.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    // The base versions note that the type has no per-frame (per-step) work, and the engine stops
    // calling them; an override that calls the base version therefore stops being called too.
    virtual void onUpdate() { noUpdate_ = true; }
    virtual void onFixedUpdate() { noFixedUpdate_ = true; }
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider& other) { (void)other; }
    virtual void onTriggerStay(Collider& other) { (void)other; }
    virtual void onTriggerExit(Collider& other) { (void)other; }
    virtual void onCollisionEnter(const Collision& collision) { (void)collision; }

private:
    friend class GameObject;
    friend class Engine;
    friend class Registry;
    friend class SceneBuilder;

    GameObject* object_ = nullptr;
    std::string typeName_;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool inEnabledState_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    int updateSlot_ = -1;  // index in the engine's per-frame list
    int fixedSlot_ = -1;   // index in the engine's per-step list
    bool noUpdate_ = false;
    bool noFixedUpdate_ = false;
};

}  // namespace mudlark::platform
