// The stunt sequence on the player's vehicle. Entering a "stunt" volume (each works once)
// switches from the follow camera (the race controller's RccCam) to its SmoothFollow camera
// aimed at the pivot `car1com`; 0.4 s later the pivot starts spinning so the camera circles the
// vehicle, the camera backs away to `enddistance`, and the game runs at a fifth of its speed;
// 0.9 s of scaled time on the camera closes in again, down to `startingdistance`; 1.5 s of
// scaled time after the slow motion started, normal speed and the normal camera return. In a
// career race on levels 2 and 8 (the second vehicle package's scene) the cameras are not
// switched; free mode always switches them, whatever career level "Level" holds.
//
// The steps are delayed calls by name on scaled time, so pausing freezes the sequence.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace mudlark {

class RigidbodyPause : public platform::Component {
public:
    platform::Ref<platform::GameObject> car1com;

private:
    bool istimescale = false;
    bool iscommove = false;
    bool isdistance = false;
    bool isdistancefar = false;

public:
    float startingdistance = 6.f;
    float enddistance = 14.f;

private:
    bool isStuntEnable = false;

public:
    static constexpr const char* StuntTag = "stunt";
    static constexpr float SlowMotionScale = 0.2f;
    static constexpr float SpinDegreesPerSecond = 200.f;
    static constexpr float DistanceSpeed = 10.f;  // metres per second of scaled time

    void comMoveStunt();
    void timescalehalf();
    void DistanceHandler();
    void stuntbreak();
    // Ends a running sequence at once (its later steps cancelled), as stuntbreak does; for a
    // scene that is being left, whose wait must not run in slow motion. Nothing when none runs.
    void endSequence();

    void onUpdate() override;
    void onTriggerEnter(platform::Collider& other) override;
    void visit(platform::Visitor& v) override;

private:
    void setVelocityFollowing(bool on);
    bool switchesCameras() const;
};

}  // namespace mudlark
