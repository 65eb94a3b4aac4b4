// The finish, failure and checkpoint handler on the player's vehicle.
//
// At the level's "Finish" volume it lets go of the following camera, slides the complete
// banner in, hides the controls, flies the camera to the parking spot's viewpoint (on scaled
// time) while the vehicle is braked (levels other than 2 and 8), and 2 s of real time later has
// the race controller record the completion. A "Fail" volume in career mode does the same with
// the fail banner and a crash; in free mode it only resets the vehicle. A "CheckPoint" moves the
// respawn marker onto itself and is used up. A race ends once: a finish or failure after the
// first end of the race does nothing (see HudCameraScript::beginRaceEnd).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/time/Routine.h"

namespace mudlark {

class VehiclePhysics : public platform::Component {
public:
    static inline bool isOver = false;
    bool GameComplete = false;
    platform::Ref<platform::GameObject> TempPos;
    float t = 0;

    // Tags and names of the level's volumes.
    static constexpr const char* FinishTag = "Finish";
    static constexpr const char* FailTag = "Fail";
    static constexpr const char* FailName = "Fail";
    static constexpr const char* CheckPointTag = "CheckPoint";
    static constexpr const char* MainCameraName = "Main Camera";
    // Real seconds from the finish or failure to the recorded outcome.
    static constexpr double OutcomeDelay = 2.0;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onTriggerEnter(platform::Collider& other) override;
    void visit(platform::Visitor& v) override;
    static void visitClass(platform::Visitor& v);

private:
    float time2reach = 5;
    platform::Ref<platform::GameObject> mainCamera;

    void finish();
    void fail();
    void checkPoint(platform::GameObject& volume);
    platform::Routine completeLater();
    platform::Routine crashLater();
};

}  // namespace mudlark
