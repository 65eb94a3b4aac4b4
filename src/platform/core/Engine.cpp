/*
 * Runs the frame loop and owns the object tree, and so decides the order in which component hooks
 * fire. frame() starts waiting components, makes the fixed steps, updates and service callbacks,
 * and then applies the destroys and scene loads queued meanwhile. Activation and deactivation go
 * through enterEnabledState and leaveEnabledState, which keep the update lists and the slot
 * numbers in the components in agreement. Scene objects live in roots_, those kept across scene
 * switches in survivors_. Hooks may change the tree during a walk, so several walks use Ref
 * snapshots.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <map>

#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneLoader.h"

namespace mudlark::platform {

// Shared by the engine's loads_ list and the SceneLoad handles, so a handle can still be read
// after the engine has dropped the finished load.
struct SceneLoad::State {
    std::string name;
    float progress = 0;
    bool done = false;
    bool failed = false;
    bool activationAllowed = true;
    int framesElapsed = 0;
    std::unique_ptr<BuiltScene> built;
};

float SceneLoad::progress() const {
    return state_ ? state_->progress : 0.f;
}
bool SceneLoad::done() const {
    // A handle without state counts as done and not failed, so code that waits on it does not wait
    // for ever.
    return !state_ || state_->done;
}
bool SceneLoad::failed() const {
    return state_ && state_->failed;
}
void SceneLoad::setActivationAllowed(bool allowed) {
    if (state_)
        state_->activationAllowed = allowed;
}
bool SceneLoad::activationAllowed() const {
    return !state_ || state_->activationAllowed;
}
const std::string& SceneLoad::sceneName() const {
    // The function returns a reference, so the empty name needs storage that outlives the call.
    static const std::string none;
    return state_ ? state_->name : none;
}

Engine::Engine() : prefs_(std::make_unique<PreferenceStore>()) {
    // Gives loads a catalog to ask before setCatalog is called. loadSceneNow and applySceneLoads
    // dereference catalog_ without a test, so setCatalog must not be given null.
    catalog_ = SceneCatalog::fromTexts({});
}

Engine::~Engine() {
    // Tear the scene down with its hooks while the services still exist, then the services in
    // reverse order of their creation.
    switching_ = true;
    // Moved to a local first, so hooks that run during the teardown do not find these objects in
    // roots_.
    auto roots = std::move(roots_);
    for (auto& r : roots)
        destroyTree(std::move(r));
    auto survivors = std::move(survivors_);
    for (auto& r : survivors)
        destroyTree(std::move(r));
    while (!services_.empty())
        services_.pop_back();
}

void Engine::setPreferences(std::unique_ptr<PreferenceStore> store) {
    assert(store && "setPreferences needs a store");
    prefs_ = std::move(store);
}

void Engine::setCatalog(std::unique_ptr<SceneCatalog> catalog) {
    catalog_ = std::move(catalog);
}

// --- the frame ---

void Engine::frame(double realSeconds) {
    // Time and input advance before any hook runs, so the whole frame works from one reading of
    // both.
    time_.beginFrame(realSeconds);
    input_.sample();
    for (auto& [type, s] : services_)
        s->onFrameStart();

    runStarts();

    // With a step of 0.02 s and frames of 1/60 s, the first frame leaves 0.0167 and makes no step;
    // the second reaches 0.0333, makes one step and keeps 0.0133 for the third.
    fixedAccumulator_ += time_.frameScaledDelta();
    // A small tolerance: 1/60 s at scale 0.2 adds up to 0.02 in six frames, give or take a bit.
    while (fixedAccumulator_ + 1e-9 >= Time::FixedStep) {
        fixedAccumulator_ -= Time::FixedStep;
        time_.setInFixedStep(true);
        runFixedStep();
        time_.setInFixedStep(false);
    }
    // The tolerance can let a step run up to 1e-9 early, which leaves a tiny negative remainder.
    if (fixedAccumulator_ < 0)
        fixedAccumulator_ = 0;

    for (auto& [type, s] : services_)
        s->onUpdate();
    runUpdates();
    scheduler_.runDueInvokes();
    scheduler_.resumeRoutines();
    for (auto& [type, s] : services_)
        s->onTweens();
    for (auto& [type, s] : services_)
        s->onFrameEnd();

    // Queued destroys wait until the frame's hooks are over, so an object that one hook destroys
    // is still there for the others. Compaction comes after this call and the scene loads because
    // both can blank list slots.
    applyDestroys();
    applySceneLoads();
    compactUpdateList();
    if (draw_)
        draw_();
}

void Engine::runStarts() {
    // Starts may enable further components; those start in this pass too.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i].get();
        if (!c)
            continue;
        // Cleared before the test below, so a component that was disabled while it waited is
        // queued again when it is next enabled.
        c->startQueued_ = false;
        if (c->started_ || !c->inEnabledState_)
            continue;
        c->started_ = true;
        guarded(*c, "onStart", [&] { c->onStart(); });
    }
    startQueue_.clear();
}

void Engine::runFixedStep() {
    // Taken before the loop: components that a hook enables are appended past count and wait for
    // the next step. Entries are blanked and not erased while the loop runs, so the indexes hold.
    size_t count = fixedList_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = fixedList_[i];
        if (!c || !c->started_ || !c->inEnabledState_)
            continue;
        guarded(*c, "onFixedUpdate", [&] { c->onFixedUpdate(); });
        // The base onFixedUpdate sets noFixedUpdate_. The slot is tested too, since the hook may
        // have disabled the component and so given the slot up already.
        if (c->noFixedUpdate_ && c->fixedSlot_ >= 0) {
            fixedList_[size_t(c->fixedSlot_)] = nullptr;
            c->fixedSlot_ = -1;
        }
    }
    for (auto& [type, s] : services_)
        s->onFixedStep(float(Time::FixedStep));
}

void Engine::runUpdates() {
    size_t count = updateList_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = updateList_[i];
        // A component enabled after runStarts can be in the list without being started; it is
        // passed over until its onStart has run in the next frame.
        if (!c || !c->started_ || !c->inEnabledState_)
            continue;
        guarded(*c, "onUpdate", [&] { c->onUpdate(); });
        if (c->noUpdate_ && c->updateSlot_ >= 0) {
            updateList_[size_t(c->updateSlot_)] = nullptr;
            c->updateSlot_ = -1;
        }
    }
}

void Engine::compactUpdateList() {
    // Moves the live entries down in order and rewrites their slots: [A, null, B] becomes [A, B],
    // and B's slot goes from 2 to 1. out never passes i, so no unread entry is overwritten.
    auto compact = [](std::vector<Component*>& list, int Component::*slot) {
        size_t out = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            Component* c = list[i];
            if (!c)
                continue;
            c->*slot = int(out);
            list[out++] = c;
        }
        list.resize(out);
    };
    compact(updateList_, &Component::updateSlot_);
    compact(fixedList_, &Component::fixedSlot_);
}

// --- lifecycle ---

void Engine::createComponent(Component& c) {
    if (c.created_)
        return;
    // Set before the hook, so an activation that is re-entered from onCreate does not create the
    // component twice.
    c.created_ = true;
    guarded(c, "onCreate", [&] { c.onCreate(); });
}

// The lists, slots and start queue are all up to date before onEnable runs, so the hook may
// disable its own component and leaveEnabledState will find the right entries.
void Engine::enterEnabledState(Component& c) {
    if (c.inEnabledState_ || c.destroyed_)
        return;
    c.inEnabledState_ = true;
    if (!c.noUpdate_) {
        c.updateSlot_ = int(updateList_.size());
        updateList_.push_back(&c);
    }
    if (!c.noFixedUpdate_) {
        c.fixedSlot_ = int(fixedList_.size());
        fixedList_.push_back(&c);
    }
    // startQueued_ keeps a component that is switched off and on several times before its start
    // from being queued twice.
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        startQueue_.push_back(Ref<Component>(&c));
    }
    guarded(c, "onEnable", [&] { c.onEnable(); });
}

void Engine::leaveEnabledState(Component& c) {
    if (!c.inEnabledState_)
        return;
    // Cleared before onDisable runs, so a nested call for the same component returns at once.
    c.inEnabledState_ = false;
    // The slot is blanked only if it still holds this component; a stale index would otherwise
    // drop another one from the list.
    if (c.updateSlot_ >= 0 && size_t(c.updateSlot_) < updateList_.size() &&
        updateList_[size_t(c.updateSlot_)] == &c)
        updateList_[size_t(c.updateSlot_)] = nullptr;
    c.updateSlot_ = -1;
    if (c.fixedSlot_ >= 0 && size_t(c.fixedSlot_) < fixedList_.size() &&
        fixedList_[size_t(c.fixedSlot_)] == &c)
        fixedList_[size_t(c.fixedSlot_)] = nullptr;
    c.fixedSlot_ = -1;
    guarded(c, "onDisable", [&] { c.onDisable(); });
}

void Engine::componentThrew(Component& c, std::string_view hook, std::string_view what) {
    const std::string path = c.object_ ? c.object_->path() : std::string("?");
    log::error("engine: " + c.typeName() + " on " + path + ": " + std::string(hook) + " threw (" +
               std::string(what) + "); the component is disabled");
    // Also makes objectActivated skip enterEnabledState when the hook that threw was onCreate.
    c.enabled_ = false;
    leaveEnabledState(c);
    scheduler_.forget(c);
}

// Creates and enables the object's components, then does the same for its active children. Calling
// it again adds nothing, because createComponent and enterEnabledState return when their work is
// already done. Components are visited by index since a hook may add more to the same object.
void Engine::objectActivated(GameObject& object) {
    // Parents first; a hook may deactivate what is being walked, so test at every step.
    if (!object.activeInHierarchy())
        return;
    Ref<GameObject> guard(&object);
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (!guard || !object.activeInHierarchy())
            return;
        createComponent(c);
        if (c.enabled_ && object.activeInHierarchy())
            enterEnabledState(c);
    }
    // A snapshot of Refs, since a hook in one child may add, move or destroy its siblings.
    std::vector<Ref<GameObject>> children;
    for (auto& ch : object.children_)
        children.emplace_back(ch.get());
    for (auto& ch : children)
        if (ch && ch->active_)
            objectActivated(*ch);
}

// Components leave the enabled state, but enabled_ keeps its value, so a later objectActivated can
// bring them back. Children whose own active_ is false were inactive already and are passed over.
void Engine::objectDeactivated(GameObject& object) {
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        leaveEnabledState(c);
        scheduler_.stopAll(c);
    }
    std::vector<Ref<GameObject>> children;
    for (auto& ch : object.children_)
        children.emplace_back(ch.get());
    for (auto& ch : children)
        if (ch && ch->active_)
            objectDeactivated(*ch);
}

// Any onDisable comes before onDestroy. A component that was never created gets no onDestroy but
// is still marked destroyed_, which makes enterEnabledState refuse it from then on.
void Engine::destroyComponentHooks(Component& c) {
    leaveEnabledState(c);
    scheduler_.forget(c);
    if (c.created_ && !c.destroyed_) {
        c.destroyed_ = true;
        guarded(c, "onDestroy", [&] { c.onDestroy(); });
    }
    c.destroyed_ = true;
}

// Takes ownership and frees the objects only after their hooks have run, so an onDestroy can still
// reach its parent and children.
void Engine::destroyTree(std::unique_ptr<GameObject> object) {
    // Disabled hooks parent first, destroyed hooks children first.
    std::vector<GameObject*> order;
    std::vector<GameObject*> stack{object.get()};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        order.push_back(o);
        // Pushed in reverse so that the first child is popped first. For A with children B and C,
        // order becomes A, B, C: onDisable runs in that order, onDestroy as C, B, A.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    for (GameObject* o : order)
        for (auto& c : o->components_) {
            leaveEnabledState(*c);
            scheduler_.forget(*c);
        }
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        for (auto& c : (*it)->components_)
            destroyComponentHooks(*c);
    object.reset();
}

void Engine::destroy(GameObject& object) {
    if (object.destroyQueued_)
        return;
    object.destroyQueued_ = true;
    destroyQueue_.emplace_back(&object);
}

void Engine::destroy(Component& component) {
    // Duplicates need no flag here: once the first entry has freed the component, the second Ref
    // reads as null in applyDestroys.
    componentDestroyQueue_.emplace_back(&component);
}

void Engine::applyDestroys() {
    // Moved out before any hook runs, so a component destroy requested by a hook in this pass
    // waits for the next frame's end. An object destroy requested by a hook in this first loop is
    // still handled below, because that queue is taken later.
    auto components = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (auto& ref : components) {
        Component* c = ref.get();
        if (!c)
            continue;
        destroyComponentHooks(*c);
        auto& list = c->gameObject().components_;
        // This frees the component, so c must not be dereferenced afterwards.
        std::erase_if(list, [c](auto& p) { return p.get() == c; });
        treeChanged();
    }
    auto objects = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& ref : objects) {
        GameObject* o = ref.get();
        // An object inside a tree that was freed earlier in this loop reads as null.
        if (!o)
            continue;
        std::unique_ptr<GameObject> owned;
        auto take = [&](std::vector<std::unique_ptr<GameObject>>& list) {
            auto it = std::find_if(list.begin(), list.end(), [o](auto& p) { return p.get() == o; });
            if (it != list.end()) {
                // The object leaves its owner's list before its hooks run, so searches made by
                // those hooks do not meet it.
                owned = std::move(*it);
                list.erase(it);
            }
        };
        if (o->parent_)
            take(o->parent_->children_);
        else {
            take(roots_);
            if (!owned)
                take(survivors_);
        }
        if (owned) {
            treeChanged();
            destroyTree(std::move(owned));
        }
    }
}

// --- scenes ---

void Engine::installScene(BuiltScene scene) {
    switchTo(std::move(scene));
}

// Replaces the scene's roots and leaves survivors_ alone. The old tree is torn down with its hooks
// before the new one is attached, and all new roots are attached before the first is activated, so
// an onCreate can already find objects under the other roots.
void Engine::switchTo(BuiltScene scene) {
    switching_ = true;
    treeChanged();
    auto old = std::move(roots_);
    roots_.clear();
    for (auto& r : old)
        destroyTree(std::move(r));
    roots_ = std::move(scene.roots);
    sceneName_ = scene.name;
    for (auto& r : roots_) {
        r->parent_ = nullptr;
        r->attachEngine(this);
    }
    switching_ = false;
    // Hooks may add or destroy roots, so the walk uses Refs taken beforehand. An object that a
    // hook makes with createObject is activated by that call and need not be in this list.
    std::vector<Ref<GameObject>> order;
    for (auto& r : roots_)
        order.emplace_back(r.get());
    for (auto& r : order)
        if (r && r->active_)
            objectActivated(*r);
    events_.emit("scene", {{"name", Value(sceneName_)}});
    for (auto& [type, s] : services_)
        s->onSceneLoaded();
}

bool Engine::loadSceneNow(std::string_view name) {
    SceneLoadResult r = catalog_->build(std::string(name), Registry::global());
    // Built before anything is torn down, so a failed build leaves the current scene running.
    if (!r.scene) {
        for (auto& e : r.errors)
            log::error(e);
        return false;
    }
    switchTo(std::move(*r.scene));
    return true;
}

void Engine::loadScene(std::string_view name) {
    // One name is kept, so a second call in the same frame replaces the first.
    pendingImmediate_ = std::string(name);
    hasPendingImmediate_ = true;
}

SceneLoad Engine::loadSceneAsync(std::string_view name) {
    auto s = std::make_shared<SceneLoad::State>();
    s->name = std::string(name);
    loads_.push_back(s);
    return SceneLoad(s);
}

void Engine::applySceneLoads() {
    if (hasPendingImmediate_) {
        // Cleared before the load, so a loadScene call from the new scene's hooks is kept for the
        // next frame.
        hasPendingImmediate_ = false;
        std::string name = std::move(pendingImmediate_);
        loadSceneNow(name);
    }
    // Each load takes loadFrames_ frames to reach 0.9, then switches at the end of the next frame
    // in which its activation is allowed.
    auto loads = loads_;
    for (auto& s : loads) {
        if (s->done)
            continue;
        ++s->framesElapsed;
        // With loadFrames_ at 3, progress reads 0.3 and 0.6 after the first two frames. The third
        // builds the scene and sets 0.9, and the fourth is the earliest that can switch.
        if (s->framesElapsed < loadFrames_) {
            s->progress = 0.9f * float(s->framesElapsed) / float(loadFrames_);
        } else if (!s->built) {
            SceneLoadResult r = catalog_->build(s->name, Registry::global());
            if (!r.scene) {
                for (auto& e : r.errors)
                    log::error(e);
                // A failed load is also done, so callers need failed() to tell it from a finished
                // one.
                s->failed = true;
                s->done = true;
                continue;
            }
            s->built = std::move(r.scene);
            s->progress = 0.9f;
        } else if (s->activationAllowed) {
            // Hooks run by the switch may call loadSceneAsync and grow loads_, which is why the
            // loop goes over a copy.
            switchTo(std::move(*s->built));
            s->built.reset();
            s->done = true;
        }
    }
    std::erase_if(loads_, [](auto& s) { return s->done; });
}

// --- objects ---

GameObject* Engine::createObject(std::string name) {
    auto o = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = o.get();
    raw->attachEngine(this);
    roots_.push_back(std::move(o));
    treeChanged();
    objectActivated(*raw);
    return raw;
}

namespace {

struct FieldCollector : Visitor {
    std::vector<std::pair<std::string, Value>> fields;
    void onField(const char* name, FieldAccess& a, FieldKind kind) override {
        if (kind != FieldKind::ClassWide)
            fields.emplace_back(name, a.get());
    }
};

struct FieldAssigner : Visitor {
    const std::map<std::string, Value>* values;
    void onField(const char* name, FieldAccess& a, FieldKind kind) override {
        if (kind == FieldKind::ClassWide)
            return;
        auto it = values->find(name);
        if (it == values->end())
            return;
        std::string error;
        if (!a.set(it->second, nullptr, error))
            log::warning("instantiate: field '" + std::string(name) + "': " + error);
    }
};

// Redirects references that point inside the copied tree to the matching copy and keeps those that
// point outside. If A refers to its child B and to an outside object X, the copy of A refers to
// the copy of B and still to X. Lists are handled element by element, nested ones too.
Value remap(const Value& v, const std::map<const GameObject*, GameObject*>& objects,
            const std::map<const Component*, Component*>& components) {
    if (v.isObject()) {
        auto it = objects.find(v.asObject());
        return it != objects.end() ? Value(it->second) : v;
    }
    if (v.isComponent()) {
        auto it = components.find(v.asComponent());
        return it != components.end() ? Value(it->second) : v;
    }
    if (v.isList()) {
        Value::List l;
        for (auto& x : v.asList())
            l.push_back(remap(x, objects, components));
        return Value(std::move(l));
    }
    return v;
}

}  // namespace

// Copies the structure and fills maps; no hook runs here. Field values are left to instantiate,
// because a field may refer to an object that comes later in the walk and is not in maps yet.
std::unique_ptr<GameObject> Engine::cloneTree(const GameObject& src, CloneMaps& maps) {
    auto copy = std::make_unique<GameObject>(src.name());
    copy->tag_ = src.tag_;
    copy->active_ = src.active_;
    copy->transform_.setLocalPosition(src.transform_.localPosition());
    copy->transform_.setLocalRotation(src.transform_.localRotation());
    copy->transform_.setLocalScale(src.transform_.localScale());
    maps.objects[&src] = copy.get();
    for (auto& c : src.components_) {
        // Made anew from the type name, so the copy goes through its own lifecycle. If that fails,
        // only this component is left out; the rest of the tree is still copied.
        auto made = Registry::global().create(c->typeName());
        if (!made) {
            log::warning("instantiate: " + src.path() +
                         ": a component of an unregistered type is not copied");
            continue;
        }
        made->enabled_ = c->enabled_;
        made->object_ = copy.get();
        maps.components[c.get()] = made.get();
        maps.pairs.emplace_back(c.get(), made.get());
        copy->components_.push_back(std::move(made));
    }
    for (auto& ch : src.children_) {
        auto childCopy = cloneTree(*ch, maps);
        childCopy->parent_ = copy.get();
        copy->children_.push_back(std::move(childCopy));
    }
    return copy;
}

GameObject* Engine::instantiate(const GameObject& original) {
    return instantiate(original, original.transform().position(), original.transform().rotation());
}

GameObject* Engine::instantiate(const GameObject& original, Vec3 position, Quat rotation) {
    CloneMaps maps;
    auto copy = cloneTree(original, maps);
    for (auto& [from, to] : maps.pairs) {
        FieldCollector collect;
        // visit is not const, but this visitor only reads the fields through get().
        const_cast<Component*>(from)->visit(collect);
        std::map<std::string, Value> values;
        for (auto& [name, v] : collect.fields)
            values[name] = remap(v, maps.objects, maps.components);
        FieldAssigner assign;
        assign.values = &values;
        to->visit(assign);
    }
    // The copy becomes a root without a parent, so its local position and rotation are the world
    // ones.
    copy->transform_.setLocalPosition(position);
    copy->transform_.setLocalRotation(rotation);
    copy->active_ = original.active_;
    GameObject* raw = copy.get();
    raw->attachEngine(this);
    roots_.push_back(std::move(copy));
    treeChanged();
    if (raw->active_)
        objectActivated(*raw);
    return raw;
}

void Engine::dontDestroyOnLoad(GameObject& object) {
    // survivors_ holds roots only, so a child is detached first; its whole subtree then moves with
    // it.
    if (object.parent_)
        object.setParent(nullptr, true);
    auto it =
        std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == &object; });
    if (it == roots_.end())
        return;  // already surviving
    object.survives_ = true;
    survivors_.push_back(std::move(*it));
    roots_.erase(it);
    treeChanged();
}

// Visits parents before children and scene roots before survivors, inactive objects included. It
// iterates the live vectors, so fn must not add, move or destroy objects.
void Engine::forEachObject(const std::function<void(GameObject&)>& fn) const {
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        fn(o);
        for (auto& c : o.children_)
            walk(*c);
    };
    for (auto& r : roots_)
        walk(*r);
    for (auto& r : survivors_)
        walk(*r);
}

// "/Hud/Panel/Score" gives "Hud" as first and "Panel/Score" as rest. When several roots share the
// first name, the search goes on to the next if the rest is not found under this one. Inactive
// objects match too.
GameObject* Engine::findByPath(std::string_view path) const {
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (auto* list : {&roots_, &survivors_})
        for (auto& r : *list)
            if (r->name_ == first) {
                if (rest.empty())
                    return r.get();
                if (GameObject* found = r->findChild(rest))
                    return found;
            }
    return nullptr;
}

GameObject* Engine::find(std::string_view nameOrPath) const {
    // Even "/Hud" takes this branch and so matches roots only. The first match decides: if it is
    // inactive the result is null, with no search for another.
    if (nameOrPath.find('/') != std::string_view::npos) {
        GameObject* o = findByPath(nameOrPath);
        return o && o->activeInHierarchy() ? o : nullptr;
    }
    GameObject* found = nullptr;
    // The walk cannot be cut short, so the test of found is what keeps the first match.
    forEachObject([&](GameObject& o) {
        if (!found && o.name_ == nameOrPath && o.activeInHierarchy())
            found = &o;
    });
    return found;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    forEachObject([&](GameObject& o) {
        if (!found && o.tag_ == tag && o.activeInHierarchy())
            found = &o;
    });
    return found;
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    forEachObject([&](GameObject& o) {
        if (o.tag_ == tag && o.activeInHierarchy())
            out.push_back(&o);
    });
    return out;
}

namespace {
template <class Fn>
void sendToComponents(GameObject& object, Fn&& fn) {
    if (!object.activeInHierarchy())
        return;
    // A handler may add or destroy components, so the loop uses Refs taken beforehand; a component
    // added meanwhile does not get this event.
    std::vector<Ref<Component>> snapshot;
    for (auto& c : object.components())
        snapshot.emplace_back(c.get());
    for (auto& ref : snapshot)
        if (Component* c = ref.get())
            fn(*c);
}
}  // namespace

void Engine::sendTriggerEnter(GameObject& object, Collider& other) {
    sendToComponents(object, [&](Component& c) {
        // enabled_ is not tested: a disabled component still gets the event if it was created and
        // its object is active. The other three senders use the same rule.
        if (c.created_ && !c.destroyed_)
            guarded(c, "onTriggerEnter", [&] { c.onTriggerEnter(other); });
    });
}
void Engine::sendTriggerStay(GameObject& object, Collider& other) {
    sendToComponents(object, [&](Component& c) {
        if (c.created_ && !c.destroyed_)
            guarded(c, "onTriggerStay", [&] { c.onTriggerStay(other); });
    });
}
void Engine::sendTriggerExit(GameObject& object, Collider& other) {
    sendToComponents(object, [&](Component& c) {
        if (c.created_ && !c.destroyed_)
            guarded(c, "onTriggerExit", [&] { c.onTriggerExit(other); });
    });
}
void Engine::sendCollisionEnter(GameObject& object, const Collision& collision) {
    sendToComponents(object, [&](Component& c) {
        if (c.created_ && !c.destroyed_)
            guarded(c, "onCollisionEnter", [&] { c.onCollisionEnter(collision); });
    });
}

}  // namespace mudlark::platform
