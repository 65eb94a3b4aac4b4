// The engine's promises to game code: lifecycle order, the frame order, time, delayed calls,
// routines, scene loads and weak references.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <string>
#include <vector>

#include "app/GameRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineSamples.h"
#include "platform/log/Log.h"
#include "platform/physics/Terrain.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Image.h"
#include "support/TestEngine.h"

using namespace mudlark::platform;
using mudlark::testing::makeEngine;
using mudlark::testing::runFrames;

namespace {

// Recorder and PhaseService both append to this one list, so the relative order of their entries
// shows the order in which the engine made its calls. The fixture empties it before each test; a
// plain TEST that reads it has to clear it itself.
std::vector<std::string> journal;

// Writes every hook it sees to the journal, prefixed with its label.
class Recorder : public Component {
public:
    // Filled from the scene file before onCreate runs, otherwise the first journal entry would
    // lack its prefix.
    std::string label;
    bool startRoutineOnStart = false;
    bool invokeOnStart = false;
    // Set in scene files as {"ref": path}. The instantiate test uses it to tell references inside
    // the copied tree from those that point out of it.
    Ref<GameObject> other;
    // Shared by the whole class and declared through classField in visit, so a scene file that
    // tries to set it is refused.
    static inline int everyone = 0;

    void onCreate() override { journal.push_back(label + ":create"); }
    void onEnable() override { journal.push_back(label + ":enable"); }
    // Runs once per component, in the first frame it is active. The zero-delay call still lands in
    // the same frame, after onUpdate, while the routine only reaches its first yield there and
    // writes nothing until the next frame.
    void onStart() override {
        journal.push_back(label + ":start");
        if (invokeOnStart)
            invoke("Ping", 0);
        if (startRoutineOnStart)
            startRoutine(steps());
    }
    void onFixedUpdate() override { journal.push_back(label + ":fixed"); }
    void onUpdate() override { journal.push_back(label + ":update"); }
    void onDisable() override { journal.push_back(label + ":disable"); }
    void onDestroy() override { journal.push_back(label + ":destroy"); }
    void Ping() { journal.push_back(label + ":invoke"); }
    // The names given here are the keys a scene file uses under "fields", and the operation name
    // is the one passed to invoke. Renaming one breaks the JSON and the expected error texts in
    // the tests below.
    void visit(Visitor& v) override {
        v.field("label", label);
        v.field("startRoutineOnStart", startRoutineOnStart);
        v.field("invokeOnStart", invokeOnStart);
        v.field("other", other);
        v.classField("everyone", everyone);
        v.operation("Ping", [this] { Ping(); });
    }

private:
    // Yields before it writes, so its entries start one frame after onStart: three frames give two
    // "routine" entries. The loop has no exit, so it ends only when the engine stops it.
    Routine steps() {
        for (;;) {
            co_yield wait::frame();
            journal.push_back(label + ":routine");
        }
    }
};

// Puts markers into the journal between the component hooks, which lets a test pin where services
// run within a frame.
class PhaseService : public EngineService {
public:
    void onFrameStart() override { journal.push_back("service:frame-start"); }
    void onFixedStep(float) override { journal.push_back("service:fixed-step"); }
    void onTweens() override { journal.push_back("service:tweens"); }
};

// A slot that the engine must empty when its holder's scene goes.
class Holder : public Component {
public:
    // Static, so it outlives the scene that filled it. Nothing in this class resets it; the test
    // expects it to turn empty once the holder is destroyed.
    static inline Ref<Holder> instance;
    void onCreate() override { instance = this; }
};

// Throws from the hook named in `throwIn`, and counts the hooks that ran.
class Thrower : public Component {
public:
    // Compared with the exact strings passed to maybeThrow. For the repeating call and the routine
    // those strings are the engine's own wording in the log, so a test can build the expected
    // message from this one value. A Thrower whose scene leaves the field out throws from no hook.
    std::string throwIn;
    int updates = 0;
    int invokes = 0;

    void onCreate() override { maybeThrow("onCreate"); }
    void onEnable() override { maybeThrow("onEnable"); }
    // The repeating call and the routine are set up before the possible throw, so a component that
    // fails here already has work pending, and the test can see that disabling it stops that work.
    // The period of 0.01 s is shorter than a frame of 1/60 s, yet the call runs once a frame.
    void onStart() override {
        invokeRepeating("Tick", 0, 0.01f);
        startRoutine(waitThenThrow());
        maybeThrow("onStart");
    }
    void onUpdate() override {
        // Counted before the throw, so the call that fails is included in the total.
        ++updates;
        maybeThrow("onUpdate");
    }
    void onFixedUpdate() override { maybeThrow("onFixedUpdate"); }
    void onDisable() override { maybeThrow("onDisable"); }
    void onDestroy() override { maybeThrow("onDestroy"); }
    void Tick() {
        ++invokes;
        maybeThrow("operation 'Tick'");
    }
    // Throws an int, which a handler for std::exception does not catch; this exercises the
    // engine's separate message for such exceptions.
    void Fail() { throw 42; }
    void visit(Visitor& v) override {
        v.field("throwIn", throwIn);
        v.operation("Tick", [this] { Tick(); });
        v.operation("Fail", [this] { Fail(); });
    }

private:
    // The yield comes first, so the throw happens when the routine resumes in the second frame and
    // not inside onStart.
    Routine waitThenThrow() {
        co_yield wait::frame();
        maybeThrow("a routine");
    }
    // The hook's name goes into the exception text as well, so the log line shows it twice: once
    // from the engine and once from what().
    void maybeThrow(const std::string& hook) {
        if (hook == throwIn)
            throw std::runtime_error("broken in " + hook);
    }
};

// Registers the three local component types in the process-wide registry before each test, since
// scene files can only name registered types. Tests in the SceneValidation suite do not use this
// fixture and register what they need themselves.
struct EngineTest : ::testing::Test {
    void SetUp() override {
        journal.clear();
        Registry::global().add<Thrower>("Thrower");
        Registry::global().add<Recorder>("Recorder");
        // The lambda reads the static slot each time it is called, so it gives null once the weak
        // reference has emptied and does not hold on to an old pointer.
        Registry::global().add<Holder>("Holder").withInstance(
            [] { return Holder::instance.get(); });
    }
};

}  // namespace

// The order is depth first: a child's components come before the next root's. Create and enable
// are paired for each component, not run as two passes, and the inactive object "Off" gets
// neither.
TEST_F(EngineTest, LoadCreatesAndEnablesEveryActiveComponentInFileOrderBeforeAnyStart) {
    auto engine = makeEngine({{"S", R"({"name":"S","objects":[
        {"name":"A","components":[{"type":"Recorder","fields":{"label":"a1"}},
                                  {"type":"Recorder","fields":{"label":"a2"}}],
         "children":[{"name":"A child","components":[{"type":"Recorder","fields":{"label":"c"}}]}]},
        {"name":"Off","active":false,"components":[{"type":"Recorder","fields":{"label":"off"}}]},
        {"name":"B","components":[{"type":"Recorder","fields":{"label":"b"}}]}]})"}});
    // Loading runs the create and enable hooks before it returns, so the journal can be checked
    // without stepping a frame.
    ASSERT_TRUE(engine->loadSceneNow("S"));
    EXPECT_EQ(journal, (std::vector<std::string>{"a1:create", "a1:enable", "a2:create", "a2:enable",
                                                 "c:create", "c:enable", "b:create", "b:enable"}));
    journal.clear();
    engine->frame(1.0 / 60);
    // Only the first four entries are compared, because the same frame goes on to write updates
    // after the starts.
    EXPECT_EQ(std::vector<std::string>(journal.begin(), journal.begin() + 4),
              (std::vector<std::string>{"a1:start", "a2:start", "c:start", "b:start"}));
}

TEST_F(EngineTest, AnObjectThatStartsInactiveIsCreatedWhenFirstShownAndStartsBeforeItsFirstUpdate) {
    auto engine = makeEngine({{"S", R"({"name":"S","objects":[
        {"name":"Off","active":false,"components":[{"type":"Recorder","fields":{"label":"off"}}]}]})"}});
    ASSERT_TRUE(engine->loadSceneNow("S"));
    runFrames(*engine, 3);
    EXPECT_TRUE(journal.empty());
    // Activation runs its hooks inside the call, so the two entries are there before the next
    // frame; only the start waits for that frame.
    engine->findByPath("Off")->setActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"off:create", "off:enable"}));
    journal.clear();
    engine->frame(1.0 / 60);
    // A fatal check, because front() on an empty vector is undefined.
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front(), "off:start");
    // Hidden again and shown again: enabled again, never created or started twice.
    engine->findByPath("Off")->setActive(false);
    engine->findByPath("Off")->setActive(true);
    // The journal was cleared after the first showing, so a create counted here would be a second
    // one. The single start comes from the frame just run.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "off:create"), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "off:start"), 1);
    EXPECT_EQ(journal.back(), "off:enable");
}

TEST_F(EngineTest, OneFrameRunsItsPhasesInOrder) {
    auto engine = makeEngine({{"S", R"({"name":"S","objects":[
        {"name":"A","components":[{"type":"Recorder","fields":{"label":"a","startRoutineOnStart":true,
                                                              "invokeOnStart":true}}]}]})"}});
    // Added before the scene loads, so the service is already present in the first frame that is
    // compared.
    engine->addService(std::make_unique<PhaseService>());
    ASSERT_TRUE(engine->loadSceneNow("S"));
    journal.clear();
    // A frame of 0.02 s holds exactly one physics step.
    engine->frame(0.02);
    // The zero-delay call comes after the update and before the tweens. There is no "a:routine"
    // entry yet, since the routine has only reached its first yield.
    EXPECT_EQ(journal, (std::vector<std::string>{"service:frame-start", "a:start", "a:fixed",
                                                 "service:fixed-step", "a:update", "a:invoke",
                                                 "service:tweens"}));
    journal.clear();
    // The second frame shows what does not repeat: the start and the single call are gone, while
    // the routine now resumes in the slot after the update.
    engine->frame(0.02);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"service:frame-start", "a:fixed", "service:fixed-step",
                                        "a:update", "a:routine", "service:tweens"}));
}

// With 60 frames to the second and a step of 0.02 s, scale 1 gives 1 s / 0.02 = 50 steps, and
// scale 0.2 gives 0.2 / 0.02 = 10. Small amounts must add up across frames: at scale 0.001, 60
// frames make only 0.001 s and no step, but 1200 frames make 0.02 s and exactly one.
TEST_F(EngineTest, FixedStepsFollowTheScaledClock) {
    struct Case {
        float scale;
        int frames;
        int steps;
    } cases[] = {{1.f, 60, 50},   {0.2f, 60, 10},    {0.2f, 6, 1},
                 {0.001f, 60, 0}, {0.001f, 1200, 1}, {0.f, 600, 0}};
    for (const Case& c : cases) {
        // A new engine for each case, so that time left over from one scale cannot add a step to
        // the next.
        auto engine = makeEngine(
            {{"S",
              R"({"name":"S","objects":[{"name":"C","components":[{"type":"FrameCounter"}]}]})"}});
        ASSERT_TRUE(engine->loadSceneNow("S"));
        engine->time().setTimeScale(c.scale);
        auto* counter = engine->findByPath("C")->getComponent<FrameCounter>();
        runFrames(*engine, c.frames);
        EXPECT_EQ(counter->fixedSteps, c.steps)
            << "scale " << c.scale << " over " << c.frames << " frames";
        EXPECT_TRUE(counter->startedBeforeFirstUpdate);
    }
}

TEST_F(EngineTest, ScaledWaitsStandStillAtScaleZeroWhileRealWaitsRunOn) {
    auto engine = makeEngine({{"S", R"({"name":"S","objects":[{"name":"T","components":[
        {"type":"Ticker","fields":{"first":0.5,"every":1.0,"routineWait":1.0}}]}]})"}});
    ASSERT_TRUE(engine->loadSceneNow("S"));
    auto* ticker = engine->findByPath("T")->getComponent<Ticker>();
    engine->time().setTimeScale(0);
    // 600 frames are 10 real seconds. The routine starts in the first of them, which leaves about
    // 9.98 s, so nine waits of one second finish and the tenth does not.
    runFrames(*engine, 600);
    EXPECT_EQ(ticker->ticks, 0);
    EXPECT_EQ(ticker->scaledSteps, 0);
    EXPECT_EQ(ticker->realSteps, 9);  // started on the first frame, then every real second
    engine->time().setTimeScale(1);
    // 61 frames are about 1.02 s of scaled time. That is past the first tick at 0.5 s and the
    // routine's wait of 1.0 s, but short of the second tick at 1.5 s.
    runFrames(*engine, 61);  // 0.5 s to the first tick, then one each second
    EXPECT_EQ(ticker->ticks, 1);
    EXPECT_EQ(ticker->scaledSteps, 1);
}

// Each hook gets an engine of its own with two Throwers side by side. "Bad" throws from that hook;
// "Good" must keep running at full count, which shows that the failure stays within one component.
TEST_F(EngineTest, AnExceptionFromAHookIsLoggedWithThePathAndDisablesOnlyThatComponent) {
    for (const char* hook : {"onCreate", "onEnable", "onStart", "onUpdate", "onFixedUpdate",
                             "operation 'Tick'", "a routine"}) {
        SCOPED_TRACE(hook);
        auto engine = makeEngine({{"S", std::string(R"({"name":"S","objects":[{"name":"Root",
            "children":[{"name":"Bad","components":[{"type":"Thrower","fields":{"throwIn":")") +
                                            hook +
                                            R"("}}]},
            {"name":"Good","components":[{"type":"Thrower"}]}]}]})"}});
        // Must exist before the load, because onCreate and onEnable already throw while the scene
        // is being loaded.
        LogCapture capture;
        ASSERT_TRUE(engine->loadSceneNow("S"));
        runFrames(*engine, 30);
        auto* bad = engine->findByPath("Root/Bad")->getComponent<Thrower>();
        auto* good = engine->findByPath("Root/Good")->getComponent<Thrower>();
        // The hook's name fills three places: the scene's throwIn field, the engine's part of the
        // message and the exception's own text.
        EXPECT_TRUE(capture.contains(
            LogLevel::Error, std::string("engine: Thrower on /Root/Bad: ") + hook +
                                 " threw (broken in " + hook + "); the component is disabled"));
        EXPECT_FALSE(bad->enabled());
        EXPECT_LE(bad->updates, 2);  // the routine throws in the second frame
        // One tick a frame at most, and a failing component lasts two frames at most, so two is
        // the upper limit for every hook in the list.
        EXPECT_LE(bad->invokes, 2);
        // Thirty frames give thirty updates, and thirty ticks as well although the period of 0.01
        // s would fit more than once into a frame.
        EXPECT_EQ(good->updates, 30);
        EXPECT_EQ(good->invokes, 30);
    }
    {
        LogCapture capture;  // outlives the engine: its end destroys the second copy
        auto engine = makeEngine(
            {{"S",
              R"({"name":"S","objects":[{"name":"A","components":[{"type":"Thrower","fields":{"throwIn":"onDestroy"}}]}]})"}});
        ASSERT_TRUE(engine->loadSceneNow("S"));
        // The operation is called by name from the test itself. The engine catches and logs the
        // throw, so nothing escapes into the test body.
        engine->findByPath("A")->getComponent<Thrower>()->callOperation("Fail");
        EXPECT_TRUE(capture.contains(LogLevel::Error,
                                     "engine: Thrower on /A: operation 'Fail' threw "
                                     "(an exception that is not a std::exception)"));
        // Loading the same scene again replaces the first copy, and the destruction of that copy
        // is what makes its onDestroy throw.
        ASSERT_TRUE(engine->loadSceneNow("S"));  // destroys the first scene
        runFrames(*engine, 1);
        EXPECT_TRUE(capture.contains(LogLevel::Error, "onDestroy threw (broken in onDestroy)"));
    }
}

TEST_F(EngineTest, RepeatingCallsRunAtMostOnceAFrameWhateverTheirPeriod) {
    struct Case {
        // Kept as text because it is pasted into the JSON, so the reader's handling of forms such
        // as 1e-30 is covered too.
        const char* every;
        float timeScale;
        int ticksIn60Frames;
    };
    const Case cases[] = {
        {"1e-30", 1, 60}, {"0", 1, 60},  {"-1", 1, 60},     {"1e-7", 1, 60},
        {"0.001", 1, 60}, {"0.5", 1, 2}, {"0.5", 1000, 60}, {"1e-30", 1000, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.every) + " at scale " + std::to_string(c.timeScale));
        auto engine =
            makeEngine({{"S", std::string(R"({"name":"S","objects":[{"name":"T","components":[
            {"type":"Ticker","fields":{"first":0,"every":)") +
                                  c.every + "}}]}]}"}});
        ASSERT_TRUE(engine->loadSceneNow("S"));
        auto* ticker = engine->findByPath("T")->getComponent<Ticker>();
        engine->time().setTimeScale(c.timeScale);
        runFrames(*engine, 1);
        // The first frame holds the component's start, so the count begins after it and covers
        // sixty full frames.
        const int before = ticker->ticks;
        runFrames(*engine, 60);
        EXPECT_EQ(ticker->ticks - before, c.ticksIn60Frames);
    }
}

TEST_F(EngineTest, DelayedCallsCountScaledTimeAndDieWithTheirComponent) {
    auto engine = makeEngine({{"S", R"({"name":"S","objects":[{"name":"A","components":[
        {"type":"Recorder","fields":{"label":"a"}}]}]})"}});
    ASSERT_TRUE(engine->loadSceneNow("S"));
    auto* rec = engine->findByPath("A")->getComponent<Recorder>();
    // Requested while the scale is still 1. The delay has to follow the scaled clock as it runs
    // and not be converted to real time here: at scale 0.5 it takes 2 real seconds, or 120 frames,
    // so nothing may have happened after 119.
    rec->invoke("Ping", 1.0f);
    engine->time().setTimeScale(0.5f);
    runFrames(*engine, 119);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:invoke"), 0);
    runFrames(*engine, 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:invoke"), 1);
    // Due after 0.1 / 0.5 = 0.2 real seconds, or 12 frames. The 60 frames that follow would run it
    // if it had outlived its component. rec is a plain pointer and must not be used after the
    // destroy.
    rec->invoke("Ping", 0.1f);
    engine->destroy(*engine->findByPath("A"));
    runFrames(*engine, 60);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:invoke"), 1);
}

TEST_F(EngineTest, DeactivatingAnObjectStopsItsRoutines) {
    auto engine = makeEngine({{"S", R"({"name":"S","objects":[{"name":"A","components":[
        {"type":"Recorder","fields":{"label":"a","startRoutineOnStart":true}}]}]})"}});
    ASSERT_TRUE(engine->loadSceneNow("S"));
    runFrames(*engine, 3);
    // Three frames, but the first only takes the routine to its yield, so two entries.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:routine"), 2);
    engine->findByPath("A")->setActive(false);
    engine->findByPath("A")->setActive(true);
    // Showing the object again does not bring the routine back: it was started from onStart, which
    // does not run a second time. The count therefore stays at two.
    runFrames(*engine, 3);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:routine"), 2);
    EXPECT_EQ(engine->scheduler().runningRoutines(), 0u);
}

// The switch comes at the end of the fourth frame. Until then the old scene stays active and
// progress stops at 0.9, so game code can show a loading bar over a scene that still runs.
TEST_F(EngineTest, AsyncLoadClimbsToNineTenthsAndSwitchesAtAFramesEnd) {
    auto engine = makeEngine({{"One", R"({"name":"One","objects":[{"name":"Go","components":[
                                  {"type":"SceneSwitcher","fields":{"target":"Two"}}]}]})"},
                              {"Two", R"({"name":"Two","objects":[{"name":"B","components":[
                                  {"type":"Recorder","fields":{"label":"b"}}]}]})"}});
    ASSERT_TRUE(engine->loadSceneNow("One"));
    SceneLoad load = engine->loadSceneAsync("Two");
    std::vector<float> seen;
    while (!load.done()) {
        // Read before the frame is stepped, so the first value is the progress right after the
        // request. Four values before done() means the load took four frames.
        seen.push_back(load.progress());
        EXPECT_EQ(engine->activeSceneName(), "One");
        engine->frame(1.0 / 60);
        // Ends the test if the load never completes; without it the loop would run forever.
        ASSERT_LT(seen.size(), 10u);
    }
    EXPECT_EQ(engine->activeSceneName(), "Two");
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_FLOAT_EQ(seen[0], 0.f);
    EXPECT_FLOAT_EQ(seen[1], 0.3f);
    EXPECT_FLOAT_EQ(seen[2], 0.6f);
    EXPECT_FLOAT_EQ(seen[3], 0.9f);
    // The new scene's components are created at the switch; none has stepped yet.
    EXPECT_EQ(journal, (std::vector<std::string>{"b:create", "b:enable"}));
}

TEST_F(EngineTest, TwoLoadsInFlightEachSwitchWhenTheyComplete) {
    auto engine = makeEngine({{"One", R"({"name":"One"})"},
                              {"Two", R"({"name":"Two"})"},
                              {"Three", R"({"name":"Three"})"}});
    ASSERT_TRUE(engine->loadSceneNow("One"));
    std::vector<std::string> scenes;
    // Added after "One" has loaded, so only the two later switches are recorded. The scene's name
    // is the first field of the event.
    engine->events().addListener([&](std::string_view e, const Events::Fields& f) {
        if (e == "scene")
            scenes.push_back(f[0].second.asString());
    });
    SceneLoad a = engine->loadSceneAsync("Two");
    // One frame between the requests staggers the loads. With four frames each, "Two" completes in
    // frame 4 and "Three" in frame 5 of the seven run here, so the first switch happens while the
    // second load is still under way and must not cancel it.
    engine->frame(1.0 / 60);
    SceneLoad b = engine->loadSceneAsync("Three");
    runFrames(*engine, 6);
    EXPECT_TRUE(a.done());
    EXPECT_TRUE(b.done());
    EXPECT_EQ(scenes, (std::vector<std::string>{"Two", "Three"}));
}

TEST_F(EngineTest, AFailedLoadLeavesTheSceneAndSaysWhy) {
    auto engine = makeEngine({{"One", R"({"name":"One"})"}});
    ASSERT_TRUE(engine->loadSceneNow("One"));
    LogCapture capture;
    SceneLoad load = engine->loadSceneAsync("Nowhere");
    runFrames(*engine, 5);
    // A failed load counts as done, so code that waits on done() alone does not hang; it has to
    // ask failed() to learn how the load ended.
    EXPECT_TRUE(load.done());
    EXPECT_TRUE(load.failed());
    EXPECT_EQ(engine->activeSceneName(), "One");
    EXPECT_TRUE(capture.contains(LogLevel::Error, "Nowhere"));
}

TEST_F(EngineTest, SurvivorsStayAndWeakSlotsEmptyWhenTheirSceneGoes) {
    auto engine = makeEngine({{"One", R"({"name":"One","objects":[
                                  {"name":"Keep","components":[{"type":"SceneSwitcher","fields":{"survive":true,"target":"Two"}}]},
                                  {"name":"Slot","components":[{"type":"Holder"},{"type":"Recorder","fields":{"label":"one"}}]}]})"},
                              {"Two", R"({"name":"Two"})"}});
    ASSERT_TRUE(engine->loadSceneNow("One"));
    // A weak reference, so if the object were destroyed the check below would find it empty and
    // not follow a dangling pointer.
    Ref<GameObject> keep(engine->findByPath("Keep"));
    ASSERT_TRUE(Holder::instance);
    // Drops the entries from loading "One", which leaves only what the scene's end writes: disable
    // first, then destroy.
    journal.clear();
    ASSERT_TRUE(engine->loadSceneNow("Two"));
    EXPECT_FALSE(Holder::instance);
    EXPECT_TRUE(keep);
    EXPECT_EQ(engine->find("Keep"), keep.get());
    EXPECT_EQ(journal, (std::vector<std::string>{"one:disable", "one:destroy"}));
}

// The template's reference to its own child must lead to the copy's child, while the child's
// reference to "Outside", which is not part of the copied tree, must keep its target.
TEST_F(EngineTest, InstantiateCopiesFieldsAndPointsInnerReferencesAtTheCopy) {
    auto engine = makeEngine({{"S", R"({"name":"S","objects":[
        {"name":"Outside"},
        {"name":"Template","active":false,"tag":"Boulder",
         "components":[{"type":"Recorder","fields":{"label":"t","other":{"ref":"Template/Inner"}}}],
         "children":[{"name":"Inner","components":[{"type":"Recorder","fields":{"label":"i","other":{"ref":"Outside"}}}]}]}]})"}});
    ASSERT_TRUE(engine->loadSceneNow("S"));
    GameObject* tpl = engine->findByPath("Template");
    GameObject* copy = engine->instantiate(*tpl, {1, 2, 3}, Quat::identity());
    // The template is inactive, so the copy is switched on separately. The last check confirms
    // that this does not activate the template.
    copy->setActive(true);
    auto* rec = copy->getComponent<Recorder>();
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->label, "t");
    EXPECT_EQ(rec->other.get(), copy->child(0));
    EXPECT_EQ(copy->child(0)->getComponent<Recorder>()->other.get(), engine->findByPath("Outside"));
    EXPECT_EQ(copy->tag(), "Boulder");
    EXPECT_EQ(copy->transform().position(), (Vec3{1, 2, 3}));
    EXPECT_FALSE(tpl->activeSelf());
}

TEST_F(EngineTest, TheTreeVersionMovesOnEveryChangeToTheObjectTreeAndOnlyThen) {
    auto engine = makeEngine({{"S", R"({"name":"S","objects":[
        {"name":"A","children":[{"name":"B","components":[{"type":"Recorder"}]}]},
        {"name":"C"}]})"}});
    ASSERT_TRUE(engine->loadSceneNow("S"));
    GameObject* a = engine->findByPath("A");
    GameObject* b = engine->findByPath("A/B");
    GameObject* c = engine->findByPath("C");
    struct Case {
        const char* change;
        // Returns void, which the ASSERT_TRUE inside the last entry needs, because a fatal check
        // leaves its function with a plain return.
        std::function<void()> apply;
        bool moves;
    };
    // The cases share one engine and run in this order, each on the tree the previous ones left. B
    // is switched off while its parent A is already off, and the version still has to move. B is
    // then moved under C before A is destroyed, and C is kept across scenes, so reordering the
    // entries can change what they test.
    const std::vector<Case> cases = {
        {"a frame", [&] { runFrames(*engine, 1); }, false},
        {"a transform moved",
         [&] {
             b->transform().setLocalPosition({1, 2, 3});
         },
         false},
        {"a component disabled", [&] { b->getComponent<Recorder>()->setEnabled(false); }, false},
        {"set active as it already is", [&] { a->setActive(true); }, false},
        {"a child created", [&] { a->createChild("D"); }, true},
        {"a root created", [&] { engine->createObject("E"); }, true},
        {"a component added", [&] { c->addComponent<Recorder>(); }, true},
        {"a parent deactivated", [&] { a->setActive(false); }, true},
        {"a child deactivated below it", [&] { b->setActive(false); }, true},
        {"moved to another parent", [&] { b->setParent(c); }, true},
        {"copied", [&] { engine->instantiate(*c); }, true},
        {"kept through scene changes", [&] { engine->dontDestroyOnLoad(*c); }, true},
        {"a component destroyed",
         [&] {
             // Followed by a frame in which the destruction is carried out. The first case shows
             // that a frame alone does not move the version, so the change comes from the
             // destruction.
             engine->destroy(*c->getComponent<Recorder>());
             runFrames(*engine, 1);
         },
         true},
        {"an object destroyed",
         [&] {
             engine->destroy(*a);
             runFrames(*engine, 1);
         },
         true},
        {"the scene switched", [&] { ASSERT_TRUE(engine->loadSceneNow("S")); }, true},
    };
    for (const Case& k : cases) {
        const uint64_t before = engine->treeVersion();
        k.apply();
        // Only asks whether the value differs, not by how much, so one change may raise the
        // version more than once.
        EXPECT_EQ(engine->treeVersion() != before, k.moves) << k.change;
    }
}

TEST(SceneValidation, ErrorsNameTheFileTheObjectAndTheField) {
    mudlark::registerAllComponents();
    Registry::global().add<Recorder>("Recorder");
    // The misspelt "lable" is intended, as it is the unknown field to be reported. Positions count
    // from 1: the text cut off after {"name":"S", is 12 characters long, so the missing key is
    // reported at column 13.
    struct Case {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({"name":"S","objects":[{"name":"A","components":[{"type":"Nope"}]}]})",
         "scene: [file.json] /A: unknown component type 'Nope'"},
        {R"({"name":"S","objects":[{"name":"A","children":[{"name":"B","components":[{"type":"Recorder","fields":{"lable":"x"}}]}]}]})",
         "scene: [file.json] /A/B: Recorder: unknown field 'lable'"},
        {R"({"name":"S","objects":[{"name":"A","components":[{"type":"Recorder","fields":{"label":3}}]}]})",
         "scene: [file.json] /A: Recorder: field 'label': expected a text, found 3"},
        {R"({"name":"S","objects":[{"name":"A","components":[{"type":"Recorder","fields":{"other":{"ref":"A/Missing"}}}]}]})",
         "scene: [file.json] /A: Recorder: field 'other': no object at path 'A/Missing'"},
        {R"({"name":"S","objects":[{"name":"A","components":[{"type":"HoldButton","fields":{"keys":"up"}}]}]})",
         "scene: [file.json] /A: HoldButton: field 'keys': expected a list"},
        {R"({"objects":[]})", "scene: [file.json] the scene needs a \"name\""},
        {R"({"name":"S",)",
         "scene: [file.json] not JSON: line 1, column 13: expected a key in double quotes"},
        {"{\n  \"name\": \"S\"\n  \"objects\": []}",
         "scene: [file.json] not JSON: line 3, column 3: expected ',' or '}' in an object"},
        {"[1]", "scene: [file.json] the file is not a JSON object"},
        {R"({"name":"S","objects":[{"name":"A","position":[1,2]}]})",
         "scene: [file.json] /A: \"position\" must be [x, y, z]"},
    };
    for (const Case& c : cases) {
        auto r = buildScene(c.json, "file.json", Registry::global());
        EXPECT_FALSE(r.scene) << c.json;
        ASSERT_FALSE(r.errors.empty()) << c.json;
        // rfind with position 0 can match only at the start, so this is a prefix check: the
        // message may carry on with more detail after the expected text.
        EXPECT_EQ(r.errors[0].rfind(c.expected, 0), 0u) << "got: " << r.errors[0];
    }
}

TEST(SceneValidation, HostileFilesAreRefusedSayingWhereWithBoundedErrorLines) {
    mudlark::registerAllComponents();
    Registry::global().add<Recorder>("Recorder");
    const auto repeat = [](std::string_view part, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += part;
        return out;
    };
    // Children nested far past the reader's depth, and a field value nested the same way.
    const std::string deepChildren = R"({"name":"S","objects":[)" +
                                     repeat(R"({"name":"A","children":[)", 15000) + "]}" +
                                     repeat("]}", 15000) + "]}";
    // The text before the brackets is 86 characters long and has six levels open. 250 more
    // brackets reach level 256 at column 336, and the one at column 337 is refused.
    const std::string deepField =
        R"({"name":"S","objects":[{"name":"A","components":[{"type":"Recorder","fields":{"label":)" +
        std::string(30000, '[') + std::string(30000, ']') + "}}]}]}";
    std::string manyItems =
        R"({"name":"S","objects":[{"name":"A","components":[{"type":"Recorder","fields":{"label":[0)";
    // Large but not deep: the file parses, and the risk is an error line that quotes a million
    // numbers. The message has to cut the value short.
    for (int i = 0; i < 1000000; ++i)
        manyItems += ",1";
    manyItems += "]}}]}]}";
    struct Case {
        std::string json;
        std::string expectedStart;
    } cases[] = {
        {deepChildren,
         "scene: [file.json] not JSON: line 1, column 3072: nesting deeper than 256 levels"},
        {deepField,
         "scene: [file.json] not JSON: line 1, column 337: nesting deeper than 256 levels"},
        {manyItems, "scene: [file.json] /A: Recorder: field 'label': expected a text, found [0,1,"},
        {R"({"name":"S","objects":[{"name":"A","position":[1e39,0,0]}]})",
         "scene: [file.json] /A: \"position\" must be [x, y, z]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedStart);
        auto r = buildScene(c.json, "file.json", Registry::global());
        EXPECT_FALSE(r.scene);
        // Exactly one error, so a deeply nested file does not yield one line per level.
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0].rfind(c.expectedStart, 0), 0u)
            << "got: " << r.errors[0].substr(0, 300);
        // The limit covers the whole line, including the file name and the object's path.
        EXPECT_LE(r.errors[0].size(), 600u);
    }
}

TEST(SceneValidation, AllErrorsOfAFileAreReportedAndNothingRuns) {
    mudlark::registerAllComponents();
    Registry::global().add<Recorder>("Recorder");
    // There is no fixture to clear the journal here, and entries left by an earlier test would
    // make the last check fail.
    journal.clear();
    auto r = buildScene(R"({"name":"S","objects":[
        {"name":"A","components":[{"type":"Recorder","fields":{"label":"a"}},{"type":"Nope"}]},
        {"name":"B","components":[{"type":"Recorder","fields":{"zzz":1}}]}]})",
                        "f.json", Registry::global());
    EXPECT_FALSE(r.scene);
    EXPECT_EQ(r.errors.size(), 2u);
    // The first Recorder is valid, yet its onCreate has not run: building a scene only reads and
    // checks it.
    EXPECT_TRUE(journal.empty());
}

TEST(SceneValidation, EachBadFieldOfAComponentIsReportedInFileOrderAndClassWideOnesStayUnwritten) {
    mudlark::registerAllComponents();
    Registry::global().add<Recorder>("Recorder");
    // A known value other than the file's 7, so a write from the file would show in the last
    // check.
    Recorder::everyone = 1;
    auto r = buildScene(R"({"name":"S","objects":[{"name":"A","components":[{"type":"Recorder",
        "fields":{"zzz":1,"label":3,"everyone":7,"invokeOnStart":true,"other":{"ref":"B"}}}]}]})",
                        "f.json", Registry::global());
    EXPECT_FALSE(r.scene);
    // The order is the file's, not that of Recorder::visit: "everyone" is reported before "other",
    // although visit names it after. The valid invokeOnStart between them adds no line.
    EXPECT_EQ(r.errors, (std::vector<std::string>{
                            "scene: [f.json] /A: Recorder: unknown field 'zzz'",
                            "scene: [f.json] /A: Recorder: field 'label': expected a text, found 3",
                            "scene: [f.json] /A: Recorder: field 'everyone' is class-wide and "
                            "cannot be set in a scene",
                            "scene: [f.json] /A: Recorder: field 'other': no object at path 'B'",
                        }));
    EXPECT_EQ(Recorder::everyone, 1);
}

namespace {

TEST(SceneValidation, AListOfFloatsIsReadWholeAndABadElementIsNamed) {
    mudlark::registerAllComponents();
    // Takes raw JSON text, so a case can pass something that is not a list at all.
    const auto scene = [](const std::string& heights) {
        return R"({"name":"S","objects":[{"name":"G","components":[{"type":"Terrain",)"
               R"("fields":{"heights":)" +
               heights + "}}]}]}";
    };
    auto r = buildScene(scene("[1, 2.5, -3e0, 0.1]"), "f.json", Registry::global());
    ASSERT_TRUE(r.scene) << (r.errors.empty() ? "" : r.errors[0]);
    EXPECT_EQ(r.scene->roots[0]->getComponent<Terrain>()->heights,
              (std::vector<float>{1.f, 2.5f, -3.f, 0.1f}));
    // The index in the message counts from zero, so "x" as the second element is reported as [1].
    // A value that is not a list has no index to name.
    struct Case {
        const char* heights;
        const char* error;
    } cases[] = {
        {R"([1, "x"])", "field 'heights': [1]: expected a number, found \"x\""},
        {"[[1]]", "field 'heights': [0]: expected a number, found [1]"},
        {"3", "field 'heights': expected a list, found 3"},
    };
    for (const Case& c : cases) {
        auto bad = buildScene(scene(c.heights), "f.json", Registry::global());
        EXPECT_FALSE(bad.scene);
        ASSERT_EQ(bad.errors.size(), 1u) << c.heights;
        // Compares the whole message, unlike the prefix checks above, so extra text at the end
        // would fail too.
        EXPECT_EQ(bad.errors[0], std::string("scene: [f.json] /G: Terrain: ") + c.error);
    }
}

}  // namespace

namespace {

// A member a component names twice (Image's "fill" and "fillAmount") holds the value the file
// writes last, whichever name comes first in the component.
TEST(SceneValidation, AMemberWrittenUnderTwoNamesHoldsTheFilesLastValue) {
    mudlark::registerAllComponents();
    // The first two cases hold the same pair in opposite order and must give different results.
    // The third writes one name only: the absent "fill" must not put the member back to its
    // default.
    struct Case {
        const char* fields;
        float fill;
    } cases[] = {
        {R"({"fill": 0.25, "fillAmount": 0.75})", 0.75f},
        {R"({"fillAmount": 0.75, "fill": 0.25})", 0.25f},
        {R"({"fillAmount": 0.5})", 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        auto r = buildScene(std::string(R"({"name":"S","objects":[{"name":"A","components":[)") +
                                R"({"type":"Image","fields":)" + c.fields + "}]}]}",
                            "f.json", Registry::global());
        ASSERT_TRUE(r.scene) << (r.errors.empty() ? "" : r.errors[0]);
        // Exact comparison is fine here because 0.25, 0.5 and 0.75 have exact binary forms.
        EXPECT_EQ(r.scene->roots[0]->getComponent<Image>()->fillAmount, c.fill);
    }
}

}  // namespace
