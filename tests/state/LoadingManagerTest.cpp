// The loader: the bar and the percentage follow the engine's load progress, a load already done
// touches nothing, the busy pictures build up every 2 s of game time; the splash hands over to
// the main menu after 4 s of real time; which driving scene each level plays in.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/Registry.h"
#include "platform/ui/UiRegistration.h"
#include "state/LoadingManager.h"
#include "state/SceneNames.h"
#include "state/SplashControler.h"
#include "support/TestEngine.h"

namespace mudlark {
namespace {

using platform::Engine;

// A scene with a loader whose overlay holds a bar, a text and `pictures` busy pictures.
std::string loaderScene(const std::string& name, int pictures, bool splash = false) {
    // The same index names the picture in both lists, so the reference "Loading/P1" finds the
    // child "P1". Each entry of children starts with a comma because Bar and Text come before it;
    // in refs the first entry has none.
    std::string refs, children;
    for (int i = 0; i < pictures; ++i) {
        refs += std::string(i ? "," : "") + R"({ "ref": "Loading/P)" + std::to_string(i) + R"(" })";
        children += R"(, { "name": "P)" + std::to_string(i) +
                    R"(", "components": [ { "type": "Image" } ] })";
    }
    return R"({ "name": ")" + name + R"(", "objects": [ )" +
           (splash ? R"({ "name": "Splash", "components": [ { "type": "SplashControler" } ] }, )"
                   : "") +
           R"({ "name": "Loading", "components": [ { "type": "LoadingManager", "fields": {
               "loadingImages": [ )" +
           refs + R"( ], "loadingBar": { "ref": "Loading/Bar" },
               "loadingText": { "ref": "Loading/Text" } } } ],
             "children": [ { "name": "Bar", "components": [ { "type": "Slider" } ] },
                           { "name": "Text", "components": [ { "type": "Text" } ] } )" +
           children + R"( ] } ] })";
}

const char* const Destination = R"({ "name": "Destination", "objects": [ { "name": "Here" } ] })";
const char* const MainMenu = R"({ "name": "Main Menu", "objects": [ { "name": "Menu" } ] })";

std::unique_ptr<Engine> makeLoaderEngine(int pictures, bool splash = false) {
    // The registry is global and outlives the engine of one test, so the UI components are added
    // only while Slider is not found in it.
    if (!platform::Registry::global().find("Slider"))
        platform::registerUiComponents(platform::Registry::global());
    auto engine = testing::makeEngine({{"Start", loaderScene("Start", pictures, splash)},
                                       {"Destination", Destination},
                                       {"Main Menu", MainMenu}});
    EXPECT_TRUE(engine->loadSceneNow("Start"));
    return engine;
}

void runUntilGameTime(Engine& engine, double seconds) {
    // The loop ends only if game time advances, so call this before the time scale is set to 0;
    // tests with frozen time count frames instead.
    while (engine.time().time() < seconds)
        engine.frame(1.0 / 60.0);
}

TEST(LoadingManager, BarAndTextFollowTheLoadUntilTheSceneIsSwitchedIn) {
    auto engine = makeLoaderEngine(0);
    engine->setLoadFrames(2);  // the load reports 0.45 after one frame, then 0.9
    LoadingManager* loader = LoadingManager::instance.get();
    ASSERT_NE(loader, nullptr);
    platform::Slider* bar = loader->loadingBar.get();
    platform::Text* text = loader->loadingText.get();

    loader->LoadLevel("Destination");
    EXPECT_FLOAT_EQ(bar->value, 0.f) << "checked at once";
    EXPECT_EQ(text->text, "0 %");
    testing::runFrames(*engine, 2);
    EXPECT_FLOAT_EQ(bar->value, 0.5f);
    EXPECT_EQ(text->text, "50 %");
    testing::runFrames(*engine, 1);
    EXPECT_EQ(engine->activeSceneName(), "Start") << "one frame at the full bar";
    EXPECT_FLOAT_EQ(bar->value, 1.f);
    EXPECT_EQ(text->text, "100 %");
    testing::runFrames(*engine, 1);
    EXPECT_EQ(engine->activeSceneName(), "Destination");
}

TEST(LoadingManager, TheCaptionNamesWhereTheLoadGoes) {
    struct Case {
        const char* scene;
        int level;
        const char* caption;
    };
    const Case cases[] = {
        {scenes::MainMenu, 3, "Main menu"},
        {scenes::VehicleSelection, 0, "Garage"},
        {scenes::ModeSelection, 0, "Choose a mode"},
        {scenes::LevelSelection, 0, "Career"},
        {scenes::CarrierMode, 3, "Level 3"},
        {scenes::Level8, 8, "Level 8"},
        {scenes::CarrierMode, 0, "Loading"},
        {scenes::FreeMode, 0, "Free roam"},
        {scenes::GameOver, 0, "Results"},
        {"Destination", 0, "Loading"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadingManager::captionFor(c.scene, c.level), c.caption) << c.scene;

    auto engine = makeLoaderEngine(0);
    LoadingManager* loader = LoadingManager::instance.get();
    ASSERT_NE(loader, nullptr);
    platform::Text* caption = loader->loadingText.get();  // the scene's one label
    loader->loadingText = nullptr;
    loader->loadingCaption = caption;
    loader->LoadLevel("Main Menu");
    EXPECT_EQ(caption->text, "Main menu") << "a Back to the menu does not say it drives out";
}

// The scene switches only after a frame has been drawn with the bar full and "100 %".
TEST(LoadingManager, BarIsFullAtTheHeldProgress) {
    auto engine = makeLoaderEngine(0);
    engine->setLoadFrames(3);
    LoadingManager* loader = LoadingManager::instance.get();
    loader->LoadLevel("Destination");
    std::vector<std::string> texts;
    float lastBar = 0;
    engine->setDrawHook([&] {
        if (engine->activeSceneName() != "Start")
            return;
        texts.push_back(loader->loadingText->text);
        lastBar = loader->loadingBar->value;
    });
    testing::runFrames(*engine, 6);
    EXPECT_EQ(engine->activeSceneName(), "Destination");
    EXPECT_EQ(texts, (std::vector<std::string>{"0 %", "33 %", "67 %", "100 %"}))
        << "what each drawn frame of the loading screen showed";
    EXPECT_FLOAT_EQ(lastBar, 1.f);
}

TEST(LoadingManager, ProgressToBarAndText) {
    // The bar is progress / 0.9 held within 0 to 1, with NaN giving 0. The text rounds an exact
    // half to the even number: 0.125 is 12.5 and becomes "12 %", while 0.375 is 37.5 and becomes
    // "38 %".
    const struct {
        float progress;
        float bar;
        const char* text;
    } cases[] = {
        {0.f, 0.f, "0 %"},         {0.45f, 0.5f, "50 %"},    {0.9f, 1.f, "100 %"},
        {1.f, 1.f, "100 %"},       {-0.2f, 0.f, "0 %"},      {0.1125f, 0.125f, "12 %"},
        {0.3375f, 0.375f, "38 %"}, {0.0045f, 0.005f, "0 %"}, {NAN, 0.f, "0 %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        const float bar = LoadingManager::barValue(c.progress);
        EXPECT_NEAR(bar, c.bar, 1e-6);
        // The text is made from the table's bar, not the computed one, so that a tiny error in the
        // division cannot push a half such as 12.5 to the other side.
        EXPECT_EQ(LoadingManager::percentText(c.bar), c.text);
    }
}

TEST(LoadingManager, LoadDoneAtTheFirstCheckTouchesNothing) {
    auto engine = makeLoaderEngine(0);
    LoadingManager* loader = LoadingManager::instance.get();
    // These values differ from what a finished load would show (1 and "100 %"), so a write by the
    // routine would be noticed.
    loader->loadingBar->value = 0.25f;
    loader->loadingText->text = "before";
    // A default SceneLoad stands for a load already done; the routine must end inside
    // startRoutine, before a frame is run.
    auto handle = loader->startRoutine(loader->followLoad(platform::SceneLoad{}));
    EXPECT_FALSE(handle.running());
    EXPECT_FLOAT_EQ(loader->loadingBar->value, 0.25f);
    EXPECT_EQ(loader->loadingText->text, "before");
}

// A load that fails (no such scene, or a broken file) hides the loading overlay, says which
// scene could not be loaded, and leaves the screen usable.
TEST(LoadingManager, AFailedLoadHidesTheOverlayNamesTheSceneAndStays) {
    auto engine = makeLoaderEngine(0);
    platform::LogCapture log;
    LoadingManager* loader = LoadingManager::instance.get();
    loader->LoadLevel("No Such Scene");
    testing::runFrames(*engine, engine->loadFrames() + 2);
    EXPECT_EQ(engine->activeSceneName(), "Start");
    EXPECT_FALSE(loader->gameObject().activeSelf()) << "the overlay is hidden";
    EXPECT_TRUE(log.contains(platform::LogLevel::Error,
                             "loader: [No Such Scene] could not be loaded; staying on 'Start'"));
    loader->gameObject().setActive(true);  // the screen shows it again for its next try
    loader->LoadLevel("Destination");
    testing::runFrames(*engine, engine->loadFrames() + 3);
    EXPECT_EQ(engine->activeSceneName(), "Destination");
}

// The loader holds its load at the full bar for a frame; a loader stopped meanwhile (its
// overlay hidden) lets the load go on, as any load in flight does.
TEST(LoadingManager, ALoadOutlivesItsStoppedLoader) {
    auto engine = makeLoaderEngine(0);
    LoadingManager* loader = LoadingManager::instance.get();
    loader->LoadLevel("Destination");
    testing::runFrames(*engine, engine->loadFrames() + 1);  // held, the full bar drawn
    ASSERT_EQ(engine->activeSceneName(), "Start");
    loader->gameObject().setActive(false);
    testing::runFrames(*engine, 2);
    EXPECT_EQ(engine->activeSceneName(), "Destination");
}

TEST(LoadingManager, MissingWidgetsDoNotStopTheLoad) {
    auto engine = makeLoaderEngine(2);
    LoadingManager* loader = LoadingManager::instance.get();
    loader->loadingBar = nullptr;
    loader->loadingText = nullptr;
    loader->loadingImages.push_back(nullptr);
    loader->LoadLevel("Destination");
    testing::runFrames(*engine, engine->loadFrames() + 2);
    EXPECT_EQ(engine->activeSceneName(), "Destination");
}

// Which busy pictures show at moments away from the 0.5-s steps (cycles begin at about 0.02 s).
struct PictureCase {
    int pictures;
    double at;
    std::vector<int> shown;  // -1: not asserted (due at the same moment as a reset)
};

TEST(LoadingManager, BusyPicturesBuildUpAndResetEveryTwoSeconds) {
    // Picture n, counted from 0, is due 0.5 * (n + 1) s after its cycle begins. At 1.3 s, pictures
    // 0 and 1 are up, due at about 0.52 and 1.02; the reset at about 2.02 clears them. Picture 4
    // of the first cycle is due at about 2.52, together with picture 0 of the second, so both show
    // at 2.8; the reset at about 4.02 hides it until 4.52.
    const PictureCase cases[] = {
        {0, 1.0, {}},
        {3, 0.3, {0, 0, 0}},
        {3, 0.8, {1, 0, 0}},
        {3, 1.3, {1, 1, 0}},
        {3, 1.8, {1, 1, 1}},
        {3, 2.3, {0, 0, 0}},
        {3, 2.8, {1, 0, 0}},
        {3, 3.8, {1, 1, 1}},
        // The fourth picture is due with the reset; the fifth appears after it, mixed with the
        // new cycle, because the previous cycle's routine keeps running.
        {5, 1.8, {1, 1, 1, 0, 0}},
        {5, 2.8, {1, 0, 0, -1, 1}},
        {5, 3.3, {1, 1, 0, -1, 1}},
        {5, 4.3, {0, 0, 0, -1, 0}},
        {5, 4.8, {1, 0, 0, -1, 1}},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.pictures) + " pictures at " + std::to_string(c.at) + " s");
        // Each case needs a new engine because its moment is counted from the start of game time,
        // and the loader is fetched again to match.
        auto engine = makeLoaderEngine(c.pictures);
        LoadingManager* loader = LoadingManager::instance.get();
        // The size must hold before the loop below indexes the list.
        ASSERT_EQ(int(loader->loadingImages.size()), c.pictures);
        runUntilGameTime(*engine, c.at);
        for (int i = 0; i < c.pictures; ++i) {
            if (c.shown[i] < 0)
                continue;
            EXPECT_EQ(loader->loadingImages[i]->gameObject().activeSelf(), c.shown[i] == 1)
                << "picture " << i;
        }
    }
}

TEST(LoadingManager, PicturesStandStillAtTimeScaleZeroWhileTheBarAdvances) {
    auto engine = makeLoaderEngine(3);
    runUntilGameTime(*engine, 0.8);  // picture 0 up
    engine->time().setTimeScale(0);
    LoadingManager* loader = LoadingManager::instance.get();
    // The load must outlast the 50 frames, or the loader's scene would be gone at the checks. The
    // last frame reads 49 of 60 steps, a bar of about 0.817. Those frames last 0.83 s, enough at
    // normal speed to pass 1.02 s, when picture 1 is due.
    engine->setLoadFrames(60);
    loader->LoadLevel("Destination");
    testing::runFrames(*engine, 50);
    EXPECT_TRUE(loader->loadingImages[0]->gameObject().activeSelf());
    EXPECT_FALSE(loader->loadingImages[1]->gameObject().activeSelf());
    EXPECT_GT(loader->loadingBar->value, 0.8f);
}

TEST(SplashControler, WaitsFourSecondsOfRealTimeEvenWhenTheGameIsFrozen) {
    auto engine = makeLoaderEngine(3, /*splash=*/true);
    engine->time().setTimeScale(0);
    testing::runSeconds(*engine, 3.9);
    EXPECT_EQ(engine->activeSceneName(), "Start");
    // The first 0.1 s, 6 frames, reaches the 4 s mark after the 234 frames above; the rest leaves
    // time for the load and the switch.
    testing::runSeconds(*engine, 0.1 + double(engine->loadFrames() + 2) / 60.0);
    EXPECT_EQ(engine->activeSceneName(), "Main Menu");
}

TEST(SceneNames, LevelsTwoAndEightPlayInLevel8) {
    for (int level = 1; level <= 15; ++level) {
        SCOPED_TRACE(level);
        const std::string expected = level == 2 || level == 8 ? "Level 8" : "Carrier Mode";
        EXPECT_EQ(scenes::drivingSceneForLevel(level), expected);
    }
}

}  // namespace
}  // namespace mudlark
