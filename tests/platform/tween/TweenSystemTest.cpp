// The tween service: rotate-to conflicts and loops, punch-scale, scale tweens with callbacks and
// cancelling, anchored moves, time bases, and tweens outliving their objects.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/RectTransform.h"

namespace mudlark::platform {
namespace {

// Drives a TweenSystem by stepping a real engine in fixed frames of 1/60 s and looks at the
// transforms and rectangles it moves. Each test issues requests, advances the clock with run, and
// then compares positions, angles or scales along with which tween ids are still running.
// Rotations are tested against scaled time and anchored moves against real time, so the time scale
// of the engine decides which of them advance. Conflicts between tweens on one target are checked
// through the ids: the loser stops running.
constexpr double Frame = 1.0 / 60.0;

class TweenTest : public ::testing::Test {
protected:
    // The engine owns the service; the fixture keeps a plain pointer that is valid as long as the
    // engine is.
    void SetUp() override { tweens = &engine.addService(std::make_unique<TweenSystem>(engine)); }

    void run(double seconds) {
        // Rounds to whole frames, so 0.5 s is 30 frames and 0.05 s is 3. Plain truncation could
        // lose a frame when the division lands just under a whole number.
        for (int i = 0, n = int(std::lround(seconds / Frame)); i < n; ++i)
            engine.frame(Frame);
    }

    // The world Euler x angle in -180..180.
    static float pitch(GameObject& o) {
        float x = o.transform().eulerAngles().x;
        // An angle of 350 reads as -10, which lets tests near zero use a plain tolerance.
        return x > 180.f ? x - 360.f : x;
    }

    Engine engine;
    TweenSystem* tweens = nullptr;
};

// The swinging gate's two requests: issued together, both wait 1 s, the second survives.
TEST_F(TweenTest, OfTwoRotateToRequestsIssuedTogetherTheSecondSurvives) {
    GameObject* gate = engine.createObject("Gate");
    const TweenId first = tweens->rotateTo(
        *gate,
        {.x = 0, .ease = easeInElastic, .loop = LoopType::PingPong, .duration = 1, .delay = 1});
    const TweenId second = tweens->rotateTo(
        *gate,
        {.x = 60, .ease = easeOutElastic, .loop = LoopType::PingPong, .duration = 1, .delay = 1});
    run(0.5);
    EXPECT_TRUE(tweens->isRunning(first));  // both still waiting
    EXPECT_TRUE(tweens->isRunning(second));
    EXPECT_NEAR(pitch(*gate), 0, 1e-4);
    // The clock reaches 1.5 s: the delay is over and the leg is half done. Out-elastic at 0.5 is
    // 1.015625, which puts the gate near 61 degrees, well over 30.
    run(1.0);
    EXPECT_FALSE(tweens->isRunning(first));
    EXPECT_TRUE(tweens->isRunning(second));
    EXPECT_EQ(tweens->runningCount(), 1u);
    EXPECT_GT(pitch(*gate), 30);  // half a leg of an out-elastic is most of the way there
    // From here the clock stops at the ends of legs: 60 degrees at 2 s, 0 at 3 s and 60 again at 4
    // s.
    run(0.5);
    EXPECT_NEAR(pitch(*gate), 60, 0.1);
    run(1.0);
    EXPECT_NEAR(pitch(*gate), 0, 0.1);  // back again: ping-pong without end
    run(1.0);
    EXPECT_NEAR(pitch(*gate), 60, 0.1);
}

TEST_F(TweenTest, RotateToWithTheSameParametersKeepsTheRunningOne) {
    GameObject* gate = engine.createObject("Gate");
    const RotateToRequest swing{.x = 45, .loop = LoopType::PingPong, .duration = 1};
    const TweenId first = tweens->rotateTo(*gate, swing);
    run(0.5);
    const TweenId again = tweens->rotateTo(*gate, swing);
    // One frame passes before the ids are compared. The repeated request gives way to the running
    // swing, so asking again with equal parameters does not restart the motion.
    engine.frame(Frame);
    EXPECT_TRUE(tweens->isRunning(first));
    EXPECT_FALSE(tweens->isRunning(again));
    // Different parameters replace it.
    const TweenId other = tweens->rotateTo(*gate, {.x = 10, .duration = 1});
    engine.frame(Frame);
    EXPECT_FALSE(tweens->isRunning(first));
    EXPECT_TRUE(tweens->isRunning(other));
}

TEST_F(TweenTest, RotateToTakesTheShorterWayAndHoldsTheOtherAngles) {
    GameObject* o = engine.createObject("Flap");
    o->transform().setEulerAngles({350, 30, 20});
    // From 350 to 10 the short way is +20 degrees, with its middle at 360, read as 0. The long way
    // is -340 degrees and would be at 180 by then.
    tweens->rotateTo(*o, {.x = 10, .duration = 1});
    run(0.5);
    EXPECT_NEAR(pitch(*o), 0, 0.1);  // through 0, not back through 180
    run(0.6);
    const Vec3 e = o->transform().eulerAngles();
    EXPECT_NEAR(e.x, 10, 1e-3);
    EXPECT_NEAR(e.y, 30, 1e-3);
    EXPECT_NEAR(e.z, 20, 1e-3);
    EXPECT_EQ(tweens->runningCount(), 0u);
}

TEST_F(TweenTest, RotateToAndItsDelayWaitAtTimeScaleZero) {
    GameObject* gate = engine.createObject("Gate");
    const TweenId id = tweens->rotateTo(*gate, {.x = 60, .duration = 1, .delay = 1});
    engine.time().setTimeScale(0);
    // Five unscaled seconds exceed delay and duration together, so a rotation on real time would
    // already be finished.
    run(5);
    EXPECT_TRUE(tweens->isRunning(id));
    EXPECT_NEAR(pitch(*gate), 0, 1e-4);
    engine.time().setTimeScale(1);
    // Of this 1.5 s the delay takes the first second, leaving the gate half a second into its turn
    // when time freezes again.
    run(1.5);
    EXPECT_GT(pitch(*gate), 1);
    engine.time().setTimeScale(0);
    const float frozen = pitch(*gate);
    run(2);
    EXPECT_EQ(pitch(*gate), frozen);
}

TEST_F(TweenTest, PunchJoltsOutwardAndEndsExactlyAtTheStartingScale) {
    GameObject* panel = engine.createObject("Panel");
    const Vec3 start{0.8f, 1.1f, 1.f};
    panel->transform().setLocalScale(start);
    const TweenId id = tweens->punchScale(*panel, {1.5f, 1.5f, 0}, 1);
    // Three frames in, x is already more than 0.5 above its start. The punch has no z part, so z
    // must not change at all.
    run(0.05);
    EXPECT_GT(panel->transform().localScale().x, start.x + 0.5f);
    EXPECT_EQ(panel->transform().localScale().z, start.z);
    run(0.3);
    // A second punch while the first wobbles: it, too, ends where the first began.
    tweens->punchScale(*panel, {1.5f, 1.5f, 0}, 1);
    // No frame has run since the second punch, so replacing a punch takes effect within the call.
    EXPECT_FALSE(tweens->isRunning(id));
    run(1.1);
    // The second punch began at a wobbling scale. Taking that as its base would make the panel
    // drift with repeated punches, hence the exact comparison with the first start.
    EXPECT_EQ(panel->transform().localScale(), start);
    EXPECT_EQ(tweens->runningCount(), 0u);
}

TEST_F(TweenTest, CancellingAScaleTweenLeavesTheScaleWhereItIs) {
    GameObject* bubble = engine.createObject("Bubble");
    bool completed = false;
    const TweenId id =
        tweens->scaleTo(*bubble, {0.98f, 0.98f, 0.98f}, 0.2f, [&] { completed = true; });
    // Halfway through the 0.2 s. The strict bounds below show that cancelling neither jumps back
    // to 1 nor on to 0.98.
    run(0.1);
    EXPECT_TRUE(tweens->cancel(id));
    const Vec3 mid = bubble->transform().localScale();
    EXPECT_LT(mid.x, 1.f);
    EXPECT_GT(mid.x, 0.98f);
    run(0.5);
    EXPECT_EQ(bubble->transform().localScale(), mid);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(tweens->cancel(id));  // stale
}

// The button pulse: each step's completion starts the next one.
TEST_F(TweenTest, ScaleTweenCallbackMayStartTheNextTween) {
    GameObject* bubble = engine.createObject("Bubble");
    int steps = 0;
    TweenId current = 0;
    // Both functions are declared before either is assigned because each captures the other by
    // reference. They and the counters must outlive any frame that can still complete a tween.
    std::function<void()> shrink, grow;
    shrink = [&] {
        ++steps;
        current = tweens->scaleTo(*bubble, bubble->transform().localScale() * 0.98f, 0.2f, grow);
    };
    grow = [&] {
        ++steps;
        // 1.0204082 is about 1 / 0.98, so a grow step undoes the shrink before it and the scale
        // does not creep.
        current =
            tweens->scaleTo(*bubble, bubble->transform().localScale() * 1.0204082f, 0.2f, shrink);
    };
    shrink();
    run(1.0);  // five steps of 0.2 s: shrink, grow, shrink, grow, shrink
    // The direct call counts once and the five completions once each. The 60 frames hold exactly
    // five steps of 12; a frame lost at every hand-over would leave the fifth unfinished and the
    // count at 5.
    EXPECT_EQ(steps, 6);
    EXPECT_TRUE(tweens->isRunning(current));
    EXPECT_NEAR(bubble->transform().localScale().x, 0.98f, 1e-4);
}

TEST_F(TweenTest, RealTimeMoveRunsAtTimeScaleZeroAndEndsOnItsTarget) {
    GameObject* banner = engine.createObject("GameFail");
    auto* rt = banner->addComponent<RectTransform>();
    rt->anchoredPosition = {0, 1500, 0};
    engine.time().setTimeScale(0);
    tweens->moveAnchored(*rt, {0, 0, 0}, 1);
    run(0.5);
    EXPECT_LT(rt->anchoredPosition.y, 1500);
    // Makes 1.1 s of real time for a move of 1 s, and the target must then be met exactly.
    run(0.6);
    EXPECT_EQ(rt->anchoredPosition, (Vec3{0, 0, 0}));
}

TEST_F(TweenTest, NewMoveOfTheSameRectangleReplacesTheRunningOne) {
    auto* page = engine.createObject("Page")->addComponent<RectTransform>();
    const TweenId away = tweens->moveAnchored(*page, {-2000, 0, 0}, 0.5f);
    // The first move still has 0.3 s to go here. If it kept running beside the new one, both would
    // write the same position and pull it apart.
    run(0.2);
    tweens->moveAnchored(*page, {0, 0, 0}, 0.5f);
    EXPECT_FALSE(tweens->isRunning(away));
    run(0.6);
    EXPECT_EQ(page->anchoredPosition, (Vec3{0, 0, 0}));
}

TEST_F(TweenTest, TweensOfDestroyedObjectsAreDroppedSilently) {
    GameObject* a = engine.createObject("A");
    GameObject* b = engine.createObject("B");
    auto* rt = b->addComponent<RectTransform>();
    bool called = false;
    const TweenId scale = tweens->scaleTo(*a, {2, 2, 2}, 1, [&] { called = true; });
    const TweenId move = tweens->moveAnchored(*rt, {5, 5, 0}, 1);
    // Still waiting out its delay when the object goes at 0.2 s, so tweens that have not started
    // are covered too.
    tweens->rotateTo(*a, {.x = 30, .duration = 1, .delay = 0.5f});
    tweens->punchScale(*b, {1, 1, 1}, 1);
    run(0.2);
    engine.destroy(*a);
    // Destroys only the rectangle component. B itself lives on, which is why its punch may finish
    // while the move is dropped.
    engine.destroy(*rt);
    run(2);
    EXPECT_FALSE(called);
    EXPECT_FALSE(tweens->isRunning(scale));
    EXPECT_FALSE(tweens->isRunning(move));
    EXPECT_EQ(tweens->runningCount(), 0u);  // the punch on B ran out normally
}

}  // namespace
}  // namespace mudlark::platform
