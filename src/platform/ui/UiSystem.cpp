#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <optional>

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace mudlark::platform {

namespace {

template <class T>
T* enabledComponent(const GameObject& o) {
    T* c = o.getComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

bool hasCanvasAncestor(const GameObject& o) {
    for (GameObject* p = o.parent(); p; p = p->parent())
        if (p->getComponent<Canvas>())
            return true;
    return false;
}

// Whether the object stops a pointer press that lands on its rectangle.
bool catchesPress(const GameObject& o) {
    if (!o.getComponent<RectTransform>())
        return false;
    if (auto* img = enabledComponent<Image>(o); img && img->raycastTarget)
        return true;
    if (auto* txt = enabledComponent<Text>(o); txt && txt->raycastTarget)
        return true;
    return enabledComponent<Button>(o) || enabledComponent<HoldButton>(o) ||
           enabledComponent<Slider>(o);
}

void walkActive(GameObject& o, const Canvas& canvas,
                const std::function<void(GameObject&, const Canvas&)>& fn) {
    if (!o.activeSelf())
        return;
    fn(o, canvas);
    for (size_t i = 0; i < o.children().size(); ++i)
        if (GameObject* c = o.child(i))
            walkActive(*c, canvas, fn);
}

}  // namespace

void UiSystem::setScreenSize(int widthPixels, int heightPixels) {
    screen_ = ScreenMapping::forScreen(widthPixels, heightPixels);
}

void UiSystem::forEachInDrawOrder(const std::function<void(GameObject&, const Canvas&)>& fn) const {
    std::vector<std::pair<GameObject*, Canvas*>> canvases;
    engine_.forEachObject([&](GameObject& o) {
        if (auto* c = o.getComponent<Canvas>();
            c && c->enabled() && o.activeInHierarchy() && !hasCanvasAncestor(o))
            canvases.emplace_back(&o, c);
    });
    std::stable_sort(canvases.begin(), canvases.end(), [](const auto& a, const auto& b) {
        return a.second->sortOrder < b.second->sortOrder;
    });
    for (auto& [object, canvas] : canvases)
        walkActive(*object, *canvas, fn);
}

GameObject* UiSystem::widgetAt(Vec2 point) const {
    GameObject* top = nullptr;
    forEachInDrawOrder([&](GameObject& o, const Canvas&) {
        if (catchesPress(o) && canvasRectOf(o).contains(point))
            top = &o;
    });
    return top;
}

GameObject* UiSystem::receiverAt(Vec2 point) const {
    for (GameObject* o = widgetAt(point); o; o = o->parent()) {
        auto* button = enabledComponent<Button>(*o);
        auto* hold = enabledComponent<HoldButton>(*o);
        if (button || hold)
            return (button && button->interactable) || (hold && hold->interactable) ? o : nullptr;
        if (o->getComponent<Canvas>())
            break;
    }
    return nullptr;
}

Button* UiSystem::pressedButton(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.button.get();
}

void UiSystem::onUpdate() {
    if (engine_.input().blocked()) {
        for (auto& [id, state] : pointers_)
            if (HoldButton* h = state.hold.get())
                h->release();
        pointers_.clear();
    }
    for (const PointerEvent& e : engine_.input().pointerEvents())
        handlePointer(e);
    handleKeys();
}

void UiSystem::handlePointer(const PointerEvent& e) {
    if (e.kind == PointerEvent::Kind::Move)
        return;
    if (e.kind == PointerEvent::Kind::Down) {
        // A second down without an up in between: the first press is over.
        if (auto it = pointers_.find(e.pointerId); it != pointers_.end()) {
            if (HoldButton* h = it->second.hold.get())
                h->release();
            pointers_.erase(it);
        }
        GameObject* target = receiverAt(e.position);
        if (!target)
            return;
        PointerState state;
        if (auto* b = enabledComponent<Button>(*target); b && b->interactable)
            state.button = b;
        if (auto* h = enabledComponent<HoldButton>(*target); h && h->interactable) {
            h->press();
            state.hold = h;
        }
        pointers_[e.pointerId] = state;
        return;
    }
    auto it = pointers_.find(e.pointerId);
    if (it == pointers_.end())
        return;
    const PointerState state = it->second;
    pointers_.erase(it);
    if (HoldButton* h = state.hold.get())
        h->release();
    if (Button* b = state.button.get())
        if (receiverAt(e.position) == &b->gameObject())
            b->click();
}

bool UiSystem::heldByPointer(const HoldButton& hold) const {
    for (const auto& [id, state] : pointers_)
        if (state.hold.get() == &hold)
            return true;
    return false;
}

void UiSystem::handleKeys() {
    const Input& in = engine_.input();
    bool anyChange = false;
    for (size_t k = 0; k < size_t(Key::Count) && !anyChange; ++k)
        anyChange = in.keyDown(Key(k)) || in.keyUp(Key(k));
    if (!anyChange)
        return;

    std::vector<HoldButton*> holds;
    engine_.forEachObject([&](GameObject& o) {
        for (auto* h : o.getComponents<HoldButton>())
            if (!h->keys.empty() && h->isActiveAndEnabled())
                holds.push_back(h);
    });
    for (HoldButton* h : holds) {
        bool down = false, up = false, held = false;
        for (const std::string& name : h->keys) {
            const std::vector<Key> keys = in.keysNamed(name);
            if (keys.empty() && unknownKeysLogged_.insert(name).second)
                log::warning("ui: [" + h->gameObject().path() + "] HoldButton: unknown key '" +
                             name + "'");
            for (Key key : keys) {
                down = down || in.keyDown(key);
                up = up || in.keyUp(key);
                held = held || in.keyHeld(key);
            }
        }
        if (down)
            h->press();
        if (up && !held && !heldByPointer(*h))
            h->release();
    }
}

namespace {

bool refusedWhileBlocked(Engine& engine, std::string& whyNot) {
    if (!engine.input().blocked())
        return false;
    whyNot = "a full-screen ad covers the screen";
    return true;
}

}  // namespace

bool UiSystem::click(GameObject& object, std::string& whyNot) {
    if (refusedWhileBlocked(engine_, whyNot))
        return false;
    auto* b = object.getComponent<Button>();
    if (!b) {
        whyNot = object.path() + " has no Button" +
                 (object.getComponent<HoldButton>() ? " (it is a hold button: press it)" : "");
        return false;
    }
    if (!object.activeInHierarchy()) {
        whyNot = object.path() + " is not active";
        return false;
    }
    if (!b->enabled()) {
        whyNot = object.path() + ": its Button is disabled";
        return false;
    }
    if (!b->interactable) {
        whyNot = object.path() + " is not interactable";
        return false;
    }
    return b->click();
}

bool UiSystem::press(GameObject& object, std::string& whyNot) {
    if (refusedWhileBlocked(engine_, whyNot))
        return false;
    auto* h = object.getComponent<HoldButton>();
    if (!h) {
        whyNot = object.path() + " has no HoldButton";
        return false;
    }
    if (!object.activeInHierarchy()) {
        whyNot = object.path() + " is not active";
        return false;
    }
    if (!h->enabled()) {
        whyNot = object.path() + ": its HoldButton is disabled";
        return false;
    }
    if (!h->interactable) {
        whyNot = object.path() + " is not interactable";
        return false;
    }
    h->press();
    return true;
}

bool UiSystem::release(GameObject& object, std::string& whyNot) {
    auto* h = object.getComponent<HoldButton>();
    if (!h) {
        whyNot = object.path() + " has no HoldButton";
        return false;
    }
    h->release();
    return true;
}

int UiSystem::addClickObserver(std::function<void(Button&)> observer) {
    const int id = nextClickObserver_++;
    clickObservers_.emplace_back(id, std::move(observer));
    return id;
}

void UiSystem::removeClickObserver(int id) {
    std::erase_if(clickObservers_, [id](const auto& o) { return o.first == id; });
}

void UiSystem::noteClick(Button& button) {
    // A copy: an observer may remove itself or add another.
    const auto observers = clickObservers_;
    for (const auto& o : observers)
        o.second(button);
}

}  // namespace mudlark::platform
