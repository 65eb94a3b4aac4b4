/*
 * Turns enable, disable and play calls on a scene object into voices held by AudioSystem. Only the
 * voice begun by play() is remembered, in voice_, and playing_ tells whether that id is non-zero.
 * AudioSystem clears both when the voice ends by itself.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace mudlark::platform {

void AudioSource::play() {
    if (!isActiveAndEnabled())
        return;
    AudioSystem* audio = engine().service<AudioSystem>();
    if (!audio)
        return;
    // Must come before voice_ is overwritten, or the old voice would sound on with no id here to
    // stop it by.
    if (voice_)
        audio->stopVoice(voice_);
    voice_ = audio->startVoice(*this, clip, loop, 1.f);
    playing_ = voice_ != 0;
}

void AudioSource::playOneShot(const std::string& oneShot, float volumeScale) {
    if (!isActiveAndEnabled())
        return;
    // The returned id is dropped, so stop() leaves a one-shot running.
    if (AudioSystem* audio = engine().service<AudioSystem>())
        audio->startVoice(*this, oneShot, false, volumeScale);
}

void AudioSource::stop() {
    if (voice_)
        if (Engine* e = gameObject().engine())
            if (AudioSystem* audio = e->service<AudioSystem>())
                audio->stopVoice(voice_);
    voice_ = 0;
    playing_ = false;
}

void AudioSource::onEnable() {
    // A copy made by instantiate arrives with the original's flag but no voice of its own.
    playing_ = voice_ != 0;
    if (playOnAwake)
        play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::visit(Visitor& v) {
    v.field("clip", clip);
    v.field("playOnAwake", playOnAwake);
    v.field("loop", loop);
    v.field("volume", volume);
    v.field("mute", mute);
    v.privateField("isPlaying", playing_);
    v.operation("play", [this] { play(); });
    v.operation("stop", [this] { stop(); });
}

}  // namespace mudlark::platform
