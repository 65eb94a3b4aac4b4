// The interface's kept lists: after every kind of change to the object tree the widgets in draw
// order are what a full walk of the scene gives, and keys reach exactly the hold buttons that are
// active and enabled.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRegistration.h"
#include "platform/ui/UiSystem.h"

namespace mudlark::platform {
namespace {

constexpr double Frame = 1.0 / 60.0;

// Destroys its target from inside a frame's per-frame step, once.
class DestroyOnUpdate : public Component {
public:
    Ref<GameObject> target;
    std::vector<std::string> seenMidFrame;  // the draw order as the step saw it
    // The draw order is read right after the destroy call, within the same step, to record that
    // the object stays listed until the frame ends. Resetting the target makes later updates do
    // nothing.
    void onUpdate() override {
        if (GameObject* t = target.get()) {
            engine().destroy(*t);
            for (const auto& w : engine().service<UiSystem>()->widgetsInDrawOrder())
                seenMidFrame.push_back(w.object->path());
            target.reset();
        }
    }
};

// The draw order worked out from scratch: outermost active canvases (enabled, with no canvas
// above them) by sortOrder, ties in scene order; inside each, active objects parents first, that
// carry a widget component. Each line: object path, the canvas it draws with.
std::vector<std::string> fullWalk(const Engine& engine) {
    std::vector<std::pair<GameObject*, Canvas*>> canvases;
    engine.forEachObject([&](GameObject& o) {
        auto* c = o.getComponent<Canvas>();
        // A canvas above counts even when it is disabled, since only its presence is asked for.
        // While /Back is disabled, the canvas on /Back/Panel/Sub therefore does not become an
        // outermost one, and nothing below it is drawn.
        bool nested = false;
        for (GameObject* p = o.parent(); p; p = p->parent())
            nested = nested || p->getComponent<Canvas>();
        if (c && c->enabled() && o.activeInHierarchy() && !nested)
            canvases.emplace_back(&o, c);
    });
    // The sort must be stable: forEachObject supplies scene order, and canvases with equal
    // sortOrder keep it.
    std::stable_sort(canvases.begin(), canvases.end(), [](const auto& a, const auto& b) {
        return a.second->sortOrder < b.second->sortOrder;
    });
    std::vector<std::string> out;
    std::function<void(GameObject&, GameObject&)> walk = [&](GameObject& o, GameObject& canvas) {
        // Checking the object's own flag is enough. The walk starts at a canvas that is active in
        // the hierarchy and goes down only through active objects.
        if (!o.activeSelf())
            return;
        // An object without a widget is not listed, but its children are still visited. `canvas`
        // is passed down unchanged, so the slider below the nested canvas is listed as
        // "/Back/Panel/Sub/Gauge @/Back".
        if (o.getComponent<RectTransform>() || o.getComponent<Image>() || o.getComponent<Text>() ||
            o.getComponent<Button>() || o.getComponent<HoldButton>() || o.getComponent<Slider>())
            out.push_back(o.path() + " @" + canvas.path());
        for (const auto& child : o.children())
            walk(*child, canvas);
    };
    // The canvas object itself is the first one visited, so a widget on it comes before those of
    // its children.
    for (auto& [object, canvas] : canvases)
        walk(*object, *object);
    return out;
}

// The kept list in the same form; a widget whose component pointers are not its object's first
// components of each kind is marked.
std::vector<std::string> kept(const UiSystem& ui) {
    std::vector<std::string> out;
    for (const UiSystem::Widget& w : ui.widgetsInDrawOrder()) {
        const GameObject& o = *w.object;
        // Deep carries two Images. If the list pointed to the second, or still to one that was
        // destroyed, the mark would be added and the line could not match fullWalk, which never
        // writes it.
        const bool typed =
            w.rect == o.getComponent<RectTransform>() && w.image == o.getComponent<Image>() &&
            w.text == o.getComponent<Text>() && w.button == o.getComponent<Button>() &&
            w.hold == o.getComponent<HoldButton>() && w.slider == o.getComponent<Slider>();
        out.push_back(o.path() + " @" + w.canvas->gameObject().path() +
                      (typed ? "" : " (wrong components)"));
    }
    return out;
}

// Supplies an engine whose interface service exists before any scene is loaded, so its lists have
// to follow each change as it happens. Tests load the scene themselves and reach its objects by
// path.
class UiDrawOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Done before a test loads the scene, whose text names components by type. The registry is
        // global while SetUp runs for each test, so in one process the same types are registered
        // again and again.
        registerUiComponents(Registry::global());
        Registry::global().add<DestroyOnUpdate>("UiTestDestroyOnUpdate");
        // Screens gathers the awkward cases: a nested canvas whose sortOrder of 99 must not count,
        // an object with two Images, an inactive widget, an object with two canvases of which the
        // first, with 5, decides, and a canvas below a plain object. HudRoot, at -1, is drawn
        // before Front, at 5. Other is a small scene to switch to.
        engine.setCatalog(SceneCatalog::fromTexts({{"Screens", R"({"name": "Screens", "objects": [
            {"name": "Back", "components": [{"type": "Canvas"}], "children": [
              {"name": "Panel", "components": [{"type": "RectTransform"}], "children": [
                {"name": "Title", "components": [{"type": "Text"}]},
                {"name": "Play", "components": [{"type": "RectTransform"}, {"type": "Image"},
                                                {"type": "Button"}],
                 "children": [{"name": "Caption", "components": [{"type": "Text"}]}]},
                {"name": "Sub", "components": [{"type": "Canvas", "fields": {"sortOrder": 99}}],
                 "children": [{"name": "Gauge", "components": [{"type": "Slider"}]}]}]},
              {"name": "Plain", "children": [
                {"name": "Deep", "components": [{"type": "Image"}, {"type": "Image"}]}]},
              {"name": "Hidden", "active": false, "components": [{"type": "Image"}]}]},
            {"name": "Front", "components": [{"type": "Canvas", "fields": {"sortOrder": 5}},
                                              {"type": "Canvas", "fields": {"sortOrder": -9}}],
             "children": [{"name": "Dialog", "components": [{"type": "Image"}], "children": [
               {"name": "Ok", "components": [{"type": "RectTransform"}, {"type": "Button"}]}]}]},
            {"name": "Tie", "components": [{"type": "Canvas"}], "children": [
              {"name": "Badge", "components": [{"type": "Image"}]}]},
            {"name": "World", "children": [
              {"name": "Prop"},
              {"name": "HudRoot", "components": [{"type": "Canvas", "fields": {"sortOrder": -1}}],
               "children": [{"name": "Pedal", "components": [{"type": "HoldButton"}]}]}]}]})"},
                                                   {"Other", R"({"name": "Other", "objects": [
            {"name": "Menu", "components": [{"type": "Canvas", "fields": {"sortOrder": 1}}],
             "children": [{"name": "Start", "components": [{"type": "Button"}]}]}]})"}}));
        // The engine owns the service; `ui` only points to it and is valid as long as the engine
        // is.
        ui = &engine.addService(std::make_unique<UiSystem>(engine));
    }

    // Also finds objects that are inactive, which the steps rely on when they switch /Back/Panel
    // on again.
    GameObject* at(const char* path) { return engine.findByPath(path); }

    Engine engine;
    UiSystem* ui = nullptr;
};

TEST_F(UiDrawOrderTest, KeptListsMatchAFullWalkAfterEveryKindOfChange) {
    ASSERT_TRUE(engine.loadSceneNow("Screens"));
    GameObject* bin = nullptr;  // where a moved object waits on its way back
    struct Step {
        const char* change;
        std::function<void()> apply;
    };
    // The steps build on one another: each changes the tree the earlier ones left, and its paths
    // hold only at that point. Play, for example, moves under /Front/Dialog before Dialog is
    // destroyed. Moving or removing a step can break those after it.
    const std::vector<Step> steps = {
        {"scene loaded", [] {}},
        {"a frame", [&] { engine.frame(Frame); }},
        {"child object added",
         [&] { at("/Back/Panel")->createChild("New")->addComponent<Image>(); }},
        {"widget component added to a plain object",
         [&] { at("/Back/Plain")->addComponent<Text>(); }},
        {"parent deactivated", [&] { at("/Back/Panel")->setActive(false); }},
        {"child deactivated under an inactive parent",
         [&] { at("/Back/Panel/Title")->setActive(false); }},
        {"parent activated", [&] { at("/Back/Panel")->setActive(true); }},
        {"hidden object shown", [&] { at("/Back/Hidden")->setActive(true); }},
        {"canvas object deactivated", [&] { at("/Front")->setActive(false); }},
        {"canvas object activated", [&] { at("/Front")->setActive(true); }},
        {"canvas component disabled",
         [&] { at("/Back")->getComponent<Canvas>()->setEnabled(false); }},
        {"canvas component enabled",
         [&] { at("/Back")->getComponent<Canvas>()->setEnabled(true); }},
        {"sort order raised", [&] { at("/Tie")->getComponent<Canvas>()->sortOrder = 10; }},
        {"sort order tied again", [&] { at("/Tie")->getComponent<Canvas>()->sortOrder = 0; }},
        {"reparented between canvases",
         [&] { at("/Back/Panel/Play")->setParent(at("/Front/Dialog")); }},
        {"reparented out of every canvas", [&] { at("/Tie/Badge")->setParent(at("/World")); }},
        {"moved to the end of its siblings",
         [&] {
             // The pointer is kept because the path no longer fits once the object has no parent.
             // Detaching and attaching again puts Title behind its siblings, so the draw order
             // changes though the set of widgets does not.
             bin = at("/Back/Panel/Title");
             bin->setParent(nullptr);
             bin->setParent(at("/Back/Panel"));
         }},
        {"widget component destroyed",
         [&] {
             // Only the first of Deep's two Images goes. The object stays in the list, but its
             // entry must now point to the remaining Image.
             engine.destroy(*at("/Back/Plain/Deep")->getComponent<Image>());
             // Destruction takes effect at the end of a frame, so one has to run before the lists
             // are compared.
             engine.frame(Frame);
         }},
        {"object destroyed during a frame",
         [&] {
             // The first frame runs the component's update, which destroys Dialog and notes the
             // draw order; by the comparison after the second, Dialog must be gone from the list.
             auto* d = at("/World/Prop")->addComponent<DestroyOnUpdate>();
             d->target = at("/Front/Dialog");
             engine.frame(Frame);
             engine.frame(Frame);
             // Until the frame's end the destroyed object is still drawn.
             EXPECT_NE(std::find(d->seenMidFrame.begin(), d->seenMidFrame.end(), "/Front/Dialog"),
                       d->seenMidFrame.end());
         }},
        {"canvas added above a canvas", [&] { at("/World")->addComponent<Canvas>(); }},
        {"nested canvas destroyed",
         [&] {
             // The step before gave /World a canvas, so this one is nested and draws nothing of
             // its own. Removing it must leave Pedal listed under /World.
             engine.destroy(*at("/World/HudRoot")->getComponent<Canvas>());
             engine.frame(Frame);
         }},
        {"canvas instantiated", [&] { engine.instantiate(*at("/Back")); }},
        {"new root object with a canvas added later",
         [&] {
             // Created last, it would come last in scene order; its sortOrder of -5 has to bring
             // it ahead of canvases such as Front at 5.
             GameObject* late = engine.createObject("Late");
             late->addComponent<Canvas>()->sortOrder = -5;
             late->createChild("Tag")->addComponent<Text>();
         }},
        {"widget added to a canvas object", [&] { at("/Tie")->addComponent<Image>(); }},
        {"canvas kept through scene changes", [&] { engine.dontDestroyOnLoad(*at("/Tie")); }},
        {"scene switched", [&] { ASSERT_TRUE(engine.loadSceneNow("Other")); }},
        {"scene switched back", [&] { ASSERT_TRUE(engine.loadSceneNow("Screens")); }},
        {"another frame", [&] { engine.frame(Frame); }},
    };
    // Many steps run no frame before the comparison, so the kept list must be right whenever it is
    // read, not just after a frame. EXPECT lets the remaining steps run after a mismatch, and the
    // message names the change that caused it.
    for (const Step& step : steps) {
        step.apply();
        EXPECT_EQ(kept(*ui), fullWalk(engine)) << "after: " << step.change;
    }
}

TEST_F(UiDrawOrderTest, AServiceAddedAfterTheSceneFindsItsCanvasesAndHoldButtons) {
    // A separate engine, because the fixture's already has its interface service. The component
    // types are known to it through the global registry that SetUp filled.
    Engine late;
    late.setCatalog(SceneCatalog::fromTexts({{"Pad", R"({"name": "Pad", "objects": [
        {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
          {"name": "Gas", "components": [{"type": "HoldButton", "fields": {"keys": ["up"]}}]}]}]})"}}));
    ASSERT_TRUE(late.loadSceneNow("Pad"));
    // The scene is already there, so the service gets no news of its objects being added and has
    // to collect the canvases and hold buttons itself.
    auto& lateUi = late.addService(std::make_unique<UiSystem>(late));
    EXPECT_EQ(kept(lateUi), fullWalk(late));
    // The comparison above covers only the widgets; the key press shows that the hold button was
    // found for key input too.
    late.input().queueKeyDown(Key::Up);
    late.frame(Frame);
    EXPECT_TRUE(late.findByPath("/Hud/Gas")->getComponent<HoldButton>()->pressing);
}

TEST_F(UiDrawOrderTest, KeysReachTheHoldButtonsThatAreActiveAndEnabledNow) {
    ASSERT_TRUE(engine.loadSceneNow("Screens"));
    GameObject* pedal = at("/World/HudRoot/Pedal");
    auto* hold = pedal->getComponent<HoldButton>();
    // Pedal has no keys in the scene text, so it is bound here to the key the cases press.
    hold->keys = {"up"};
    // The hold buttons a key press leaves pressed, by path.
    auto pressedByKey = [&] {
        // A key press is queued and takes effect in the next frame. The result is noted while the
        // key is down; then it is released and another frame runs, so the next case starts with
        // nothing pressed.
        engine.input().queueKeyDown(Key::Up);
        engine.frame(Frame);
        std::vector<std::string> pressed;
        // Collected from the scene itself, not from the interface's list, so a button that got the
        // key wrongly would appear as an extra path.
        engine.forEachObject([&](GameObject& o) {
            for (HoldButton* h : o.getComponents<HoldButton>())
                if (h->pressing)
                    pressed.push_back(o.path());
        });
        engine.input().queueKeyUp(Key::Up);
        engine.frame(Frame);
        return pressed;
    };
    using Paths = std::vector<std::string>;
    struct Case {
        const char* state;
        std::function<void()> apply;
        Paths pressed;
    };
    // Each case goes on from the state the one before left. `hold` and `pedal` stay valid
    // throughout, because Pedal is switched off and moved but never destroyed.
    const std::vector<Case> cases = {
        {"active", [] {}, {"/World/HudRoot/Pedal"}},
        {"its parent deactivated", [&] { at("/World/HudRoot")->setActive(false); }, {}},
        {"its parent activated again",
         [&] { at("/World/HudRoot")->setActive(true); },
         {"/World/HudRoot/Pedal"}},
        {"disabled", [&] { hold->setEnabled(false); }, {}},
        {"enabled again", [&] { hold->setEnabled(true); }, {"/World/HudRoot/Pedal"}},
        {"moved under another canvas", [&] { pedal->setParent(at("/Front")); }, {"/Front/Pedal"}},
        {"a second one added",
         [&] { at("/Front")->createChild("Brake")->addComponent<HoldButton>()->keys = {"up"}; },
         {"/Front/Pedal", "/Front/Brake"}},
        {"the second one destroyed",
         [&] {
             engine.destroy(*at("/Front/Brake"));
             // Lets the destruction take effect before the key is pressed.
             engine.frame(Frame);
         },
         {"/Front/Pedal"}},
    };
    for (const Case& c : cases) {
        c.apply();
        // The order of the paths counts too: Pedal was moved under /Front before Brake was created
        // there, so it comes first.
        EXPECT_EQ(pressedByKey(), c.pressed) << c.state;
    }
}

}  // namespace
}  // namespace mudlark::platform
