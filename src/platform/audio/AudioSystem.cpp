/*
 * Keeps one Voice record for each sound in progress and ties it to its source by id. startVoice
 * adds a record once the backend, if there is one, has accepted the clip; stopVoice removes one on
 * request, and onFrameEnd removes those that have ended. The last gain is cached in the record, so
 * the backend is told only about changes.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"

namespace mudlark::platform {

namespace {

// NaN fails the first comparison and so ends up as 0.
float clampUnit(float v) {
    return v > 0.f ? (v < 1.f ? v : 1.f) : 0.f;
}

}  // namespace

AudioSystem::~AudioSystem() {
    // Sources that outlive the service (it goes before the scene in no order we rely on) must not
    // reach back into it.
    for (Voice& v : voices_)
        if (AudioSource* s = v.source.get()) {
            s->playing_ = false;
            s->voice_ = 0;
        }
}

void AudioSystem::setListenerVolume(float volume) {
    listenerVolume_ = clampUnit(volume);
    for (Voice& v : voices_)
        if (AudioSource* s = v.source.get()) {
            // With a listener volume of 0.5, a source volume of 0.8 and a scale of 0.5 this gives
            // 0.2.
            float g = gainOf(*s) * v.scale;
            if (g != v.gain && output_)
                output_->setGain(v.outputVoice, g);
            v.gain = g;
        }
}

void AudioSystem::setOutput(std::unique_ptr<AudioOutput> output) {
    if (output_)
        for (Voice& v : voices_)
            output_->stop(v.outputVoice);
    output_ = std::move(output);
}

double AudioSystem::nominalSeconds(std::string_view clip) {
    struct Length {
        std::string_view clip;
        double seconds;
    };
    static constexpr Length Lengths[] = {{"click", 0.15}, {"pop", 0.2},    {"step", 0.4},
                                         {"splash", 1.5}, {"engine", 2.0}, {"music", 60.0}};
    for (const Length& l : Lengths)
        if (l.clip == clip)
            return l.seconds;
    return 1.0;
}

float AudioSystem::gainOf(const AudioSource& source) const {
    return source.mute ? 0.f : listenerVolume_ * clampUnit(source.volume);
}

int AudioSystem::startVoice(AudioSource& source, const std::string& clip, bool loop, float scale) {
    const std::string path = source.gameObject().path();
    if (clip.empty()) {
        log::warning("audio: [" + path + "] AudioSource has no clip to play");
        return 0;
    }
    Voice v;
    v.source = &source;
    v.loop = loop;
    v.scale = clampUnit(scale);
    v.gain = gainOf(source) * v.scale;
    if (output_) {
        // Asked before anything is recorded, so a refusal leaves voices_, plays_ and nextVoice_ as
        // they were.
        v.outputVoice = output_->play(clip, loop, v.gain);
        if (v.outputVoice == 0) {
            log::warning("audio: [" + path + "] unknown clip '" + clip + "'");
            return 0;
        }
    }
    const Time& time = engine_.time();
    v.endsAt = time.realTime() + nominalSeconds(clip);
    v.id = nextVoice_++;
    voices_.push_back(v);
    if (plays_.size() >= MaxRecordedPlays)
        plays_.erase(plays_.begin());
    plays_.push_back({clip, path, time.realTime(), time.frameCount(), loop});
    return v.id;
}

void AudioSystem::stopVoice(int id) {
    auto it =
        std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
    // The voice may have been retired already; an unknown id is ignored.
    if (it == voices_.end())
        return;
    if (output_)
        output_->stop(it->outputVoice);
    voices_.erase(it);
}

void AudioSystem::onFrameEnd() {
    const double now = engine_.time().realTime();
    std::erase_if(voices_, [&](Voice& v) {
        AudioSource* s = v.source.get();
        // A voice ends with its source, whatever the backend says. Without a backend a looping
        // voice has no time limit, while a "click" started at 10 s ends at the first frame end at
        // or after 10.15 s.
        bool ended = !s || !s->isActiveAndEnabled() ||
                     (output_ ? !output_->isPlaying(v.outputVoice) : !v.loop && now >= v.endsAt);
        if (ended) {
            if (output_)
                output_->stop(v.outputVoice);
            // A one-shot's id differs from voice_, so its end leaves the source's main voice
            // marked as playing.
            if (s && s->voice_ == v.id) {
                s->playing_ = false;
                s->voice_ = 0;
            }
            return true;
        }
        const float g = gainOf(*s) * v.scale;
        if (g != v.gain && output_)
            output_->setGain(v.outputVoice, g);
        v.gain = g;
        return false;
    });
}

}  // namespace mudlark::platform
