// Procedural animation clips: "run" swings the legs without end, "death" lays the body down in
// under a second and holds it there, scaled time drives both, and a clip the object does not
// have changes nothing.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/render/Animation.h"
#include "support/TestEngine.h"

namespace mudlark::platform {
namespace {

// Members are destroyed in reverse order, so `quiet`, declared first, outlives the engine and
// still captures what it logs while shutting down. `animation` belongs to the engine's object and
// must not be deleted here.
class AnimationTest : public ::testing::Test {
public:
    void SetUp() override {
        engine = testing::makeEngine();
        animation = engine->createObject("Fox")->addComponent<Animation>();
    }
    LogCapture quiet;
    std::unique_ptr<Engine> engine;
    Animation* animation = nullptr;
};

TEST_F(AnimationTest, RunSwingsTheLegsBackAndForthUntilAnotherClipPlays) {
    EXPECT_EQ(animation->legSwing(), 0) << "standing before any clip";
    ASSERT_TRUE(animation->Play("run"));
    float lowest = 0, highest = 0;
    // Sampled once a frame, the swing may never be seen exactly at its peak, so the limits below
    // ask for 90 percent of the stride to each side.
    for (int i = 0; i < 120; ++i) {
        testing::runFrames(*engine, 1);
        lowest = std::min(lowest, animation->legSwing());
        highest = std::max(highest, animation->legSwing());
    }
    EXPECT_LT(lowest, -Animation::StrideDegrees * 0.9f);
    EXPECT_GT(highest, Animation::StrideDegrees * 0.9f);
    EXPECT_EQ(animation->tipOver(), 0);
    // Changing the clip must bring the legs back to 0 at once, without a frame in between.
    animation->Play("death");
    EXPECT_EQ(animation->legSwing(), 0);
}

TEST_F(AnimationTest, DeathTipsTheBodyOverInUnderASecondAndItLiesStill) {
    animation->Play("death");
    // Stops partway through the fall; the next half second completes it, and five more show that
    // the angle stays at 90.
    testing::runFrames(*engine, 20);
    const float halfway = animation->tipOver();
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 90);
    testing::runSeconds(*engine, 0.5);
    EXPECT_EQ(animation->tipOver(), 90);
    testing::runSeconds(*engine, 5);
    EXPECT_EQ(animation->tipOver(), 90);
    animation->Play("death");
    EXPECT_EQ(animation->tipOver(), 90) << "playing the clip that plays does not rewind it";
    EXPECT_EQ(animation->plays(), 1);
}

TEST_F(AnimationTest, APausedGameHoldsThePose) {
    animation->Play("death");
    testing::runFrames(*engine, 10);
    const float pose = animation->tipOver();
    // Frames still run at scale 0, but scaled time stands still.
    engine->time().setTimeScale(0);
    testing::runFrames(*engine, 30);
    EXPECT_EQ(animation->tipOver(), pose);
}

TEST_F(AnimationTest, AClipTheObjectDoesNotHaveIsAWarningAndChangesNothing) {
    animation->clips = {"death"};
    animation->Play("death");
    // The clip list was narrowed to "death" above, so this call must return false and leave the
    // clip already playing in place.
    EXPECT_FALSE(animation->Play("run"));
    EXPECT_EQ(animation->clip, "death");
    EXPECT_TRUE(quiet.contains(LogLevel::Warning, "has no clip 'run'"));
}

}  // namespace
}  // namespace mudlark::platform
