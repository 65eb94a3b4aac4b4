// The parking end position handler on the player's vehicle: at an "EndPosition" volume it
// slides the complete banner in, hides the controls, flies the main camera to the parking
// spot's viewpoint, stops the vehicle dead 1 s later (its body made kinematic) and has the race
// controller record the completion 1.5 s after that (real time throughout). It leaves the
// following camera alone. Only the first end of a race counts (HudCameraScript::beginRaceEnd).
#pragma once

#include "gameplay/HudCameraScript.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/time/Routine.h"

namespace mudlark {

class RayCastController : public platform::Component {
private:
    platform::Ref<platform::GameObject> mainCamera;

public:
    platform::Ref<HudCameraScript> hudCanvas;

private:
    bool complete = false;

public:
    platform::Ref<platform::GameObject> TempPos;
    float t = 0;

private:
    float time2reach = 5;

public:
    static constexpr const char* EndPositionTag = "EndPosition";
    // Real seconds from the entry until the body stops, and from then until the completion.
    static constexpr double StopDelay = 1.0;
    static constexpr double CompleteDelay = 1.5;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onTriggerEnter(platform::Collider& other) override;
    void visit(platform::Visitor& v) override;

private:
    platform::Routine endRoutine();
};

}  // namespace mudlark
