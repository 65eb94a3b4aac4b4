// The mixer seam: what the audio service asks of a sound backend.
//
// The window backend implements it over SDL audio with the sounds it synthesises ("engine",
// "click", "step", "splash", "music", ...); a headless run has none, and the audio service then
// keeps time itself with nominal clip lengths. Gains are final: the listener's volume, the
// source's volume and its mute are already multiplied in. Main thread only; an implementation
// hands the work to its audio thread itself.
#pragma once

#include <string>

namespace mudlark::platform {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Starts a voice of the named clip and returns its handle (> 0), or 0 when the clip is
    // unknown to this backend.
    virtual int play(const std::string& clip, bool loop, float gain) = 0;
    virtual void setGain(int voice, float gain) = 0;
    virtual void stop(int voice) = 0;
    // False once a voice has been stopped or a one-shot has played to its end.
    virtual bool isPlaying(int voice) const = 0;
};

}  // namespace mudlark::platform
