/*
 * Plays synthesized clips as a mix of voices on an SDL audio device. A worker thread fills the
 * clips while the calling thread adds voices and sets target gains, engine rate and skid level.
 * SDL's audio thread runs mix(), which eases the current values towards those targets, sums the
 * voices and drops finished ones. Voices and targets are shared under the device lock; each clip's
 * samples are handed over through its `ready` flag.
 */
#include "platform/window/AudioMixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/window/SoundSynth.h"

namespace mudlark::platform::window {

AudioMixer::AudioMixer() {
    // The map gets all its entries before the worker starts, so afterwards both threads only look
    // clips up in it.
    for (const ClipSpec& spec : clipSpecs()) {
        auto clip = std::make_shared<Clip>();
        clip->loops = spec.loops;
        clips_[spec.name] = clip;
    }
    // Make the clips in the background, quickest first, so the first sounds are ready at once.
    maker_ = std::thread([this] {
        for (const ClipSpec& spec : clipSpecs()) {
            // Checked between clips, so shutting down waits for at most the clip being made.
            if (quit_)
                return;
            Clip& c = *clips_.at(spec.name);
            const std::vector<float> made = synthesizeClip(spec.name);
            c.samples.resize(made.size());
            std::transform(made.begin(), made.end(), c.samples.begin(), [](float x) {
                return int16_t(std::lround(std::clamp(x, -1.f, 1.f) * 32767.f));
            });
            // Pairs with the acquire load in mix(): a mixer that sees `ready` also sees the
            // finished samples, which must not change from here on.
            c.ready.store(true, std::memory_order_release);
        }
    });
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = SDL_GetError();
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = SampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioMixer::callback;
    want.userdata = this;
    // Only the frequency may differ from the request, so mix() can rely on interleaved stereo
    // floats.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device_) {
        error_ = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    frequency_ = have.freq > 0 ? have.freq : SampleRate;
    SDL_PauseAudioDevice(device_, 0);
}

AudioMixer::~AudioMixer() {
    quit_ = true;
    // Closing the device ends the callbacks before the voices they read are destroyed.
    if (device_) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // Destroying a thread that is still joinable would terminate the program.
    if (maker_.joinable())
        maker_.join();
}

void AudioMixer::waitForClips() {
    if (maker_.joinable())
        maker_.join();
}

void AudioMixer::lock() const {
    if (device_)
        SDL_LockAudioDevice(device_);
}

void AudioMixer::unlock() const {
    if (device_)
        SDL_UnlockAudioDevice(device_);
}

// Returns 0 for an unknown clip. A voice whose clip is still being made is accepted and waits
// silently, without advancing.
int AudioMixer::play(const std::string& clip, bool loop, float gain) {
    auto it = clips_.find(clip);
    if (it == clips_.end())
        return 0;
    Voice v;
    v.clip = it->second;
    v.name = clip;
    v.loop = loop;
    v.target = std::clamp(gain, 0.f, 1.f);
    v.gain = v.target;
    v.engine = clip == "engine";
    v.skid = clip == "skid";
    lock();
    v.id = nextVoice_++;
    voices_.push_back(std::move(v));
    // Read before unlocking, since mix() may erase the voice afterwards; `v` itself has been moved
    // from.
    const int id = voices_.back().id;
    unlock();
    return id;
}

void AudioMixer::setGain(int voice, float gain) {
    lock();
    for (Voice& v : voices_)
        if (v.id == voice)
            v.target = std::clamp(gain, 0.f, 1.f);
    unlock();
}

void AudioMixer::stop(int voice) {
    lock();
    for (Voice& v : voices_)
        if (v.id == voice) {
            // Fades out over a few milliseconds, then ends.
            v.stopping = true;
            v.target = 0;
        }
    unlock();
}

bool AudioMixer::isPlaying(int voice) const {
    lock();
    bool found = false;
    for (const Voice& v : voices_)
        if (v.id == voice && !v.stopping)
            found = true;
    unlock();
    return found;
}

void AudioMixer::setEngineRevs(float revs) {
    lock();
    // Playback rate from 0.8 at revs 0 to 2.3 at revs 1; half revs give 1.55.
    engineTarget_ = 0.8f + 1.5f * std::clamp(revs, 0.f, 1.f);
    unlock();
}

void AudioMixer::setTyreSlip(float slip) {
    lock();
    skidTarget_ = std::clamp(slip, 0.f, 1.f);
    unlock();
}

void AudioMixer::callback(void* self, uint8_t* stream, int bytes) {
    static_cast<AudioMixer*>(self)->mix(reinterpret_cast<float*>(stream),
                                        bytes / int(2 * sizeof(float)));
}

// Runs inside the device callback, which SDL's device lock already covers, so it takes no lock
// itself.
void AudioMixer::mix(float* out, int frames) {
    std::memset(out, 0, size_t(frames) * 2 * sizeof(float));
    // Gains move about 1/400 of the way a sample: some 10 ms to settle.
    const float glide = 0.0025f;
    // Clip samples to advance per output frame: a device at twice SampleRate steps by 0.5, keeping
    // the pitch.
    const double rateScale = double(SampleRate) / double(frequency_);
    for (Voice& v : voices_) {
        if (!v.clip->ready.load(std::memory_order_acquire)) {
            // No fade runs for an unready clip, so the gain is zeroed to let the voice be erased
            // below.
            if (v.stopping)
                v.gain = 0;
            continue;
        }
        const std::vector<int16_t>& s = v.clip->samples;
        const size_t n = s.size();
        if (!n) {
            v.stopping = true;
            v.gain = 0;
            continue;
        }
        for (int i = 0; i < frames; ++i) {
            v.gain += (v.target - v.gain) * glide;
            double rate = rateScale;
            float extra = 1;
            if (v.engine) {
                // Closes 1/20000 of the gap per sample, so a jump in revs is heard as a glide.
                engineRate_ += (engineTarget_ - engineRate_) * 0.00005f;
                rate *= engineRate_;
            }
            if (v.skid) {
                skidGain_ += (skidTarget_ - skidGain_) * 0.0005f;
                extra = skidGain_;
            }
            if (v.position >= double(n)) {
                if (!v.loop) {
                    v.stopping = true;
                    v.gain = 0;
                    break;
                }
                // Keeps the fraction, so loops stay in step: with 1000 samples, 1000.4 becomes
                // 0.4.
                v.position = std::fmod(v.position, double(n));
            }
            const size_t a = size_t(v.position);
            // The last sample blends into the first when looping, and into itself otherwise.
            // Position 10.25 mixes 75% of sample 10 with 25% of sample 11.
            const size_t b = a + 1 < n ? a + 1 : (v.loop ? 0 : a);
            const float f = float(v.position - double(a));
            const float sa = float(s[a]), sb = float(s[b]);
            const float x = (sa + (sb - sa) * f) * (v.gain * extra / 32767.f);
            out[2 * i] += x;
            out[2 * i + 1] += x;
            v.position += rate;
        }
    }
    // From gain 1 a stopped voice needs about 2760 frames to get here.
    std::erase_if(voices_, [](const Voice& v) { return v.stopping && v.gain < 0.001f; });
    // A soft limit instead of clipping when many voices play at once.
    for (int i = 0; i < frames * 2; ++i) {
        const float x = out[i];
        // A sum of 0.4 leaves as about 0.36 and 1 as 0.8, so louder samples are reduced more.
        out[i] = x / (1.f + std::fabs(x) * 0.25f);
    }
}

}  // namespace mudlark::platform::window
