// User-interface widgets and the UI service: clamped values, rectangle layout, clicks (by code,
// by pointer, by the runner), hit testing in draw order, hold buttons by pointer and key.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFocus.h"
#include "platform/ui/UiRegistration.h"
#include "platform/ui/UiSystem.h"

namespace mudlark::platform {
namespace {

// One sixtieth of a second, the step the tests hand to engine.frame. Input is queued first and a
// frame is run after it, because the widgets react to queued input during the frame.
constexpr double Frame = 1.0 / 60.0;

// A component with an operation for scene bindings to call.
class ClickTarget : public Component {
public:
    // Arguments received by Hit in call order, so a test can check both how often it ran and with
    // what value.
    std::vector<int> calls;
    void visit(Visitor& v) override {
        // The lambda captures this, so the function handed to the visitor may be called just as
        // long as the component lives.
        v.operation("Hit", std::function<void(int)>([this](int n) { calls.push_back(n); }));
    }
};

// Gives a test an engine with the UI and focus services plus helpers that build widgets and feed
// input. Widgets hang under a canvas object, input goes through the engine's queue, and results
// are read from a log of clicked names, from a hold button's pressing flag or from the focused
// button. Positions are canvas units with y running up, on a canvas of 1920 by 1080 unless a test
// sets another screen size.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Scenes name components by type string, so the types must be registered before a test
        // loads one. The registry is global and SetUp runs per test, so registering the same names
        // again within one process has to be accepted.
        registerUiComponents(Registry::global());
        Registry::global().add<ClickTarget>("UiTestClickTarget");
        // The engine takes ownership of the service and the fixture keeps a plain pointer to it.
        // UiSystem has to come first because UiFocus is constructed with a reference to it.
        ui = &engine.addService(std::make_unique<UiSystem>(engine));
        focus = &engine.addService(std::make_unique<UiFocus>(engine, *ui));
    }

    // Canvases with the same sortOrder stack in creation order, so the order in which a test makes
    // them matters for hit testing.
    GameObject* makeCanvas(const char* name = "Canvas", int sortOrder = 0) {
        GameObject* c = engine.createObject(name);
        c->addComponent<Canvas>()->sortOrder = sortOrder;
        return c;
    }

    // A widget at a fixed place on the canvas (anchored to its bottom-left corner).
    static RectTransform* place(GameObject& o, Vec2 min, Vec2 size) {
        auto* rt = o.addComponent<RectTransform>();
        // With both anchors and the pivot at zero, the position is the rectangle's own bottom-left
        // corner and sizeDelta is its whole size. A min of {100, 100} with a size of {200, 200}
        // covers 100 to 300 on both axes. Under a parent that has a rectangle, min counts from
        // that parent's bottom-left corner.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = {min.x, min.y, 0};
        rt->sizeDelta = size;
        return rt;
    }

    // Makes a child object with a placed Button. The object is added last among its siblings, so
    // it lies on top of the ones made before it.
    Button* button(GameObject& parent, const char* name, Vec2 min, Vec2 size,
                   std::vector<std::string>* log = nullptr) {
        GameObject* o = parent.createChild(name);
        place(*o, min, size);
        auto* b = o->addComponent<Button>();
        // The listener keeps the raw log and name pointers, so both must outlive the button's
        // clicks; the tests pass string literals and a local vector. Without a log the button has
        // no listener and a click leaves no record.
        if (log)
            b->addListener([log, name] { log->push_back(name); });
        return b;
    }

    // A key down for a frame, then up.
    void key(Key k) {
        engine.input().queueKeyDown(k);
        engine.frame(Frame);
        engine.input().queueKeyUp(k);
        engine.frame(Frame);
    }

    // Press and release are queued together and handled in one frame, so a click must come through
    // even when no frame separates the two. The pointer id is 0 and the position uses the same
    // canvas units as place.
    void tap(Vec2 at) {
        engine.input().queuePointer({PointerEvent::Kind::Down, at, 0});
        engine.input().queuePointer({PointerEvent::Kind::Up, at, 0});
        engine.frame(Frame);
    }

    // Owns the services and objects that the plain pointers below and in the tests refer to, so
    // those pointers are valid for as long as this member is.
    Engine engine;
    UiSystem* ui = nullptr;
    UiFocus* focus = nullptr;

    // An engine of its own with the UI services and a canvas, for one case of a table.
    struct Screen {
        // Members are initialised in declaration order and this struct depends on it: ui needs the
        // engine, focus needs both, and the canvas is created in the engine. Keep the engine
        // first. A new Screen per case also keeps the focus remembered in one case out of the
        // next.
        Engine engine;
        UiSystem& ui = engine.addService(std::make_unique<UiSystem>(engine));
        UiFocus& focus = engine.addService(std::make_unique<UiFocus>(engine, ui));
        GameObject* canvas = engine.createObject("Canvas");
        Screen() { canvas->addComponent<Canvas>(); }
    };
};

// --- clamped values ---

TEST_F(UiTest, FillAmountIsClampedWhoeverWritesIt) {
    // One value written and the value expected back. NaN has no place in a range, so a plain
    // comparison could let it through; it must read as 0, while infinity reads as 1.
    struct Case {
        float written;
        float read;
    };
    const Case cases[] = {{0.25f, 0.25f},
                          {1.5f, 1.f},
                          {-0.5f, 0.f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.f},
                          {std::numeric_limits<float>::infinity(), 1.f}};
    GameObject* o = engine.createObject("Bar");
    auto* img = o->addComponent<Image>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        img->fillAmount = c.written;
        EXPECT_EQ(float(img->fillAmount), c.read);

        // As the automation runner and the scene loader write it: through the visitor, under
        // either name.
        for (const char* name : {"fill", "fillAmount"}) {
            // The visitor path carries numbers as double. Widening a float loses nothing, so NaN
            // and infinity reach the field as they are.
            Value v(double(c.written));
            FieldFinder set(name);
            // A FieldFinder with assign set writes the named field during visit. It holds a
            // pointer to v, so v must outlive the visit below.
            set.assign = &v;
            img->visit(set);
            ASSERT_TRUE(set.assignOk) << set.error;
            // A second finder without assign reads the field back under the same name, which shows
            // that both names reach the same clamped value.
            FieldFinder get(name);
            img->visit(get);
            EXPECT_EQ(get.value.asDouble(), double(c.read)) << name;
        }
    }
    img->fillAmount = 0.75f;
    // The compound assignment has to clamp too: 0.75 + 0.5 is 1.25, which must read as 1.
    img->fillAmount += 0.5f;
    EXPECT_EQ(float(img->fillAmount), 1.f);
}

TEST_F(UiTest, FillFromASceneFileIsClamped) {
    // The loader writes fields from the scene text, so 3.5 must end up as 1 without code that
    // assigns fillAmount directly.
    engine.setCatalog(SceneCatalog::fromTexts({{"Bars", R"({"name": "Bars", "objects": [
        {"name": "Bar", "components": [{"type": "Image", "fields": {"fillAmount": 3.5}}]}]})"}}));
    ASSERT_TRUE(engine.loadSceneNow("Bars"));
    EXPECT_EQ(float(engine.find("Bar")->getComponent<Image>()->fillAmount), 1.f);
}

TEST_F(UiTest, SliderValueStaysWithinItsBounds) {
    auto* s = engine.createObject("Loading")->addComponent<Slider>();
    s->value = 0.4f;
    EXPECT_FLOAT_EQ(s->value, 0.4f);
    // The bounds start as 0 to 1, so 7 reads as 1 here; once maxValue is 10 the same number is
    // kept and normalizedValue gives 7 / 10.
    s->value = 7.f;
    EXPECT_FLOAT_EQ(s->value, 1.f);
    s->maxValue = 10.f;
    s->value = 7.f;
    EXPECT_FLOAT_EQ(s->value, 7.f);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.7f);
    // Bounds that shrink later still hold on reading.
    s->maxValue = 5.f;
    EXPECT_FLOAT_EQ(s->value, 5.f);
    // Reading 5 above must not have overwritten the stored 7. Clamped to 5..6, a stored 7 reads as
    // 6, whereas a stored 5 would still read as 5.
    s->minValue = 6.f;  // reversed bounds read the right way round: 5..6
    EXPECT_FLOAT_EQ(s->value, 6.f);
}

// --- layout ---

TEST_F(UiTest, RectangleFollowsAnchorsPivotSizeAndScale) {
    struct Case {
        const char* what;
        // sizeDelta is added to the span between the anchors. With both anchors at one point the
        // span is zero and sizeDelta is the full size; with stretched anchors it grows or shrinks
        // the span.
        Vec2 anchorMin, anchorMax, pivot, sizeDelta;
        Vec3 anchoredPosition;
        Vec3 scale;
        Rect expected;
    };
    // Worked on the 1920 by 1080 canvas. The second case starts at the centre (960, 540), moves to
    // (1260, 440) and takes off half of 200 by 50, giving (1160, 415); its z of 7 plays no part.
    // The corner case goes from (1920, 1080) to (1900, 1070), then back by its full size to (1600,
    // 970). With insets, 1920 - 40 and 1080 - 20 leave 1880 by 1060, centred at (20, 10).
    const Case cases[] = {
        {"centred default",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 100},
         {},
         {1, 1, 1},
         {{910, 490}, {100, 100}}},
        {"moved from the centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {200, 50},
         {300, -100, 7},
         {1, 1, 1},
         {{1160, 415}, {200, 50}}},
        {"top-right corner, pivot at its own top-right",
         {1, 1},
         {1, 1},
         {1, 1},
         {300, 100},
         {-20, -10, 0},
         {1, 1, 1},
         {{1600, 970}, {300, 100}}},
        {"stretched with insets",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-40, -20},
         {},
         {1, 1, 1},
         {{20, 10}, {1880, 1060}}},
        {"stretched across the bottom edge",
         {0, 0},
         {1, 0},
         {0.5f, 0},
         {0, 150},
         {},
         {1, 1, 1},
         {{0, 0}, {1920, 150}}},
        {"scaled about its pivot",
         {0, 0},
         {0, 0},
         {0, 0},
         {100, 40},
         {100, 100, 0},
         {2, 0.5f, 1},
         {{100, 100}, {200, 20}}},
    };
    GameObject* canvas = makeCanvas();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one canvas as siblings, which works because a rectangle depends on its
        // parent and not on its siblings.
        GameObject* o = canvas->createChild(c.what);
        auto* rt = o->addComponent<RectTransform>();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->sizeDelta = c.sizeDelta;
        rt->anchoredPosition = c.anchoredPosition;
        // Scale is held by the object's transform and not by the RectTransform, yet canvasRect
        // must include it. In the last case 100 by 40 becomes 200 by 20 while the pivot stays at
        // (100, 100).
        o->transform().setLocalScale(c.scale);
        const Rect r = rt->canvasRect();
        EXPECT_NEAR(r.min.x, c.expected.min.x, 1e-3);
        EXPECT_NEAR(r.min.y, c.expected.min.y, 1e-3);
        EXPECT_NEAR(r.size.x, c.expected.size.x, 1e-3);
        EXPECT_NEAR(r.size.y, c.expected.size.y, 1e-3);
    }
}

TEST_F(UiTest, ChildIsLaidOutInItsScaledParentThroughPlainObjects) {
    GameObject* canvas = makeCanvas();
    GameObject* panel = canvas->createChild("Panel");
    auto* p = panel->addComponent<RectTransform>();
    p->sizeDelta = {400, 200};  // centred: 760..1160 x 440..640, pivot point (960, 540)
    panel->transform().setLocalScale({2, 2, 1});
    GameObject* group = panel->createChild("Group");  // no RectTransform: passes the panel on
    GameObject* badge = group->createChild("Badge");
    auto* b = badge->addComponent<RectTransform>();
    // Anchors and pivot at {1, 1} put the badge's own top-right corner on the top-right corner of
    // the nearest ancestor that has a rectangle, here the panel.
    b->anchorMin = b->anchorMax = {1, 1};
    b->pivot = {1, 1};
    b->sizeDelta = {50, 20};
    // Unscaled: the panel's top-right corner is (200, 100) from its pivot point; doubled.
    const Rect r = b->canvasRect();
    // The badge's near corner is 200 - 50 = 150 and 100 - 20 = 80 from the panel's pivot point
    // before scaling. Doubled, that is 300 and 160, so the corner lands on (1260, 700).
    EXPECT_NEAR(r.min.x, 960 + 2 * 150, 1e-3);
    EXPECT_NEAR(r.min.y, 540 + 2 * 80, 1e-3);
    EXPECT_NEAR(r.size.x, 100, 1e-3);
    EXPECT_NEAR(r.size.y, 40, 1e-3);
    // The badge has no scale of its own; the 2 comes down from the panel through the plain group
    // object.
    EXPECT_EQ(b->canvasScale(), (Vec2{2, 2}));
    // An object without a RectTransform reports the rectangle of the panel above it, with the
    // panel's scale included.
    EXPECT_EQ(canvasRectOf(*group), p->canvasRect());
}

TEST_F(UiTest, WiderScreenWidensTheCanvasAndKeepsUnitsSquare) {
    ScreenMapping m = ScreenMapping::forScreen(2400, 1080);
    EXPECT_FLOAT_EQ(m.pixelsPerUnit, 1.f);
    EXPECT_FLOAT_EQ(m.canvasSize.x, 2400.f);
    EXPECT_FLOAT_EQ(m.canvasSize.y, 1080.f);
    // Same proportions as 1920 by 1080 but fewer pixels: the canvas keeps its size and a unit
    // becomes two thirds of a pixel.
    m = ScreenMapping::forScreen(1280, 720);
    EXPECT_FLOAT_EQ(m.canvasSize.x, 1920.f);
    // The top-left pixel is the canvas's top-left corner; canvas y runs up.
    Vec2 c = m.toCanvas({0, 0});
    EXPECT_FLOAT_EQ(c.x, 0.f);
    EXPECT_FLOAT_EQ(c.y, 1080.f);
    // The y axis flips between the two spaces: 270 units up is 810 down from the top, and 810 *
    // 2/3 = 540 pixels. In x, 960 * 2/3 = 640.
    Vec2 px = m.toScreen({960, 270});
    EXPECT_FLOAT_EQ(px.x, 640.f);
    EXPECT_FLOAT_EQ(px.y, 540.f);

    // A right-anchored widget follows the right edge of a wider screen.
    ui->setScreenSize(2400, 1080);
    auto* rt = makeCanvas()->createChild("Right")->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {1, 0.5f};
    // With the pivot at the right edge, max().x equals the canvas width whatever the widget's own
    // width is.
    EXPECT_FLOAT_EQ(rt->canvasRect().max().x, 2400.f);
}

// --- clicks ---

TEST_F(UiTest, ClickRunsSceneBindingsThenListenersInOrder) {
    GameObject* canvas = makeCanvas();
    auto* target = canvas->createChild("Target")->addComponent<ClickTarget>();
    Button* b = button(*canvas, "Play", {0, 0}, {100, 100});
    std::vector<int> order;
    // A binding can name a component and an operation with an argument, or carry a plain callback
    // with an empty target as the next one does. Both kinds run in the order they were added.
    b->onClick.push_back(ActionBinding{target, "Hit", Value(1), {}});
    b->onClick.push_back(ActionBinding{{}, "", {}, [&] { order.push_back(2); }});
    b->addListener([&] {
        // One recorded call makes this 10, which proves that the scene binding ran before the
        // listeners; a 0 in the order would mean it had not run yet.
        order.push_back(int(target->calls.size()) * 10);
        // A listener may rebind the button mid-click; this click still runs what it started with.
        b->removeAllListeners();
    });
    // Added after the listener that clears the list, so the 3 in the order shows that the click
    // works on the listeners it had at the start.
    b->addListener([&] { order.push_back(3); });
    EXPECT_TRUE(b->click());
    EXPECT_EQ(target->calls, std::vector<int>{1});
    EXPECT_EQ(order, (std::vector<int>{2, 10, 3}));
    EXPECT_EQ(b->listenerCount(), 0u);
}

TEST_F(UiTest, ClickOnInactiveDisabledOrNonInteractableButtonDoesNothing) {
    struct Case {
        const char* what;
        // Puts a fresh button into the state under test. The lambdas in the table capture nothing,
        // so they convert to this plain function pointer.
        void (*spoil)(Button&);
        const char* why;
    };
    const Case cases[] = {
        {"parent inactive", [](Button& b) { b.gameObject().parent()->setActive(false); },
         "is not active"},
        {"object inactive", [](Button& b) { b.gameObject().setActive(false); }, "is not active"},
        {"not interactable", [](Button& b) { b.interactable = false; }, "is not interactable"},
        {"component disabled", [](Button& b) { b.setEnabled(false); }, "disabled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* canvas = makeCanvas(c.what);
        GameObject* panel = canvas->createChild("Panel");
        std::vector<std::string> clicks;
        // The button covers the whole canvas, so the tap below lands on it and a missing click can
        // come only from the spoiled state, not from a miss.
        Button* b = button(*panel, "Btn", {0, 0}, {1920, 1080}, &clicks);
        c.spoil(*b);
        std::string why;
        // The three ways in are tried in turn: by the runner, which also gets a reason, then by a
        // direct click, then by a pointer.
        EXPECT_FALSE(ui->click(b->gameObject(), why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_FALSE(b->click());
        tap({50, 50});
        EXPECT_TRUE(clicks.empty());
        // The canvas is destroyed and a frame is run before the next case, so that a full-size
        // button from this case does not cover the next one. The click log its listener points at
        // also ends with this pass of the loop.
        engine.destroy(*canvas);
        engine.frame(Frame);
    }
}

TEST_F(UiTest, RunnerClickNamesWhatIsMissing) {
    GameObject* plain = makeCanvas()->createChild("Label");
    std::string why;
    EXPECT_FALSE(ui->click(*plain, why));
    EXPECT_EQ(why, "/Canvas/Label has no Button");
    // With a HoldButton the object is still not clickable, but the reason changes to tell the
    // runner which command fits.
    plain->addComponent<HoldButton>();
    EXPECT_FALSE(ui->click(*plain, why));
    EXPECT_NE(why.find("press it"), std::string::npos);
}

// --- pointers and hit testing ---

TEST_F(UiTest, TopmostButtonTakesThePress) {
    std::vector<std::string> clicks;
    GameObject* low = makeCanvas("Low", 0);
    // The higher sortOrder must beat creation order: Later is made after High yet has to stay
    // below it.
    GameObject* high = makeCanvas("High", 5);
    GameObject* later = makeCanvas("Later", 0);  // after Low in scene order, below High
    button(*low, "Back", {0, 0}, {400, 400}, &clicks);
    button(*low, "Front", {100, 100}, {200, 200}, &clicks);  // later sibling: on top of Back
    Button* parent = button(*low, "Parent", {1000, 0}, {400, 400}, &clicks);
    // Placed from its parent's corner, so it covers 1000 to 1100 across and 0 to 100 up, inside
    // Parent.
    button(parent->gameObject(), "Child", {0, 0}, {100, 100}, &clicks);  // child: on top
    button(*high, "Overlay", {1500, 0}, {100, 100}, &clicks);
    button(*later, "Under", {1500, 0}, {100, 100}, &clicks);

    // The first tap hits Back alone, the second lies in both Back and Front, the third in both
    // Parent and Child, the fourth in Parent outside Child, and the last in Overlay and Under.
    // Where two overlap, the upper one alone may click.
    tap({50, 50});
    tap({150, 150});
    tap({1050, 50});
    tap({1300, 300});
    tap({1550, 50});
    EXPECT_EQ(clicks, (std::vector<std::string>{"Back", "Front", "Child", "Parent", "Overlay"}));
}

TEST_F(UiTest, ImagesShieldWhatIsUnderThemAndLabelsDoNot) {
    std::vector<std::string> clicks;
    GameObject* canvas = makeCanvas();
    Button* play = button(*canvas, "Play", {0, 0}, {200, 100}, &clicks);
    GameObject* caption = play->gameObject().createChild("Caption");
    // The caption covers its button completely, so if text caught presses the button could not be
    // clicked at all.
    place(*caption, {0, 0}, {200, 100});
    caption->addComponent<Text>()->text = "PLAY";

    tap({50, 50});  // through the caption to its button
    ASSERT_EQ(clicks.size(), 1u);

    GameObject* dialog = canvas->createChild("Dialog");
    place(*dialog, {0, 0}, {1920, 1080});
    // A half-transparent image shields as well; what counts is raycastTarget, not how much shows
    // through.
    dialog->addComponent<Image>()->color = {0, 0, 0, 0.5f};
    tap({50, 50});
    EXPECT_EQ(clicks.size(), 1u);
    // The two queries differ here: widgetAt returns the object that catches the press, while
    // receiverAt returns what would act on it, and a bare image acts on nothing.
    EXPECT_EQ(ui->receiverAt({50, 50}), nullptr);
    EXPECT_EQ(ui->widgetAt({50, 50}), dialog);

    dialog->getComponent<Image>()->raycastTarget = false;
    tap({50, 50});
    EXPECT_EQ(clicks.size(), 2u);

    // A non-interactable button on top shields too.
    Button* grey = button(*canvas, "Grey", {0, 0}, {200, 100}, &clicks);
    // A button that cannot be clicked must still swallow the press, or a tap on a greyed button
    // would set off whatever lies beneath it.
    grey->interactable = false;
    tap({50, 50});
    EXPECT_EQ(clicks.size(), 2u);
    dialog->setActive(false);
    // With the grey button hidden as well, nothing is left over Play, so the next tap reaches it
    // again.
    grey->gameObject().setActive(false);
    tap({50, 50});
    EXPECT_EQ(clicks.size(), 3u);
}

TEST_F(UiTest, ButtonClicksOnReleaseOverTheSameButton) {
    std::vector<std::string> clicks;
    GameObject* canvas = makeCanvas();
    button(*canvas, "A", {0, 0}, {100, 100}, &clicks);
    button(*canvas, "B", {200, 0}, {100, 100}, &clicks);

    // Press and release go in separate frames here, so the pressed button can be looked at between
    // them.
    engine.input().queuePointer({PointerEvent::Kind::Down, {50, 50}, 0});
    engine.frame(Frame);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(ui->pressedButton(0)->gameObject().name(), "A");
    // The pointer slides from A to B before it is released. Neither may click: A was left, and B
    // did not get the press.
    engine.input().queuePointer({PointerEvent::Kind::Move, {250, 50}, 0});
    engine.input().queuePointer({PointerEvent::Kind::Up, {250, 50}, 0});
    engine.frame(Frame);
    EXPECT_TRUE(clicks.empty());  // let go over another button
    EXPECT_EQ(ui->pressedButton(0), nullptr);

    engine.input().queuePointer({PointerEvent::Kind::Down, {50, 50}, 0});
    engine.frame(Frame);
    // The release point differs from the press point but is still on A; staying on the same button
    // is what counts, not holding still.
    engine.input().queuePointer({PointerEvent::Kind::Up, {60, 60}, 0});
    engine.frame(Frame);
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
}

TEST_F(UiTest, SceneBoundButtonCallsItsTargetOnATap) {
    // The binding names its target by object path, then the component by its registered type name
    // and the operation that the component's visit declares. The type name has to match the one
    // SetUp registers.
    engine.setCatalog(SceneCatalog::fromTexts({{"Menu", R"({"name": "Menu", "objects": [
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Logic", "components": [{"type": "UiTestClickTarget"}]},
          {"name": "Play", "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0],
              "pivot": [0, 0], "sizeDelta": [300, 100], "anchoredPosition": [10, 10, 0]}},
            {"type": "Image"},
            {"type": "Button", "fields": {"onClick": [
              {"target": "Canvas/Logic", "component": "UiTestClickTarget", "operation": "Hit",
               "arg": 4}]}}]}]}]})"}}));
    ASSERT_TRUE(engine.loadSceneNow("Menu"));
    // Play covers 10 to 310 across and 10 to 110 up, so this point is inside it and x = 400 is
    // not. The binding's arg of 4 must arrive once.
    tap({20, 20});
    tap({400, 20});  // outside
    EXPECT_EQ(engine.find("Canvas/Logic")->getComponent<ClickTarget>()->calls, std::vector<int>{4});
}

// --- hold buttons ---

TEST_F(UiTest, HoldButtonFollowsItsPointerNotWhereItIsLetGo) {
    GameObject* canvas = makeCanvas();
    GameObject* pedal = canvas->createChild("Race");
    place(*pedal, {1700, 0}, {200, 300});
    auto* hold = pedal->addComponent<HoldButton>();

    // Pointer ids tell fingers apart. The pedal is held by pointer 3, so events of pointer 4 must
    // not release it.
    engine.input().queuePointer({PointerEvent::Kind::Down, {1800, 100}, 3});
    engine.frame(Frame);
    EXPECT_TRUE(hold->pressing);
    // Another finger elsewhere changes nothing.
    engine.input().queuePointer({PointerEvent::Kind::Down, {100, 100}, 4});
    engine.input().queuePointer({PointerEvent::Kind::Up, {100, 100}, 4});
    engine.frame(Frame);
    EXPECT_TRUE(hold->pressing);
    // Released far outside the pedal. Unlike a click, a hold ends wherever its pointer goes up;
    // otherwise the pedal would stay down after a finger slid off.
    engine.input().queuePointer({PointerEvent::Kind::Up, {500, 900}, 3});
    engine.frame(Frame);
    EXPECT_FALSE(hold->pressing);

    hold->interactable = false;
    engine.input().queuePointer({PointerEvent::Kind::Down, {1800, 100}, 3});
    engine.frame(Frame);
    EXPECT_FALSE(hold->pressing);
}

TEST_F(UiTest, HoldButtonKeysPressAndReleaseOnceAllAreUp) {
    auto* hold = makeCanvas()->createChild("Left")->addComponent<HoldButton>();
    // Keys are given by name and any one of them holds the button, so it lets go only when the
    // last held key is up.
    hold->keys = {"left", "a"};
    engine.input().queueKeyDown(Key::Left);
    engine.frame(Frame);
    EXPECT_TRUE(hold->pressing);
    engine.input().queueKeyDown(Key::A);
    engine.frame(Frame);
    engine.input().queueKeyUp(Key::Left);
    engine.frame(Frame);
    EXPECT_TRUE(hold->pressing);  // "a" still held
    engine.input().queueKeyUp(Key::A);
    engine.frame(Frame);
    EXPECT_FALSE(hold->pressing);
}

TEST_F(UiTest, HoldButtonUnknownKeyIsLoggedOnce) {
    auto* hold = makeCanvas()->createChild("Nitro")->addComponent<HoldButton>();
    // The unknown name comes first, which shows that it does not stop the valid key after it from
    // working.
    hold->keys = {"shift", "n"};
    // Capturing starts before the first frame runs, so a warning given then is counted too.
    LogCapture capture;
    for (int i = 0; i < 3; ++i) {
        engine.input().queueKeyDown(Key::N);
        engine.frame(Frame);
        EXPECT_TRUE(hold->pressing);
        engine.input().queueKeyUp(Key::N);
        engine.frame(Frame);
        EXPECT_FALSE(hold->pressing);
    }
    int warnings = 0;
    // The comparison adds 1 for each matching line. Three presses over six frames must still leave
    // a single warning instead of one per frame or press.
    for (const LogLine& l : capture.lines())
        warnings += l.text.find("unknown key 'shift'") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(capture.contains(LogLevel::Warning, "ui: [/Canvas/Nitro]"));
}

TEST_F(UiTest, RunnerPressIsRefusedLikeAClickAndReleaseAlwaysWorks) {
    auto* hold = makeCanvas()->createChild("Brake")->addComponent<HoldButton>();
    std::string why;
    EXPECT_TRUE(ui->press(hold->gameObject(), why));
    EXPECT_TRUE(hold->pressing);
    // The object goes inactive while the runner still holds it. Release has to work in this state,
    // or the button could be left pressed with no way to let go.
    hold->gameObject().setActive(false);
    EXPECT_TRUE(ui->release(hold->gameObject(), why));
    EXPECT_FALSE(hold->pressing);
    EXPECT_FALSE(ui->press(hold->gameObject(), why));
    EXPECT_EQ(why, "/Canvas/Brake is not active");
    EXPECT_FALSE(hold->pressing);
}

// Blocked input (a full-screen ad over the game): a pedal held by a finger or a key lets go,
// a tap started before the block does not click after it, and the runner cannot click or press.
TEST_F(UiTest, BlockedInputLetsGoOfHeldButtonsAndRefusesClicks) {
    GameObject* canvas = makeCanvas();
    GameObject* pedal = canvas->createChild("Race");
    place(*pedal, {1700, 0}, {200, 300});
    auto* byFinger = pedal->addComponent<HoldButton>();
    auto* byKey = canvas->createChild("Left")->addComponent<HoldButton>();
    byKey->keys = {"left"};
    std::vector<std::string> clicks;
    Button* play = button(*canvas, "Play", {100, 100}, {200, 100}, &clicks);
    // Finger 1 holds the pedal, finger 2 starts a tap on Play and the left key holds the other
    // button, so the block below has to deal with three kinds of started input at once.
    engine.input().queuePointer({PointerEvent::Kind::Down, {1800, 100}, 1});
    engine.input().queuePointer({PointerEvent::Kind::Down, {150, 150}, 2});
    engine.input().queueKeyDown(Key::Left);
    engine.frame(Frame);
    ASSERT_TRUE(byFinger->pressing);
    ASSERT_TRUE(byKey->pressing);

    engine.input().setBlocked(true);
    engine.frame(Frame);
    EXPECT_FALSE(byFinger->pressing);
    EXPECT_FALSE(byKey->pressing);
    std::string why;
    EXPECT_FALSE(ui->click(play->gameObject(), why));
    EXPECT_EQ(why, "a full-screen ad covers the screen");
    // This is tried while the block is on, so the pedal is refused although it is active and
    // interactable.
    EXPECT_FALSE(ui->press(*pedal, why));

    engine.input().setBlocked(false);
    // Finger 2 comes up over Play once input flows again. The block must have dropped its press,
    // so this release has nothing to complete.
    engine.input().queuePointer({PointerEvent::Kind::Up, {150, 150}, 2});
    engine.frame(Frame);
    EXPECT_TRUE(clicks.empty()) << "the tap began before the block";
    // A key's held state is looked at again after the block, so the button presses without a new
    // key down. The finger's hold was dropped and needs a new press, even though finger 1 has sent
    // no release.
    EXPECT_TRUE(byKey->pressing) << "the key is still held";
    EXPECT_FALSE(byFinger->pressing);
}

TEST_F(UiTest, EnterClicksTheTopmostDefaultButton) {
    std::vector<std::string> clicks;
    GameObject* canvas = makeCanvas();
    button(*canvas, "MenuOk", {0, 0}, {10, 10}, &clicks)->defaultButton = true;
    GameObject* dialog = canvas->createChild("Dialog");
    button(*dialog, "Yes", {0, 0}, {10, 10}, &clicks)->defaultButton = true;
    // No is drawn on top of both other buttons but is not a default button, so Enter must pass it
    // over for Yes.
    button(*dialog, "No", {0, 0}, {10, 10}, &clicks);
    engine.input().queueKeyDown(Key::Enter);
    engine.frame(Frame);
    dialog->setActive(false);
    // The key has to come up first for the second down to count as a new press. With the dialog
    // hidden, MenuOk is the one default button left.
    engine.input().queueKeyUp(Key::Enter);
    engine.input().queueKeyDown(Key::Enter);
    engine.frame(Frame);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Yes", "MenuOk"}));
}

// --- keyboard and pad focus ---

TEST_F(UiTest, ADialogsShadeTakesTheScreenOutOfReachAndItOpensOnTheButtonThatLeadsOn) {
    std::vector<std::string> clicks;
    GameObject* canvas = makeCanvas();
    button(*canvas, "Play", {800, 600}, {300, 100}, &clicks)->defaultButton = true;
    button(*canvas, "Settings", {800, 400}, {300, 100}, &clicks);
    GameObject* dialog = canvas->createChild("Dialog");
    place(*dialog, {0, 0}, {1920, 1080});
    dialog->addComponent<Image>();  // the shade: catches presses, no button of its own
    button(*dialog, "Yes", {600, 300}, {200, 100}, &clicks);
    button(*dialog, "No", {1100, 300}, {200, 100}, &clicks)->defaultButton = true;
    dialog->setActive(false);

    // With nothing focused before, the focus starts on the default button.
    EXPECT_EQ(focus->focused()->gameObject().name(), "Play");
    key(Key::Down);
    EXPECT_EQ(focus->focused()->gameObject().name(), "Settings");
    // No frame is run between this and the next check: focused() has to take account of what is
    // shown at the moment it is called.
    dialog->setActive(true);
    // Yes was made first, but the default button wins when the dialog opens.
    EXPECT_EQ(focus->focused()->gameObject().name(), "No");
    key(Key::PadLeft);
    EXPECT_EQ(focus->focused()->gameObject().name(), "Yes");
    // Settings and Play both lie higher up, but the shade covers them, so the focus must stay
    // where it is.
    key(Key::Up);  // nothing lies that way inside the dialog
    EXPECT_EQ(focus->focused()->gameObject().name(), "Yes");
    key(Key::Enter);
    dialog->setActive(false);
    // Settings and not the default Play: the button focused before the dialog opened is
    // remembered.
    EXPECT_EQ(focus->focused()->gameObject().name(), "Settings") << "back where the player was";
    key(Key::Enter);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Yes", "Settings"}));
}

TEST_F(UiTest, ClosingADialogGivesTheFocusBackToTheButtonItCoveredThroughNestedDialogs) {
    // The garage's buy button opens a notice; its OK closes it. A second dialog over the first
    // hands the focus back one level at a time; a button hidden meanwhile is not returned to.
    struct Case {
        const char* name;
        bool hideCoveredButton;
        const char* afterClosing;
    };
    const Case cases[] = {{"covered", false, "Buy"}, {"hidden meanwhile", true, "Select"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen;
        GameObject* canvas = screen.canvas;
        button(*canvas, "Back", {50, 900}, {200, 100});
        button(*canvas, "Select", {1500, 300}, {300, 100})->defaultButton = true;
        Button* buy = button(*canvas, "Buy", {1500, 100}, {300, 100});
        // Builds a dialog as a full-screen image that starts hidden. Dialogs made later lie above
        // earlier ones, so MoreDialog covers Notice.
        auto shade = [&](const char* name) {
            GameObject* d = canvas->createChild(name);
            place(*d, {0, 0}, {1920, 1080});
            d->addComponent<Image>();
            d->setActive(false);
            return d;
        };
        GameObject* notice = shade("Notice");
        button(*notice, "Ok", {800, 400}, {300, 100})->defaultButton = true;
        button(*notice, "More", {800, 200}, {300, 100});
        GameObject* more = shade("MoreDialog");
        button(*more, "Close", {800, 500}, {300, 100});

        auto focusName = [&] { return screen.focus.focused()->gameObject().name(); };
        // Select is the default at y 300 and Buy lies below it at y 100, so one step down puts the
        // focus on the button that the notice will cover.
        ASSERT_TRUE(screen.focus.move(UiFocus::Direction::Down));
        ASSERT_EQ(focusName(), "Buy");
        notice->setActive(true);
        EXPECT_EQ(focusName(), "Ok");
        // Moves off the default Ok, so that the check after the second dialog closes can tell a
        // remembered button from a fresh start on the default.
        ASSERT_TRUE(screen.focus.move(UiFocus::Direction::Down));
        more->setActive(true);
        EXPECT_EQ(focusName(), "Close");
        more->setActive(false);
        EXPECT_EQ(focusName(), "More");
        // Hidden while the notice still covers it. The remembered button is then no longer usable
        // and the focus falls to Select, the default.
        if (c.hideCoveredButton)
            buy->gameObject().setActive(false);
        notice->setActive(false);
        EXPECT_EQ(focusName(), c.afterClosing);
    }
}

// Measured between centres from Next at (1250, 550), Buy is about 447 away, Select 566, Left 600
// and Back about 1170. Without a lead button the nearest, Buy, takes the focus; with one, Select
// takes it although Buy is nearer.
TEST_F(UiTest, WhenTheFocusedButtonIsHiddenTheLeadButtonTakesTheFocusElseTheNearestOne) {
    // Not the first button drawn (a screen's BACK, top left): Enter there would leave.
    for (bool withLead : {false, true}) {
        SCOPED_TRACE(withLead ? "a lead button shown" : "no lead button");
        Screen screen;
        GameObject* canvas = screen.canvas;
        button(*canvas, "Back", {50, 900}, {200, 100});
        Button* lead = button(*canvas, "Select", {1500, 100}, {300, 100});
        lead->defaultButton = true;
        lead->gameObject().setActive(withLead);
        button(*canvas, "Left", {600, 500}, {100, 100});
        Button* next = button(*canvas, "Next", {1200, 500}, {100, 100});
        button(*canvas, "Buy", {1500, 300}, {300, 100});
        std::string why;
        // Clicking is used here to put the focus on Next, since a click moves the focus to the
        // clicked button.
        ASSERT_TRUE(screen.ui.click(next->gameObject(), why)) << why;
        ASSERT_EQ(screen.focus.focused(), next);
        next->gameObject().setActive(false);
        EXPECT_EQ(screen.focus.focused()->gameObject().name(), withLead ? "Select" : "Buy");
    }
}

TEST_F(UiTest, AClickMovesTheFocusToTheClickedButtonSoTheArrowsGoOnFromThere) {
    std::vector<std::string> clicks;
    GameObject* canvas = makeCanvas();
    button(*canvas, "Top", {800, 800}, {300, 100}, &clicks)->defaultButton = true;
    button(*canvas, "Middle", {800, 500}, {300, 100}, &clicks);
    button(*canvas, "Bottom", {800, 200}, {300, 100}, &clicks);
    Button* side = button(*canvas, "Side", {1500, 500}, {300, 100}, &clicks);
    ASSERT_EQ(focus->focused()->gameObject().name(), "Top");

    // The point lies inside Bottom, which covers 800 to 1100 across and 200 to 300 up.
    tap({900, 250});  // Bottom, by pointer
    EXPECT_EQ(focus->focused()->gameObject().name(), "Bottom");
    key(Key::Up);
    EXPECT_EQ(focus->focused()->gameObject().name(), "Middle");

    std::string why;
    ASSERT_TRUE(ui->click(side->gameObject(), why)) << why;  // as the runner's `click` does
    EXPECT_EQ(focus->focused()->gameObject().name(), "Side");
    key(Key::Enter);
    // The tap gives Bottom, the runner's click gives the first Side and Enter on the focused
    // button gives the second.
    EXPECT_EQ(clicks, (std::vector<std::string>{"Bottom", "Side", "Side"}));
}

TEST_F(UiTest, TheFocusMovesStraightAheadBeforeNearerButtonsOffToTheSide) {
    GameObject* canvas = makeCanvas();
    button(*canvas, "From", {100, 500}, {100, 100});
    button(*canvas, "Beside", {350, 750}, {100, 100});  // 250 right, 250 up
    button(*canvas, "Ahead", {700, 520}, {100, 100});   // 600 right, 20 up
    button(*canvas, "OffScreen", {2500, 500}, {100, 100});
    // Straight ahead and only 200 to the right, so it would be the best choice if the focus did
    // not skip buttons that cannot be clicked.
    auto* disabled = button(*canvas, "Disabled", {300, 500}, {100, 100});
    disabled->interactable = false;
    EXPECT_EQ(focus->focused()->gameObject().name(), "From");
    // Beside is about 354 away and Ahead about 600, so distance alone would choose Beside; the
    // direction must weigh more.
    key(Key::Right);
    EXPECT_EQ(focus->focused()->gameObject().name(), "Ahead");
    // OffScreen starts at x 2500 on a canvas 1920 wide. It is nearly level with Ahead, so nothing
    // but its position off the screen rules it out.
    EXPECT_FALSE(focus->move(UiFocus::Direction::Right)) << "off the screen is out of reach";
}

TEST_F(UiTest, TheFocusKeepsToItsRowOrColumnWhenAButtonLiesThere) {
    // The level selection's top bar (BACK .. the cash's +) above a row of tiles, PLAY below.
    struct Case {
        const char* from;
        UiFocus::Direction direction;
        const char* to;
    };
    // A button shares the row or column when their extents overlap. Back spans 836 to 932 up and
    // Plus 853 to 931, so Plus is on its row and Tile1, at 455 to 735, is not. Play spans 730 to
    // 1190 across, which overlaps Tile3 at 1000 to 1280 but not Tile1 at 280 to 560.
    const Case cases[] = {
        {"Back", UiFocus::Direction::Right, "Plus"},  // not the nearer tile below to the right
        {"Plus", UiFocus::Direction::Left, "Back"},
        {"Tile1", UiFocus::Direction::Right, "Tile3"},
        {"Play", UiFocus::Direction::Up, "Tile3"},
        {"Play", UiFocus::Direction::Right, "Tile3"},  // nothing on its row: the nearest that way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        Screen screen;
        std::vector<Button*> buttons{
            button(*screen.canvas, "Back", {40, 836}, {200, 96}),
            button(*screen.canvas, "Plus", {1441, 853}, {78, 78}),
            button(*screen.canvas, "Tile1", {280, 455}, {280, 280}),
            button(*screen.canvas, "Tile3", {1000, 455}, {280, 280}),
            button(*screen.canvas, "Play", {730, 100}, {460, 110}),
        };
        // Clicking the starting button moves the focus there. These buttons have no listeners, so
        // the click does nothing else the test could notice.
        for (Button* b : buttons)
            if (b->gameObject().name() == c.from)
                b->click();
        ASSERT_EQ(screen.focus.focused()->gameObject().name(), c.from);
        ASSERT_TRUE(screen.focus.move(c.direction));
        EXPECT_EQ(screen.focus.focused()->gameObject().name(), c.to);
    }
}

TEST_F(UiTest, WhileTheDrivingTilesAreInReachTheArrowsDriveAndNothingHasTheFocus) {
    std::vector<std::string> clicks;
    GameObject* canvas = makeCanvas();
    // Pause is a default button and would normally take the focus, so it is the hold button in
    // reach that keeps the focus empty.
    button(*canvas, "Pause", {1700, 900}, {100, 100}, &clicks)->defaultButton = true;
    GameObject* gas = canvas->createChild("Gas");
    place(*gas, {1600, 100}, {200, 200});
    auto* hold = gas->addComponent<HoldButton>();
    // A key name can stand for an action as well as for one key: the Up arrow below presses this
    // button.
    hold->keys = {"throttle"};
    EXPECT_EQ(focus->focused(), nullptr);
    // Enter must not click Pause while driving; the empty click log further down checks this.
    key(Key::Enter);
    engine.input().queueKeyDown(Key::Up);
    engine.frame(Frame);
    EXPECT_TRUE(hold->pressing) << "Up is the throttle's arrow";
    EXPECT_EQ(focus->focused(), nullptr);
    engine.input().queueKeyUp(Key::Up);
    engine.frame(Frame);
    EXPECT_TRUE(clicks.empty());
    // The shade covers the driving button and puts it out of reach, so the focus comes back.
    // Resume is not marked as default but is the one button left to take it, and Enter clicks it.
    GameObject* shade = canvas->createChild("PauseMenu");
    place(*shade, {0, 0}, {1920, 1080});
    shade->addComponent<Image>();
    button(*shade, "Resume", {800, 500}, {300, 100}, &clicks);
    key(Key::Enter);
    EXPECT_EQ(clicks, std::vector<std::string>{"Resume"});
}

}  // namespace
}  // namespace mudlark::platform
