// The desktop front end under a real window: a scene built in code draws its colours where the
// camera sees them at every quality level, labels and panels appear where the canvas puts them,
// pointer clicks reach the button under them (and not while a full-screen ad covers the game),
// keys and the back key reach the game, the keyboard focus is framed and the driving tiles step
// aside while keys are in use, screenshots are written, the toast shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "WindowFixture.h"
#include "platform/ads/AdMediation.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Environment.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/Overlays.h"

namespace mudlark::testing {
namespace {

using namespace platform;

// Counts the calls of its operation, as a scene's button binding would make them.
class Counter : public Component {
public:
    // Starts at 0 and goes up by one per call, so a test can tell no click, one click and a
    // doubled click apart.
    int hits = 0;
    // The name "Hit" is the string button() puts into its binding; the two have to change
    // together, or a press no longer reaches the counter.
    void visit(Visitor& v) override {
        v.operation("Hit", [this] { ++hits; });
    }
};

// The tests build their objects first, open the window on them, advance with steps() and then
// judge a captured picture or a component's state. Widgets are placed in canvas units, three to a
// pixel, counted from the bottom left, while a Picture is read in pixels from the top left: canvas
// (240, 140) is pixel column 80, row 360 - 47 = 313.
class Window : public WindowTest {
protected:
    // A camera 10 m before the origin looking along +z at a red box on the left and a blue box
    // on the right, against a plain green background, lit by a sun from behind the camera.
    void buildWorld() {
        // A plain clear colour without fog gives the background a known value: 0.6 of 255 is the
        // green of 153 that the quality test expects.
        GameObject* cam = engine->createObject("Camera");
        cam->transform().setPosition({0, 0, -10});
        auto* c = cam->addComponent<Camera>();
        c->clearMode = CameraClear::Color;
        c->clearColor = {0.1f, 0.6f, 0.15f, 1};
        auto* env = cam->addComponent<Environment>();
        env->fogMode = FogMode::Off;
        GameObject* sun = engine->createObject("Sun");
        // Pitched only 20 degrees down, the light still travels mostly along +z and so falls on
        // the faces turned to the camera.
        sun->transform().setEulerAngles({20, 10, 0});
        auto* light = sun->addComponent<Light>();
        light->intensity = 0.8f;
        light->ambient = {0.5f, 0.5f, 0.5f, 1};
        box("Red", {-3, 0, 0}, {0.9f, 0.1f, 0.08f, 1});
        box("Blue", {3, 0, 0}, {0.1f, 0.2f, 0.9f, 1});
    }
    // Scaled to 2 along each axis, a box centred at x = -3 reaches from -4 to -2.
    void box(const char* name, Vec3 at, Color color) {
        GameObject* o = engine->createObject(name);
        o->transform().setPosition(at);
        o->transform().setLocalScale({2, 2, 2});
        auto* mr = o->addComponent<MeshRenderer>();
        mr->color = color;
    }
    GameObject* canvas() {
        GameObject* o = engine->createObject("Canvas");
        o->addComponent<Canvas>();
        return o;
    }
    // A widget of `size` with its bottom-left corner at `at` on the canvas.
    GameObject* widget(GameObject* parent, const char* name, Vec2 at, Vec2 size) {
        // With both anchors and the pivot at (0, 0), the position is the offset from the parent's
        // bottom-left corner and sizeDelta is the size itself. For a nested widget `at` is
        // therefore relative to its parent, not to the canvas.
        GameObject* o = parent->createChild(name);
        auto* rt = o->addComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = {at.x, at.y, 0};
        rt->sizeDelta = size;
        return o;
    }
    GameObject* panel(GameObject* parent, const char* name, Vec2 at, Vec2 size, Color color) {
        GameObject* o = widget(parent, name, at, size);
        o->addComponent<Image>()->color = color;
        return o;
    }
    // The binding finds its operation by target and name, so a click ends in Counter::hits. The
    // button is returned for tests that go on to make it the default one.
    Button* button(GameObject* parent, Counter* target, Vec2 at, Vec2 size) {
        GameObject* o = panel(parent, "Button", at, size, {0.9f, 0.9f, 0.9f, 1});
        auto* b = o->addComponent<Button>();
        ActionBinding binding;
        binding.target = target;
        binding.operation = "Hit";
        b->onClick.push_back(binding);
        return b;
    }
    // The counter sits on an object of its own, apart from the button, and belongs to the engine;
    // tests only borrow the pointer.
    Counter* counter() { return engine->createObject("Target")->addComponent<Counter>(); }
};

// Ratios rather than exact values leave room for the lighting at different quality levels. The
// green background, about (26, 153, 38), fails on the first line already.
void expectRed(const Rgb& c) {
    EXPECT_GT(c.r, 100) << c.r << "," << c.g << "," << c.b;
    EXPECT_GT(c.r, 2 * c.g);
    EXPECT_GT(c.r, 2 * c.b);
}
// The margin of 40 over green keeps the background out as well, since there green is far above
// blue.
void expectBlue(const Rgb& c) {
    EXPECT_GT(c.b, 100) << c.r << "," << c.g << "," << c.b;
    EXPECT_GT(c.b, 2 * c.r);
    EXPECT_GT(c.b, c.g + 40);
}

class WindowQuality : public Window, public ::testing::WithParamInterface<int> {};

// The panel is drawn over the world, so one picture checks the camera's view, the clear colour and
// the canvas layout together.
TEST_P(WindowQuality, DrawsTheSceneInItsColoursWhereTheCameraSeesThem) {
    buildWorld();
    GameObject* ui = canvas();
    panel(ui, "Panel", {40, 40}, {400, 200}, {1, 0.9f, 0, 1});
    // Set before the window opens, because the window is opened on the engine as it is at that
    // moment.
    engine->app().setQualityLevel(GetParam());
    if (!openWindow())
        GTEST_SKIP() << "no window can be opened here";
    steps(3);
    const Picture shot = session->capture();
    ASSERT_EQ(shot.width, Width);
    ASSERT_EQ(shot.height, Height);
    // Boxes 2 m wide at 10 m, 3 m left and right of the centre, with a 60 degree vertical view.
    expectRed(around(shot, 226, 180));
    expectBlue(around(shot, 414, 180));
    // High above both boxes, so only the clear colour shows: 0.1, 0.6 and 0.15 of 255 are about
    // 26, 153 and 38. It is unlit, hence the narrow tolerance of 3.
    const Rgb sky = around(shot, 320, 40);
    EXPECT_NEAR(sky.r, 26, 3);
    EXPECT_NEAR(sky.g, 153, 3);
    EXPECT_NEAR(sky.b, 38, 3);
    // The panel covers canvas (40..440, 40..240): a third of that in pixels, from the bottom.
    const Rgb yellow = around(shot, 80, 360 - 47);
    EXPECT_GT(yellow.r, 240);
    EXPECT_GT(yellow.g, 215);
    EXPECT_LT(yellow.b, 20);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, WindowQuality, ::testing::Values(0, 1, 2),
                         [](const auto& info) {
                             // The level's name becomes part of the test's name, so it must be
                             // unique among the values and made of characters GoogleTest accepts
                             // there.
                             return std::string(AppServices::qualityName(info.param));
                         });

// A box floating 2 m over a wide grey ground, the sun straight overhead, seen from 8 m up and 8 m
// back: at the levels with a shadow map the ground under the box is in shadow, the ground beside
// it fully lit and even (no shadow acne across it).
class WindowShadows : public Window, public ::testing::WithParamInterface<int> {};

// The camera looks down 45 degrees from (0, 8, -8), straight at the origin. The box spans heights
// 2 to 4 and appears above the middle of the picture, so the ground in its shadow stays visible
// just below it.
TEST_P(WindowShadows, ASolidShadowsTheGroundUnderItAndNothingElse) {
    GameObject* cam = engine->createObject("Camera");
    cam->transform().setPosition({0, 8, -8});
    cam->transform().setEulerAngles({45, 0, 0});
    auto* c = cam->addComponent<Camera>();
    c->clearMode = CameraClear::Color;
    cam->addComponent<Environment>()->fogMode = FogMode::Off;
    GameObject* sun = engine->createObject("Sun");
    // Pointing straight down puts the shadow directly under the box, about x -1 to 1, well away
    // from the samples 5 to 6 m to the sides.
    sun->transform().setEulerAngles({90, 0, 0});
    sun->addComponent<Light>()->ambient = {0.3f, 0.3f, 0.3f, 1};
    GameObject* ground = engine->createObject("Ground");
    ground->transform().setLocalScale({40, 1, 40});
    auto* plane = ground->addComponent<MeshRenderer>();
    plane->shape = MeshShape::Plane;
    plane->color = {0.7f, 0.7f, 0.7f, 1};
    box("Box", {0, 3, 0}, {0.9f, 0.1f, 0.08f, 1});
    engine->app().setQualityLevel(GetParam());
    if (!openWindow())
        GTEST_SKIP() << "no window can be opened here";
    steps(3);
    const Picture shot = session->capture();
    // The ground at the origin is the screen's centre; 5 m to either side is some 140 px off.
    const Rgb under = around(shot, 320, 184);
    // Two columns on either side, so that a shadow stretched or shifted one way is caught too.
    for (int x : {150, 180, 460, 490}) {
        const Rgb lit = around(shot, x, 184);
        // Integer form of "darker than 60 % of the lit ground": with a lit value of 150 the shadow
        // must stay below 90.
        EXPECT_LT(under.g * 10, lit.g * 6) << "at " << x << ": " << under.g << " vs " << lit.g;
        // Sixteen rows further down is still open ground, so a larger difference would mean
        // stripes or patches in the light.
        const Rgb next = around(shot, x, 200);
        EXPECT_NEAR(next.g, lit.g, 12) << "the lit ground is even at " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(LevelsWithShadowMaps, WindowShadows, ::testing::Values(1, 2),
                         [](const auto& info) {
                             return std::string(AppServices::qualityName(info.param));
                         });

TEST_F(Window, AnOpenGlEsContextDrawsTheSameScene) {
    buildWorld();
    engine->app().setQualityLevel(1);
    // The variable is needed only while the window opens. It is removed before the skip below can
    // return, so that later tests in the same process get their usual context.
    setenv("MUDLARK_GLES", "1", 1);
    const bool opened = openWindow();
    unsetenv("MUDLARK_GLES");
    if (!opened)
        GTEST_SKIP() << "no window can be opened here";
    // A window may open with another kind of context; drawing with that one would prove nothing
    // about OpenGL ES, so the test is skipped.
    if (session->describeContext().find("OpenGL ES") == std::string::npos)
        GTEST_SKIP() << "this machine offers no OpenGL ES context: " << session->describeContext();
    steps(3);
    const Picture shot = session->capture();
    expectRed(around(shot, 226, 180));
    expectBlue(around(shot, 414, 180));
}

TEST_F(Window, TheWorldDrawnFollowsEveryChangeToTheSceneBetweenFrames) {
    buildWorld();
    engine->app().setQualityLevel(0);
    if (!openWindow())
        GTEST_SKIP() << "no window can be opened here";
    steps(2);
    // Looked up once and kept, because the path "/Red" no longer leads to the box after it is
    // moved under the yellow one.
    GameObject* red = engine->findByPath("/Red");
    // Yellow needs both red and green to be strong, red needs red to be twice the green. Whatever
    // fits neither counts as background, including the clear colour with its red of about 26.
    auto seen = [](const Rgb& c) -> std::string {
        if (c.r > 100 && c.g > 100 && c.b < 60)
            return "yellow";
        if (c.r > 100 && c.r > 2 * c.g)
            return "red";
        return "background";
    };
    struct Case {
        const char* change;
        std::function<void()> apply;
        const char* left;
        const char* centre;  // at the red box's place and at the middle of the view
    };
    // The cases build on each other, so their order matters: each starts from the scene the
    // previous one left. Under the yellow box, the red one's offset of -3 is doubled by the
    // parent's scale to -6 and its width grows to 4 m, which takes it clear of the left sample.
    // The last case destroys both boxes, so no case using `red` can follow it.
    const std::vector<Case> cases = {
        {"as built", [] {}, "red", "background"},
        {"box deactivated", [&] { red->setActive(false); }, "background", "background"},
        {"box activated", [&] { red->setActive(true); }, "red", "background"},
        {"its mesh disabled", [&] { red->getComponent<MeshRenderer>()->setEnabled(false); },
         "background", "background"},
        {"its mesh enabled", [&] { red->getComponent<MeshRenderer>()->setEnabled(true); }, "red",
         "background"},
        {"a box added",
         [&] {
             box("Yellow", {0, 0, 0}, {0.95f, 0.9f, 0.05f, 1});
         },
         "red", "yellow"},
        {"the box moved under a parent in the middle",
         [&] { red->setParent(engine->findByPath("/Yellow"), false); }, "background", "yellow"},
        {"the parent destroyed with it", [&] { engine->destroy(*engine->findByPath("/Yellow")); },
         "background", "background"},
    };
    // The window stays open throughout, so a change that fails to reach the drawn world shows up
    // as the previous case's colours.
    for (const Case& c : cases) {
        c.apply();
        steps(2);
        const Picture shot = session->capture();
        EXPECT_EQ(seen(around(shot, 226, 180)), c.left) << c.change;
        EXPECT_EQ(seen(around(shot, 320, 180)), c.centre) << c.change;
    }
}

TEST_F(Window, DrawsALabelInItsColourInsideItsRectangle) {
    GameObject* ui = canvas();
    GameObject* back = panel(ui, "Back", {600, 400}, {720, 280}, {0, 0, 0, 1});
    // Placed at (0, 0) in its parent with the same size, the label fills the black panel exactly,
    // so the panel's bounds serve as the label's.
    GameObject* label = widget(back, "Label", {0, 0}, {720, 280});
    auto* text = label->addComponent<Text>();
    text->text = "MUDLARK";
    text->fontSize = 120;
    text->color = {1, 1, 1, 1};
    if (!openWindow())
        GTEST_SKIP() << "no window can be opened here";
    steps();
    const Picture shot = session->capture();
    int white = 0, outside = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const Rgb c = pixel(shot, x, y);
            // The high threshold counts only solid letter pixels; the softened edges of the
            // letters are left out.
            if (c.r > 200 && c.g > 200 && c.b > 200) {
                // Canvas (600..1320, 400..680) is pixels (200..440, 133..227) from the top.
                if (x >= 200 && x < 440 && y >= 133 && y < 227)
                    ++white;
                else
                    ++outside;
            }
        }
    EXPECT_GT(white, 1500) << "the letters cover a good part of the panel";
    // The rectangle holds 240 * 94 = 22560 pixels; letters that covered half of it would be a
    // filled block rather than text.
    EXPECT_LT(white, 240 * 94 / 2);
    EXPECT_EQ(outside, 0);
}

TEST_F(Window, AClickAtAButtonsScreenPositionCallsItsOperation) {
    Counter* target = counter();
    GameObject* ui = canvas();
    button(ui, target, {760, 440}, {400, 200});
    if (!openWindow())
        GTEST_SKIP() << "no window can be opened here";
    steps();
    click({960, 540});
    EXPECT_EQ(target->hits, 1);
    // The button covers canvas x 760 to 1160 and y 440 to 640, so (300, 300) misses it both ways.
    click({300, 300});
    EXPECT_EQ(target->hits, 1) << "a click beside the button does not press it";
    // Pressed on the button and released away from it is no click either.
    const auto [x, y] = toScreen({960, 540});
    // A frame runs between press and release, so the button takes the press first and then sees
    // the pointer let go elsewhere.
    session->pushMouseButton(x, y, true);
    steps();
    session->pushMouseButton(10, 10, false);
    steps();
    EXPECT_EQ(target->hits, 1);
}

TEST_F(Window, TheKeyboardPressesTheOnScreenButtonsOfItsKeys) {
    GameObject* ui = canvas();
    GameObject* left = panel(ui, "Left", {40, 40}, {200, 200}, {1, 1, 1, 0.5f});
    auto* steer = left->addComponent<HoldButton>();
    steer->keys = {"left", "a"};
    GameObject* gas = panel(ui, "Gas", {1600, 40}, {200, 200}, {1, 1, 1, 0.5f});
    auto* throttle = gas->addComponent<HoldButton>();
    throttle->keys = {"up", "w"};
    if (!openWindow())
        GTEST_SKIP() << "no window can be opened here";
    steps();
    session->pushKey("Left", true);
    steps();
    EXPECT_TRUE(steer->pressing);
    EXPECT_FALSE(throttle->pressing);
    // The second key goes down before the first comes up, so there is no moment without a key of
    // this button held; releasing one must not release the button.
    session->pushKey("A", true);
    session->pushKey("Left", false);
    steps();
    EXPECT_TRUE(steer->pressing) << "A still holds the button";
    // One key comes up and another goes down within the same frame; each button has to follow its
    // own keys.
    session->pushKey("A", false);
    session->pushKey("W", true);
    steps();
    EXPECT_FALSE(steer->pressing);
    EXPECT_TRUE(throttle->pressing);
    session->pushKey("W", false);
    steps();
    EXPECT_FALSE(throttle->pressing);
}

TEST_F(Window, AfterAKeyTheDrivingTilesShrinkToTheirCornerAndFadeAndAClickBringsThemBack) {
    GameObject* ui = canvas();
    GameObject* gas = panel(ui, "Gas", {1500, 100}, {300, 300}, {1, 1, 1, 1});
    // The tile names "throttle" here and the test presses W for it.
    gas->addComponent<HoldButton>()->keys = {"throttle"};
    if (!openWindow())
        GTEST_SKIP() << "no window can be opened here";
    // Inside the tile near its far corner from the screen's corner, and inside the shrunk tile
    // (0.55 of the size, towards the bottom-right corner of the screen).
    const auto [farX, farY] = toScreen({1560, 360});
    // The two points lie 210 canvas units apart across, while a tile shrunk from 300 to 0.55 of
    // its size is only 165 wide, so it cannot cover both.
    const auto [nearX, nearY] = toScreen({1770, 140});
    steps(2);
    EXPECT_GT(around(session->capture(), farX, farY).g, 200) << "full size before any key";
    session->pushKey("W", true);
    steps();
    session->pushKey("W", false);
    steps();
    // The key is already up again, so this also shows that the tile stays small after the release.
    const Picture keyed = session->capture();
    EXPECT_LT(around(keyed, farX, farY).g, 40) << "no longer out there";
    const Rgb faint = around(keyed, nearX, nearY);
    EXPECT_GT(faint.g, 50) << "still drawn in its corner";
    EXPECT_LT(faint.g, 160) << "but faint";
    // The click lands in the top-left corner, far from the tile: using the mouse anywhere is
    // enough to restore the size.
    session->pushMouseButton(20, 20, true);
    session->pushMouseButton(20, 20, false);
    steps();
    EXPECT_GT(around(session->capture(), farX, farY).g, 200) << "full size after a click";
}

TEST_F(Window, AFrameMarksTheFocusedButtonUntilTheMouseIsUsed) {
    Counter* target = counter();
    GameObject* ui = canvas();
    // Being the default button gives it the focus without a key having been pressed.
    button(ui, target, {760, 440}, {400, 200})->defaultButton = true;
    if (!openWindow())
        GTEST_SKIP() << "no window can be opened here";
    // The frame runs 10 to 17 canvas units outside the button's edge.
    const auto [x, y] = toScreen({760 - 13.5f, 540});
    steps(2);
    // The frame is 7 canvas units wide, little more than two pixels, so a single pixel at its
    // middle is read; a mean over a square would mix in the surroundings.
    const Rgb frame = pixel(session->capture(), x, y);
    EXPECT_GT(frame.r, 200);
    EXPECT_GT(frame.g, 190);
    EXPECT_LT(frame.b, frame.r - 60) << "a yellow frame";
    session->pushMouseButton(20, 20, true);
    session->pushMouseButton(20, 20, false);
    steps();
    EXPECT_LT(pixel(session->capture(), x, y).r, 60) << "gone once the mouse is used";
    // The click that removed the frame was in the corner of the screen and must not count as a
    // press of the focused button.
    EXPECT_EQ(target->hits, 0);
}

TEST_F(Window, EscapeIsTheBackKeyAndEnterClicksTheDefaultButton) {
    Counter* target = counter();
    GameObject* ui = canvas();
    button(ui, target, {760, 440}, {400, 200})->defaultButton = true;
    if (!openWindow())
        GTEST_SKIP() << "no window can be opened here";
    steps();
    // The key stays down over the step, and keyDown is read right after the frame that received
    // it.
    session->pushKey("Escape", true);
    steps();
    EXPECT_TRUE(engine->input().keyDown(Key::Back));
    session->pushKey("Escape", false);
    // No pointer is involved: the hit can only come from Return acting on the default button.
    session->pushKey("Return", true);
    steps();
    EXPECT_EQ(target->hits, 1);
}

TEST_F(Window, AFullScreenAdTakesThePointerUntilItsCloseButtonCloseIt) {
    Counter* target = counter();
    GameObject* ui = canvas();
    button(ui, target, {760, 440}, {400, 200});
    auto* ads = engine->service<AdMediation>();
    ASSERT_NE(ads, nullptr);
    ads->initialise("test");
    if (!openWindow())
        GTEST_SKIP() << "no window can be opened here";
    // The ad is shown after the window has opened, and a frame runs before the first click so that
    // the ad is up when it arrives.
    ads->showInterstitial();
    steps();
    ASSERT_TRUE(ads->interstitialShowing());
    click({960, 540});
    EXPECT_EQ(target->hits, 0) << "the ad covers the button";
    // The position is taken from the overlay's own layout for the current canvas size, so the test
    // follows if the button is moved.
    const Rect close =
        window::Overlays::closeButton(engine->service<UiSystem>()->screen().canvasSize);
    click(close.center());
    EXPECT_FALSE(ads->interstitialShowing());
    // The same point that was blocked now works. A total of exactly 1 also shows that the click on
    // the close button did not reach the game.
    click({960, 540});
    EXPECT_EQ(target->hits, 1);
}

TEST_F(Window, TheBackKeyClosesARewardedVideoAsSkipped) {
    auto* ads = engine->service<AdMediation>();
    ads->initialise("test");
    if (!openWindow())
        GTEST_SKIP() << "no window can be opened here";
    // Both flags start at the opposite of what is expected, so the checks pass only if the
    // callback ran and was given false.
    bool closed = false, completed = true;
    ads->showRewardedVideo(AdNetwork::AdMob, [&](bool done) {
        closed = true;
        completed = done;
    });
    steps();
    ASSERT_TRUE(ads->rewardedShowing());
    session->pushKey("Escape", true);
    steps(2);
    EXPECT_FALSE(ads->rewardedShowing());
    EXPECT_TRUE(closed);
    EXPECT_FALSE(completed);
    // Escape has not been released at this point, so the game would see Back as held if the key
    // had been passed on.
    EXPECT_FALSE(engine->input().keyHeld(Key::Back)) << "the key went to the ad, not the game";
}

TEST_F(Window, TheToastShowsNearTheBottomForAboutTwoSeconds) {
    buildWorld();
    if (!openWindow())
        GTEST_SKIP() << "no window can be opened here";
    // The green world behind gives the toast something to cover: dark while it shows, a green of
    // about 153 once it has gone.
    engine->app().showToast("OK");
    steps(20);
    // The toast's box spans canvas y 150..242 around the centre line; beside its text it is dark.
    const Rgb box = around(session->capture(), 320 - 14, 360 - 66, 1);
    EXPECT_LT(box.g, 60) << box.r << "," << box.g << "," << box.b;
    // Together with the 20 steps before, this makes 150 steps, which is 2.5 s at 60 steps a
    // second.
    steps(130);
    const Rgb after = around(session->capture(), 320 - 14, 360 - 66, 1);
    EXPECT_GT(after.g, 120) << "gone after 2.5 s";
}

TEST_F(Window, F12WritesAScreenshotIntoTheDataFolder) {
    buildWorld();
    if (!openWindow())
        GTEST_SKIP() << "no window can be opened here";
    steps();
    session->pushKey("F12", true);
    steps();
    // The count has to end at exactly 1: one key press writes one picture, even though F12 is
    // never released here.
    int found = 0;
    for (const auto& e : std::filesystem::directory_iterator(data->path()))
        if (e.path().extension() == ".png") {
            ++found;
            std::ifstream in(e.path(), std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            // Decoding the file shows that a complete picture of the window's size was written,
            // not merely a file with the right ending.
            const DecodeResult d = decodePicture(bytes);
            ASSERT_TRUE(d.picture) << d.error;
            EXPECT_EQ(d.picture->width, Width);
            EXPECT_EQ(d.picture->height, Height);
        }
    EXPECT_EQ(found, 1);
}

TEST_F(Window, ScreenshotAfterSecondsWritesThePictureAndEnds) {
    buildWorld();
    const std::string file = data->path() + "/after.png";
    WindowOptions options;
    options.screenshotAfter = 0.25;
    options.screenshotFile = file;
    if (!openWindow(options))
        GTEST_SKIP() << "no window can be opened here";
    int guard = 0;
    // step() returns false once the run is over. The limit of 600 turns a run that never ends into
    // a failed test instead of a hanging one.
    while (session->step() && guard < 600)
        ++guard;
    EXPECT_LT(guard, 600) << "the run ends after its screenshot";
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const DecodeResult d = decodePicture(bytes);
    ASSERT_TRUE(d.picture) << d.error;
    // The top middle is the green background, the left box red.
    const Picture& p = *d.picture;
    expectRed(around(p, 226, 180));
}

TEST_F(Window, TheGameAskingToQuitEndsTheLoop) {
    if (!openWindow())
        GTEST_SKIP() << "no window can be opened here";
    // The first step shows that the loop was running, so the false after quit() is due to the
    // request alone.
    EXPECT_TRUE(session->step());
    engine->app().quit();
    EXPECT_FALSE(session->step());
}

TEST_F(Window, OnlyWebAddressesAreOpened) {
    if (!openWindow())
        GTEST_SKIP() << "no window can be opened here";
    // Capturing starts before the call, so that the warning is recorded; the refusal is recognised
    // by this log message.
    LogCapture log;
    engine->app().openUrl("file:///etc/passwd");
    EXPECT_TRUE(log.contains(LogLevel::Warning, "only http and https")) << "the address is refused";
}

}  // namespace
}  // namespace mudlark::testing
