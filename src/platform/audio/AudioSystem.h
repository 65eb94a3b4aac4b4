// The audio service: the listener's volume, the voices of the playing sources, and a record of
// every play (what, from which object, when) that headless runs and tests read.
//
// With an AudioOutput (the window backend's mixer) voices sound and end when the mixer says so;
// without one, one-shot voices end after a nominal length per clip name (nominalSeconds) of
// real time. Each frame's end pushes changed gains to the mixer and retires ended voices.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"

namespace mudlark::platform {

class AudioSource;

struct AudioPlay {
    std::string clip;
    std::string source;  // path of the source's object
    double realTime = 0;
    int64_t frame = 0;
    bool loop = false;
};

class AudioSystem : public EngineService {
public:
    // The record keeps the newest plays up to this many.
    static constexpr size_t MaxRecordedPlays = 4096;

    explicit AudioSystem(Engine& engine) : engine_(engine) {}
    ~AudioSystem() override;

    // The master volume every source is heard through, 0..1 (clamped; NaN reads as 0).
    float listenerVolume() const { return listenerVolume_; }
    void setListenerVolume(float volume);

    void setOutput(std::unique_ptr<AudioOutput> output);
    AudioOutput* output() const { return output_.get(); }

    const std::vector<AudioPlay>& plays() const { return plays_; }
    void clearPlays() { plays_.clear(); }
    size_t voiceCount() const { return voices_.size(); }

    // The length a headless run gives a one-shot of that clip, in seconds.
    static double nominalSeconds(std::string_view clip);

    void onFrameEnd() override;

private:
    friend class AudioSource;

    struct Voice {
        int id = 0;
        Ref<AudioSource> source;
        int outputVoice = 0;
        bool loop = false;
        double endsAt = 0;  // real time; headless one-shots only
        float gain = 0;
        float scale = 1;  // of the source's gain
    };

    // Starts a voice of `clip` from the source; 0 when nothing could be played.
    int startVoice(AudioSource& source, const std::string& clip, bool loop, float scale);
    void stopVoice(int id);
    float gainOf(const AudioSource& source) const;

    Engine& engine_;
    std::unique_ptr<AudioOutput> output_;
    std::vector<Voice> voices_;
    std::vector<AudioPlay> plays_;
    float listenerVolume_ = 1.f;
    int nextVoice_ = 1;
};

}  // namespace mudlark::platform
