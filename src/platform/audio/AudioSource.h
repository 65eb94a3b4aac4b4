// A sound emitter on a scene object: plays one named clip, once or looping.
//
// Like the engine it stands in for, a source with playOnAwake starts each time it becomes active
// and enabled, and stops (silently) whenever its object is deactivated or it is disabled; play()
// on an inactive source does nothing. The audio service owns the voices (AudioSystem); without
// that service a source stays silent. Sounds keep real time: the global time scale does not slow
// or pause them (the game pauses sound through the listener's volume).
#pragma once

#include <string>

#include "platform/core/Component.h"

namespace mudlark::platform {

class AudioSource : public Component {
public:
    std::string clip;
    bool playOnAwake = true;
    bool loop = false;
    float volume = 1.f;  // 0..1; values outside are clamped when mixed
    bool mute = false;

    // Starts the clip from its beginning (restarting it when already playing).
    void play();
    // Plays another clip once over whatever this source plays, at `volumeScale` times its
    // volume; it follows the source's volume and mute and stops with the source's object.
    void playOneShot(const std::string& clip, float volumeScale = 1.f);
    void stop();
    bool isPlaying() const { return playing_; }

    void onEnable() override;
    void onDisable() override;
    void visit(Visitor& v) override;

private:
    friend class AudioSystem;
    bool playing_ = false;
    int voice_ = 0;  // the audio service's voice id; 0 when silent
};

}  // namespace mudlark::platform
