// Game time: real and scaled clocks, the global time scale, frame and physics deltas.
//
// Each frame has a real duration (capped at 1/3 s) and a scaled one (real x scale). Physics
// steps are a fixed 0.02 s of scaled time; inside one, deltaTime() reports 0.02.
#pragma once

#include <cstdint>

namespace mudlark::platform {

class Time {
public:
    static constexpr double FixedStep = 0.02;
    static constexpr double MaxFrame = 1.0 / 3.0;

    float timeScale() const { return scale_; }
    // Negative scales are taken as 0.
    void setTimeScale(float scale) { scale_ = scale < 0 ? 0 : scale; }

    // While suspended (a full-screen ad covers the game) frames have no scaled duration whatever
    // the time scale: no physics steps, no delayed calls, no scaled waits. Real time runs on.
    // The time scale is kept, so the game's own pause or slow motion is as it was afterwards.
    void setSuspended(bool on) { suspended_ = on; }
    bool suspended() const { return suspended_; }

    // Scaled seconds of the current frame (or of the physics step being run).
    float deltaTime() const { return float(inFixedStep_ ? FixedStep : scaledDelta_); }
    float unscaledDeltaTime() const { return float(realDelta_); }
    // The scaled duration of the current frame in full precision (the physics accumulator).
    double frameScaledDelta() const { return scaledDelta_; }
    float fixedDeltaTime() const { return float(FixedStep); }
    bool inFixedStep() const { return inFixedStep_; }

    // Seconds since the run started.
    double time() const { return scaledTime_; }
    double realTime() const { return realTime_; }
    int64_t frameCount() const { return frame_; }

    // Engine use: starts a frame of `realSeconds`.
    void beginFrame(double realSeconds);
    void setInFixedStep(bool on) { inFixedStep_ = on; }

private:
    float scale_ = 1;
    bool suspended_ = false;
    double realDelta_ = 0, scaledDelta_ = 0;
    double realTime_ = 0, scaledTime_ = 0;
    int64_t frame_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace mudlark::platform
