// The engine: the live scene, the services, and the frame.
//
// One frame, in this order (Engine::frame):
//   1. time advances; input is sampled; services' onFrameStart (downloads polled)
//   2. first-frame hooks (onStart) of components enabled since the last frame
//   3. physics steps: per step, onFixedUpdate hooks, then the services' onFixedStep (the world
//      step and its trigger and collision events)
//   4. services' onUpdate (user-interface clicks), then per-frame hooks (onUpdate)
//   5. due delayed calls; 6. routines resumed; 7. services' onTweens
//   8. destroyed objects removed; pending scene switches applied; 9. draw
#pragma once

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/app/AppServices.h"
#include "platform/core/Events.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/time/Scheduler.h"
#include "platform/time/Time.h"

namespace mudlark::platform {

class PreferenceStore;
class SceneCatalog;
struct BuiltScene;

// An engine subsystem that takes part in the frame (physics, tweens, user interface, audio,
// downloads, ads). Services are called in the order they were added.
class EngineService {
public:
    virtual ~EngineService() = default;
    virtual void onFrameStart() {}
    virtual void onFixedStep(float dt) { (void)dt; }
    virtual void onUpdate() {}
    virtual void onTweens() {}
    virtual void onFrameEnd() {}
    // After a scene switch, once the new scene's objects are created and enabled.
    virtual void onSceneLoaded() {}
};

// An asynchronous scene load: progress climbs to 0.9 while loading and holds there; done is set
// once the new scene has replaced the old one at a frame's end.
class SceneLoad {
public:
    SceneLoad() = default;
    bool valid() const { return bool(state_); }
    float progress() const;
    bool done() const;
    // Set when the scene could not be loaded (unknown name or a broken file); done is set too.
    bool failed() const;
    const std::string& sceneName() const;
    // While activation is not allowed a loaded scene waits at progress 0.9 instead of switching
    // in (a loader draws its full bar first). Allowed unless set otherwise.
    void setActivationAllowed(bool allowed);
    bool activationAllowed() const;

    struct State;

private:
    friend class Engine;
    explicit SceneLoad(std::shared_ptr<State> s) : state_(std::move(s)) {}
    std::shared_ptr<State> state_;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- services ---
    Time& time() { return time_; }
    Input& input() { return input_; }
    Scheduler& scheduler() { return scheduler_; }
    Events& events() { return events_; }
    AppServices& app() { return app_; }
    // The preference store; an in-memory one until setPreferences is called.
    PreferenceStore& prefs() { return *prefs_; }
    void setPreferences(std::unique_ptr<PreferenceStore> store);

    template <class S>
    S* service() const {
        for (auto& [type, s] : services_)
            if (type == std::type_index(typeid(S)))
                return static_cast<S*>(s.get());
        return nullptr;
    }
    template <class S>
    S& addService(std::unique_ptr<S> s) {
        S& ref = *s;
        services_.emplace_back(std::type_index(typeid(S)), std::move(s));
        return ref;
    }

    // --- the frame ---
    void frame(double realSeconds);
    void setDrawHook(std::function<void()> draw) { draw_ = std::move(draw); }

    // --- scenes ---
    void setCatalog(std::unique_ptr<SceneCatalog> catalog);
    SceneCatalog& catalog() { return *catalog_; }
    // Replaces the scene at once (start of a run, tests). False and a log line on failure; the
    // current scene stays.
    bool loadSceneNow(std::string_view name);
    // Replaces the scene at the end of the current frame.
    void loadScene(std::string_view name);
    // Loads in the background over `loadFrames()` frames and switches at a frame's end.
    SceneLoad loadSceneAsync(std::string_view name);
    void setLoadFrames(int frames) { loadFrames_ = frames < 1 ? 1 : frames; }
    int loadFrames() const { return loadFrames_; }
    const std::string& activeSceneName() const { return sceneName_; }
    // Installs an already built scene as the active one (tests build scenes in code).
    void installScene(BuiltScene scene);

    // --- objects ---
    // A new root object in the active scene, active, with no components.
    GameObject* createObject(std::string name);
    // Copies an object with its components and field values (references inside the copied tree
    // point at the copies) as a new root of the active scene.
    GameObject* instantiate(const GameObject& original, Vec3 position, Quat rotation);
    GameObject* instantiate(const GameObject& original);
    // Removed at the end of the frame.
    void destroy(GameObject& object);
    void destroy(Component& component);
    // Keeps a root object (and its tree) through scene switches.
    void dontDestroyOnLoad(GameObject& object);

    // Active objects only. A name may be a "/"-separated path from a root.
    GameObject* find(std::string_view nameOrPath) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    // The first active and enabled component of that type, in scene order.
    template <class T>
    T* findObjectOfType() const {
        T* found = nullptr;
        forEachObject([&](GameObject& o) {
            if (found || !o.activeInHierarchy())
                return;
            for (auto& c : o.components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && c->enabled()) {
                    found = t;
                    return;
                }
        });
        return found;
    }
    // Any object, active or not, by a "/"-separated path from a root of the active scene.
    GameObject* findByPath(std::string_view path) const;
    // Every object of the active scene and the surviving ones, parents before children.
    void forEachObject(const std::function<void(GameObject&)>& fn) const;
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // Grows whenever the object tree changes: an object or a component added or removed, an
    // object's own active flag set, an object moved to another parent or place, the scene
    // switched. Equal readings mean the same tree, so lists kept over it stand.
    uint64_t treeVersion() const { return treeVersion_; }
    const std::vector<std::unique_ptr<GameObject>>& survivors() const { return survivors_; }

    // Sends physics events to every component of `object` that has been created.
    void sendTriggerEnter(GameObject& object, Collider& other);
    void sendTriggerStay(GameObject& object, Collider& other);
    void sendTriggerExit(GameObject& object, Collider& other);
    void sendCollisionEnter(GameObject& object, const Collision& collision);

    // Runs one hook or operation of `c`. An exception out of game code never ends the frame
    // loop: it is logged with the object's path and the hook's name, and the component is
    // disabled (its routines and delayed calls stopped) so that it does not throw every frame.
    template <class Fn>
    void guarded(Component& c, std::string_view hook, Fn&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            componentThrew(c, hook, e.what());
        } catch (...) {
            componentThrew(c, hook, "an exception that is not a std::exception");
        }
    }
    void componentThrew(Component& c, std::string_view hook, std::string_view what);

private:
    friend class GameObject;
    friend class Component;

    void runStarts();
    void runFixedStep();
    void runUpdates();
    void applyDestroys();
    void applySceneLoads();
    void switchTo(BuiltScene scene);
    void destroyTree(std::unique_ptr<GameObject> object);
    void objectActivated(GameObject& object);
    void objectDeactivated(GameObject& object);
    void enterEnabledState(Component& c);
    void leaveEnabledState(Component& c);
    void createComponent(Component& c);
    void destroyComponentHooks(Component& c);
    void compactUpdateList();
    // Versions are unique across engines, so one reading names one tree of one engine.
    void treeChanged() { treeVersion_ = ++lastTreeVersion_; }
    static inline uint64_t lastTreeVersion_ = 0;
    struct CloneMaps {
        std::map<const GameObject*, GameObject*> objects;
        std::map<const Component*, Component*> components;
        std::vector<std::pair<const Component*, Component*>> pairs;
    };
    std::unique_ptr<GameObject> cloneTree(const GameObject& src, CloneMaps& maps);

    Time time_;
    Input input_;
    Scheduler scheduler_{time_};
    Events events_;
    AppServices app_{events_};
    std::unique_ptr<PreferenceStore> prefs_;
    std::unique_ptr<SceneCatalog> catalog_;
    std::vector<std::pair<std::type_index, std::unique_ptr<EngineService>>> services_;
    std::function<void()> draw_;

    std::string sceneName_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<std::unique_ptr<GameObject>> survivors_;
    // Enabled components with per-frame and per-step work; null where one left the enabled state
    // or turned out to have no such work.
    std::vector<Component*> updateList_;
    std::vector<Component*> fixedList_;
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<std::shared_ptr<SceneLoad::State>> loads_;
    std::string pendingImmediate_;
    bool hasPendingImmediate_ = false;
    int loadFrames_ = 3;
    double fixedAccumulator_ = 0;
    bool switching_ = false;
    uint64_t treeVersion_ = 0;
};

}  // namespace mudlark::platform
