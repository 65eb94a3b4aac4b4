// RoutineWithData: the wrapped routine's first step runs at creation, its waits are waited on
// by the wrapper, and the last plain value it produced is kept.
#include <gtest/gtest.h>

#include <any>
#include <memory>

#include "crosspromo/RoutineWithData.h"
#include "platform/core/Engine.h"
#include "support/TestEngine.h"

namespace mudlark {
namespace {

using namespace platform;

struct Steps {
    int taken = 0;
    bool gate = false;
};

// The counter shows how far the routine has come: 1 before the plain value, 2 before the wait, 3
// once the gate opens, and 4 when it is resumed after its last yield and ends.
Routine producer(Steps& s) {
    ++s.taken;
    co_yield 1;
    ++s.taken;
    co_yield wait::until([&s] { return s.gate; });
    ++s.taken;
    co_yield std::string("last");
    ++s.taken;
}

Routine consumer(Component& owner, Steps& s, std::any& seen, bool& done) {
    RoutineWithData data(owner, producer(s));
    EXPECT_EQ(s.taken, 1) << "the first step runs while the wrapper is made";
    // Waiting on the wrapped routine's handle makes sure that the result is read only after the
    // producer has finished.
    co_yield wait::routine(data.routine);
    seen = data.result;
    done = true;
}

TEST(RoutineWithData, KeepsTheLastValueAndPassesTheWaitsOn) {
    Engine engine;
    GameObject* o = engine.createObject("Owner");
    Component& owner = *o->addComponent<Component>();
    Steps s;
    std::any seen;
    bool done = false;
    owner.startRoutine(consumer(owner, s, seen, done));

    testing::runFrames(engine, 5);
    EXPECT_EQ(s.taken, 2) << "held by the wait the producer yielded";
    EXPECT_FALSE(done);
    s.gate = true;
    testing::runFrames(engine, 5);
    ASSERT_TRUE(done);
    // Reaching 4 means that the producer was resumed after yielding "last"; the result still holds
    // that text because nothing was yielded after it.
    EXPECT_EQ(s.taken, 4);
    ASSERT_NE(std::any_cast<std::string>(&seen), nullptr);
    EXPECT_EQ(std::any_cast<std::string>(seen), "last");
}

TEST(RoutineWithData, AWrapperThatGoesFirstStopsItsRoutine) {
    Engine engine;
    GameObject* o = engine.createObject("Owner");
    Component& owner = *o->addComponent<Component>();
    Steps s;
    RoutineHandle handle;
    {
        RoutineWithData data(owner, producer(s));
        handle = data.routine;
        EXPECT_TRUE(handle.running());
    }
    EXPECT_FALSE(handle.running());
    // Opening the gate and running frames gives a surviving routine every chance to advance, so a
    // count still at 1 shows that it was stopped.
    s.gate = true;
    testing::runFrames(engine, 5);
    EXPECT_EQ(s.taken, 1);
}

}  // namespace
}  // namespace mudlark
