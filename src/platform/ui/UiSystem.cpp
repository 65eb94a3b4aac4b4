/*
 * Turns the frame's pointer and key events into button clicks and hold-button presses, and keeps
 * the widget draw order that hit tests read backwards. The order is cached in two steps: widget
 * lists per outermost canvas, rebuilt when the object tree's version changes, and one flat list,
 * laid out again when the sequence of enabled canvases changes. A pointer down stores its target
 * under the pointer's id, and the later up takes that entry out to release or click. Keys act on
 * the list of enabled hold buttons instead, and consult the pointer entries before releasing one.
 * Clicks and presses by path skip the hit test but check for blocked input, activity and
 * interactability themselves.
 */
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

// Tests the component's own flag only, not whether the object is active. Callers here pass objects
// found through the draw order, which holds active ones.
template <class T>
T* enabledComponent(const GameObject& o) {
    T* c = o.getComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

// Starts at the parent, so an object's own canvas does not count. A disabled canvas above does.
bool hasCanvasAncestor(const GameObject& o) {
    for (GameObject* p = o.parent(); p; p = p->parent())
        if (p->getComponent<Canvas>())
            return true;
    return false;
}

// Sibling indices from the scene root down to `o`; survivors come after the scene's roots, so
// these compare in the engine's walking order.
std::vector<size_t> scenePlace(const Engine& engine, const GameObject& o) {
    std::vector<size_t> place;
    const GameObject* at = &o;
    // Reads `at` by reference, so each call looks for the object the walk has reached. The list's
    // size means "not found", which the root lookup below relies on to turn to the survivors.
    auto indexIn = [&](const std::vector<std::unique_ptr<GameObject>>& list) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == at)
                return i;
        return list.size();
    };
    for (; at->parent(); at = at->parent())
        place.push_back(indexIn(at->parent()->children()));
    const size_t root = indexIn(engine.roots());
    // With 4 roots, the first survivor gets 4 and so sorts after root 3. The third child of the
    // second root ends up as {1, 2} once the leaf-first list is reversed.
    place.push_back(
        root < engine.roots().size() ? root : engine.roots().size() + indexIn(engine.survivors()));
    std::reverse(place.begin(), place.end());
    return place;
}

// Whether the widget stops a pointer press that lands on its rectangle.
bool catchesPress(const UiSystem::Widget& w) {
    if (!w.rect)
        return false;
    auto on = [](const Component* c) { return c && c->enabled(); };
    // An image or label catches presses only if marked, but an enabled button, hold button or
    // slider does so even when not interactable. That is how a greyed button still shields what
    // lies under it.
    return (on(w.image) && w.image->raycastTarget) || (on(w.text) && w.text->raycastTarget) ||
           on(w.button) || on(w.hold) || on(w.slider);
}

}  // namespace

void UiSystem::setScreenSize(int widthPixels, int heightPixels) {
    screen_ = ScreenMapping::forScreen(widthPixels, heightPixels);
}

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
    // Canvases and hold buttons of a scene that was there before this service.
    engine_.forEachObject([&](GameObject& o) {
        for (Canvas* c : o.getComponents<Canvas>())
            addCanvas(*c);
        for (HoldButton* h : o.getComponents<HoldButton>())
            if (h->isActiveAndEnabled())
                holdEnabled(*h);
    });
}

void UiSystem::addCanvas(Canvas& canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end())
        canvases_.emplace_back(&canvas);
    // Forces a rebuild at the next request for the draw order, even if the tree version has not
    // moved since the last one.
    builtVersion_ = ~uint64_t(0);
}

// The list holds plain pointers, so holdDisabled must be called before a listed component is
// destroyed. A second call for the same button changes nothing.
void UiSystem::holdEnabled(HoldButton& hold) {
    if (std::find(enabledHolds_.begin(), enabledHolds_.end(), &hold) == enabledHolds_.end())
        enabledHolds_.push_back(&hold);
}

void UiSystem::holdDisabled(HoldButton& hold) {
    std::erase(enabledHolds_, &hold);
}

// Adds the object before its children, which puts children on top. An inactive object cuts off its
// whole subtree, and a nested canvas's widgets stay in the outer canvas's list.
void UiSystem::appendWidgets(GameObject& o, const Canvas& canvas, std::vector<Widget>& out) const {
    if (!o.activeSelf())
        return;
    Widget w;
    w.object = &o;
    w.canvas = &canvas;
    // Fills a slot only while it is null, so the first component of each kind wins, enabled or
    // not. The cast's target type comes from the slot itself.
    auto first = [](auto*& slot, Component* c) {
        if (!slot)
            slot = dynamic_cast<std::remove_reference_t<decltype(slot)>>(c);
    };
    for (const auto& c : o.components()) {
        first(w.rect, c.get());
        first(w.image, c.get());
        first(w.text, c.get());
        first(w.button, c.get());
        first(w.hold, c.get());
        first(w.slider, c.get());
    }
    if (w.rect || w.image || w.text || w.button || w.hold || w.slider)
        out.push_back(w);
    for (const auto& child : o.children())
        appendWidgets(*child, canvas, out);
}

void UiSystem::rebuildLists() const {
    builtVersion_ = engine_.treeVersion();
    lists_.clear();
    laidOut_.clear();
    drawList_.clear();
    // Dead references must go first, as the loop below dereferences each one without a test.
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    for (const Ref<Canvas>& ref : canvases_) {
        Canvas* c = ref.get();
        GameObject& o = c->gameObject();
        // An object's first canvas stands for it; a canvas inside another draws in its order.
        if (o.getComponent<Canvas>() != c || !o.activeInHierarchy() || hasCanvasAncestor(o))
            continue;
        CanvasList list{c, scenePlace(engine_, o), {}};
        appendWidgets(o, *c, list.widgets);
        lists_.push_back(std::move(list));
    }
    // Places compare index by index, so {0, 5} comes before {1}. This scene order is what the
    // later stable sort falls back on for ties.
    std::sort(lists_.begin(), lists_.end(),
              [](const CanvasList& a, const CanvasList& b) { return a.scenePlace < b.scenePlace; });
}

const std::vector<UiSystem::Widget>& UiSystem::widgetsInDrawOrder() const {
    if (builtVersion_ != engine_.treeVersion())
        rebuildLists();
    order_.clear();
    // The enabled flag and sortOrder are read afresh on each call, so changing them needs no
    // notice to this service. Sort orders 5, 0, 5 give the index order 1, 0, 2.
    for (size_t i = 0; i < lists_.size(); ++i)
        if (lists_[i].canvas->enabled())
            order_.push_back(i);
    std::stable_sort(order_.begin(), order_.end(), [this](size_t a, size_t b) {
        return lists_[a].canvas->sortOrder < lists_[b].canvas->sortOrder;
    });
    // A rebuild empties laidOut_, so the same indices over new lists are still laid out again. If
    // no canvas is enabled after a rebuild, both are empty and so is drawList_.
    if (order_ != laidOut_) {
        drawList_.clear();
        for (size_t i : order_)
            drawList_.insert(drawList_.end(), lists_[i].widgets.begin(), lists_[i].widgets.end());
        laidOut_ = order_;
    }
    return drawList_;
}

GameObject* UiSystem::widgetAt(Vec2 point) const {
    const std::vector<Widget>& widgets = widgetsInDrawOrder();
    // Walks from the last drawn to the first, so the first hit is the topmost. catchesPress comes
    // first because it rejects widgets without a rectangle.
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
        if (catchesPress(*it) && canvasRectOf(*it->object).contains(point))
            return it->object;
    return nullptr;
}

GameObject* UiSystem::receiverAt(Vec2 point) const {
    for (GameObject* o = widgetAt(point); o; o = o->parent()) {
        auto* button = enabledComponent<Button>(*o);
        auto* hold = enabledComponent<HoldButton>(*o);
        // The first enabled Button or HoldButton on the way up decides. If it is not interactable
        // the press is lost, not passed to one further up.
        if (button || hold)
            return (button && button->interactable) || (hold && hold->interactable) ? o : nullptr;
        // The canvas's own object has been tested by now; the climb does not go beyond it.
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
    // Moves leave the press alone: it keeps its target wherever the pointer wanders, and only the
    // position at the up decides a click.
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
        // An object with both a Button and a HoldButton gets both entries, so one press can hold
        // it and then click it.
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
    // The entry is copied and erased before release and click run, so whatever they set off finds
    // this pointer already up.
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
    // Stops at the first key that changed; frames without one skip the name lookups below.
    for (size_t k = 0; k < size_t(Key::Count) && !anyChange; ++k)
        anyChange = in.keyDown(Key(k)) || in.keyUp(Key(k));
    if (!anyChange)
        return;

    // A copy (only on frames with a key change), so the loop stands whatever a press sets off.
    const std::vector<HoldButton*> holds = enabledHolds_;
    for (HoldButton* h : holds) {
        if (h->keys.empty())
            continue;
        bool down = false, up = false, held = false;
        for (const std::string& name : h->keys) {
            const std::vector<Key> keys = in.keysNamed(name);
            // The insert succeeds once per name, so an unknown key is logged a single time however
            // many hold buttons use it.
            if (keys.empty() && unknownKeysLogged_.insert(name).second)
                log::warning("ui: [" + h->gameObject().path() + "] HoldButton: unknown key '" +
                             name + "'");
            for (Key key : keys) {
                down = down || in.keyDown(key);
                up = up || in.keyUp(key);
                held = held || in.keyHeld(key);
            }
        }
        // Press comes before release, so a key that goes down and up within one frame yields both.
        // With two keys bound, letting go of one while the other is held keeps the press.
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
    // Fetched whether enabled or not, so a disabled button gets its own reason below. The checks
    // run in order and the first failure sets whyNot.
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
    // From here the result is the button's own, and whyNot is left as it was.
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
    // No pointer entry is made, so heldByPointer does not count this press, and a bound key going
    // up can end it.
    h->press();
    return true;
}

// Checks neither blocked input nor the active and enabled state, so a press can be ended after any
// of these has changed.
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
    // Ids start at 1 and are not reused, so a holder can keep 0 for "none".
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
    // Because the copy is walked, an observer removed during the round is still told of this
    // click, and one added hears only of later ones.
    for (const auto& o : observers)
        o.second(button);
}

}  // namespace mudlark::platform
