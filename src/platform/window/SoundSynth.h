// The game's sounds, made by code at start-up (no sound files): mono float samples at 44.1 kHz.
//
// Clips: "click" (a button), "pop" (a dialog opening), "step" (the tutorial's chime), "splash"
// (water), "engine" (a loop whose pitch the mixer follows to the revs), "skid" (a tyre-squeal loop
// whose loudness follows the tyres' slide), "nitro" (a whoosh), "pickup" (a bright arpeggio),
// "checkpoint", "complete" (a fanfare), "fail", "crash" (a thump), "horn", and "music" (a 16 s loop
// for the menus). Loops are seamless. No SDL here.
#pragma once

#include <string>
#include <vector>

namespace mudlark::platform::window {

inline constexpr int SampleRate = 44100;

struct ClipSpec {
    std::string name;
    bool loops = false;  // made to loop seamlessly
};

// Every clip this backend can play, quickest to make first.
const std::vector<ClipSpec>& clipSpecs();

// Synthesises one clip; empty for an unknown name.
std::vector<float> synthesizeClip(const std::string& name);

}  // namespace mudlark::platform::window
