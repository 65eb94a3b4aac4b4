// Audio sources and the audio service: play on awake, silence while inactive, the record of
// plays, one-shot lengths on real time, the listener's volume and the mixer seam.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioRegistration.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/scene/Registry.h"

namespace mudlark::platform {
namespace {

// Step for run() and for the single frames below; at this rate one second is 60 frames.
constexpr double Frame = 1.0 / 60.0;

// A mixer that knows a few clips and lets the test end voices.
class FakeOutput : public AudioOutput {
public:
    // What the fake mixer remembers of each voice. The gain is the last one it was given.
    struct VoiceState {
        std::string clip;
        bool loop = false;
        float gain = 0;
        bool playing = true;
    };
    // Points to a map held by the test, because the output itself is handed over to the audio
    // system and the test still needs to see its voices.
    std::map<int, VoiceState>* voices;

    explicit FakeOutput(std::map<int, VoiceState>* v) : voices(v) {}
    int play(const std::string& clip, bool loop, float gain) override {
        // Zero is the answer for "no voice"; real voices are therefore numbered from 1.
        if (clip == "unknown")
            return 0;
        // Stopped voices stay in the map, so its size only grows and a number is not given out
        // twice.
        int id = int(voices->size()) + 1;
        (*voices)[id] = {clip, loop, gain, true};
        return id;
    }
    void setGain(int voice, float gain) override { (*voices)[voice].gain = gain; }
    void stop(int voice) override { (*voices)[voice].playing = false; }
    bool isPlaying(int voice) const override { return voices->at(voice).playing; }
};

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerAudioComponents(Registry::global());
        audio = &engine.addService(std::make_unique<AudioSystem>(engine));
    }

    // Sets the fields before adding the component, since adding it to an active object may start
    // it at once when playOnAwake is set. The object takes ownership; the returned pointer is only
    // for looking.
    AudioSource* source(GameObject& o, const char* clip, bool playOnAwake, bool loop = false) {
        auto s = std::make_unique<AudioSource>();
        s->clip = clip;
        s->playOnAwake = playOnAwake;
        s->loop = loop;
        return static_cast<AudioSource*>(o.addComponent(std::move(s)));
    }

    void run(double seconds) {
        for (int i = 0, n = int(std::lround(seconds / Frame)); i < n; ++i)
            engine.frame(Frame);
    }

    Engine engine;
    AudioSystem* audio = nullptr;
};

// Each activation is a new play with its own record. The second carries real time 1.0 because 60
// frames ran before the switch-off and none after it.
TEST_F(AudioTest, PlayOnAwakeStartsOnEachActivationAndStopsWhileInactive) {
    GameObject* carrier = engine.createObject("Music");
    AudioSource* music = source(*carrier, "music", true, true);
    EXPECT_TRUE(music->isPlaying());
    ASSERT_EQ(audio->plays().size(), 1u);
    EXPECT_EQ(audio->plays()[0].clip, "music");
    EXPECT_EQ(audio->plays()[0].source, "/Music");
    EXPECT_TRUE(audio->plays()[0].loop);

    run(1);
    carrier->setActive(false);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(audio->voiceCount(), 0u);
    // A play request on an inactive object is dropped and not kept for later: the record stays at
    // one entry, and the single play after reactivation comes from playOnAwake.
    music->play();  // silent while inactive
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(audio->plays().size(), 1u);

    carrier->setActive(true);
    EXPECT_TRUE(music->isPlaying());
    ASSERT_EQ(audio->plays().size(), 2u);
    EXPECT_NEAR(audio->plays()[1].realTime, 1.0, 1e-9);
}

// At scale 0 only real time can end the click. It still sounds after half its length and is over
// after one and a half, while the looped sound outlives three lengths and ends only through
// stop().
TEST_F(AudioTest, OneShotEndsAfterItsLengthOfRealTimeAndLoopsDoNot) {
    GameObject* o = engine.createObject("Car");
    AudioSource* click = source(*o, "click", false);
    AudioSource* engineSound = source(*o, "engine", false, true);
    engine.time().setTimeScale(0);
    click->play();
    engineSound->play();
    run(AudioSystem::nominalSeconds("click") / 2);
    EXPECT_TRUE(click->isPlaying());
    run(AudioSystem::nominalSeconds("click"));
    EXPECT_FALSE(click->isPlaying());
    run(AudioSystem::nominalSeconds("engine") * 3);
    EXPECT_TRUE(engineSound->isPlaying());
    engineSound->stop();
    EXPECT_FALSE(engineSound->isPlaying());
    EXPECT_EQ(audio->voiceCount(), 0u);
}

// By the last check 1.5 lengths have passed since the first play but only 0.75 since the second,
// so the sound still runs only if the second play began anew. One voice remains, though both plays
// are recorded.
TEST_F(AudioTest, PlayingAgainRestartsTheVoice) {
    AudioSource* step = source(*engine.createObject("Tutorial"), "step", false);
    step->play();
    run(AudioSystem::nominalSeconds("step") * 0.75);
    step->play();
    run(AudioSystem::nominalSeconds("step") * 0.75);
    EXPECT_TRUE(step->isPlaying());
    EXPECT_EQ(audio->voiceCount(), 1u);
    EXPECT_EQ(audio->plays().size(), 2u);
}

// The gain sent to the mixer is the listener volume times the source volume, each limited to the
// range 0 to 1. With the source at 0.5, a listener volume of 2 counts as 1 and gives 0.5.
TEST_F(AudioTest, MixerHearsListenerVolumeTimesSourceVolume) {
    std::map<int, FakeOutput::VoiceState> voices;
    audio->setOutput(std::make_unique<FakeOutput>(&voices));
    GameObject* o = engine.createObject("Menu");
    AudioSource* music = source(*o, "music", false, true);
    music->volume = 0.5f;
    music->play();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_FLOAT_EQ(voices[1].gain, 0.5f);

    struct Case {
        float listener;
        float expectedListener;
    };
    for (Case c : {Case{0.f, 0.f}, Case{2.f, 1.f}, Case{-1.f, 0.f}, Case{0.4f, 0.4f}}) {
        // The new gain reaches running voices within this call; no frame is needed.
        audio->setListenerVolume(c.listener);
        EXPECT_FLOAT_EQ(audio->listenerVolume(), c.expectedListener);
        EXPECT_FLOAT_EQ(voices[1].gain, 0.5f * c.expectedListener);
    }
    music->mute = true;
    // Changes to the source's own fields are plain writes, so they reach the mixer only with the
    // next frame.
    engine.frame(Frame);
    EXPECT_FLOAT_EQ(voices[1].gain, 0.f);
    music->mute = false;
    music->volume = 3.f;  // clamped when mixed
    engine.frame(Frame);
    // The source volume of 3 counts as 1, and the listener was left at 0.4 by the last case, hence
    // 0.4.
    EXPECT_FLOAT_EQ(voices[1].gain, 0.4f);

    // The mixer decides when a voice has ended.
    voices[1].playing = false;
    engine.frame(Frame);
    EXPECT_FALSE(music->isPlaying());
}

TEST_F(AudioTest, ClipsTheMixerDoesNotKnowAreLoggedAndSilent) {
    std::map<int, FakeOutput::VoiceState> voices;
    audio->setOutput(std::make_unique<FakeOutput>(&voices));
    // Must exist before the first source does: that one plays as soon as it is added, and the
    // warning comes with it.
    LogCapture capture;
    AudioSource* s = source(*engine.createObject("Horn"), "unknown", true);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(capture.contains(LogLevel::Warning, "audio: [/Horn] unknown clip 'unknown'"));
    AudioSource* empty = source(*engine.createObject("Empty"), "", false);
    empty->play();
    EXPECT_FALSE(empty->isPlaying());
    EXPECT_TRUE(capture.contains("audio: [/Empty] AudioSource has no clip"));
    // Neither failed attempt counts as a play; the record holds only sounds that really started.
    EXPECT_TRUE(audio->plays().empty());
}

TEST_F(AudioTest, CopyOfAPlayingSourceStartsSilent) {
    GameObject* o = engine.createObject("Splash");
    AudioSource* s = source(*o, "splash", false);
    s->play();
    // The copy receives the clip but not the running voice. With playOnAwake off it has no other
    // reason to sound, so silence here means the voice was not shared.
    GameObject* copy = engine.instantiate(*o);
    EXPECT_TRUE(s->isPlaying());
    auto* copied = copy->getComponent<AudioSource>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->clip, "splash");
    EXPECT_FALSE(copied->isPlaying());
}

// No audio service is added to this engine; play() must cope with finding none and simply leave
// the source silent.
TEST(AudioWithoutService, SourcesStaySilent) {
    Engine engine;
    auto* s = engine.createObject("Lonely")->addComponent<AudioSource>();
    s->clip = "click";
    s->play();
    EXPECT_FALSE(s->isPlaying());
}

}  // namespace
}  // namespace mudlark::platform
