// The sound output of the window backend: an SDL audio device and a mixer of voices playing the
// synthesised clips (SoundSynth.h), behind the audio service's AudioOutput seam.
//
// Clips are made on a worker thread at start-up, so the window opens without waiting for them;
// a voice of a clip not yet made starts as soon as it is. Gains glide over a few milliseconds
// so volume changes never click. The "engine" clip's pitch and the "skid" clip's loudness follow
// the player's vehicle (setEngineRevs, setTyreSlip). Main thread calls take the device's lock;
// the mixing runs on SDL's audio thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioOutput.h"

namespace mudlark::platform::window {

class AudioMixer final : public AudioOutput {
public:
    // Opens the default output device; a mixer that could not open one (see `error`) stays
    // silent but still counts its voices.
    AudioMixer();
    ~AudioMixer() override;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    bool opened() const { return device_ != 0; }
    const std::string& error() const { return error_; }
    // Waits until every clip has been made (tests, benchmarks).
    void waitForClips();

    int play(const std::string& clip, bool loop, float gain) override;
    void setGain(int voice, float gain) override;
    void stop(int voice) override;
    bool isPlaying(int voice) const override;

    // 0 at idle .. 1 at full revs: the engine loop's playback rate.
    void setEngineRevs(float revs);
    // 0 .. 1: how loud the tyre loop is.
    void setTyreSlip(float slip);

    // Mixes `frames` stereo frames into `out` (the device callback; public for tests).
    void mix(float* out, int frames);

private:
    struct Clip {
        // 16-bit samples (full scale 32767): half the memory of the synthesiser's floats, and
        // the music alone is some 20 s.
        std::vector<int16_t> samples;
        std::atomic<bool> ready{false};
        bool loops = false;
    };
    struct Voice {
        int id = 0;
        std::shared_ptr<Clip> clip;
        std::string name;
        double position = 0;
        float gain = 0, target = 0;
        bool loop = false;
        bool engine = false, skid = false;
        bool stopping = false;
    };
    static void callback(void* self, uint8_t* stream, int bytes);
    void lock() const;
    void unlock() const;

    std::unordered_map<std::string, std::shared_ptr<Clip>> clips_;
    std::vector<Voice> voices_;
    std::thread maker_;
    std::atomic<bool> quit_{false};
    uint32_t device_ = 0;
    int frequency_ = 44100;
    int nextVoice_ = 1;
    float engineRate_ = 1, engineTarget_ = 1, skidGain_ = 0, skidTarget_ = 0;
    std::string error_;
};

}  // namespace mudlark::platform::window
