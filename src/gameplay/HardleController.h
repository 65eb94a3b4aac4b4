// The hurdles of a level, on the player's vehicle: the marked stretches of road drop a boulder,
// then stones, then a boulder and stones again in front of the vehicle; the fox's release volume
// sends the fox running across the road; animals the vehicle runs into die; shallow water
// splashes while the vehicle is in it; deep water, or a stone that hits the vehicle, fails the
// level.
//
// Everything is keyed on the other object's tag. `count` numbers the "Path" entries across all
// marked stretches from 1 and runs on for the whole race (entries after the fourth drop nothing);
// a stretch driven through again counts again. A dropped boulder is deadly for BoulderDangerSeconds
// of real time after its own drop (each drop is timed on its own, however close the next one
// follows), then harmless. Templates are inactive objects of the scene; copies are dropped
// active at the stretch's first child, upright.
//
// The fail sequence slides the race controller's GameFail banner in (spring, real time), hides
// the controls at once and records the crash through `hudCanvas` FailDelay seconds of real time
// later, paused or not. A race ends once: a failure after the finish, or after an earlier
// failure, shows nothing and records nothing (HudCameraScript::beginRaceEnd).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/time/Routine.h"

namespace mudlark {

class HudCameraScript;

class HardleController : public platform::Component {
public:
    platform::Ref<platform::GameObject> pather;
    platform::Ref<platform::GameObject> stones;
    platform::Ref<platform::GameObject> ParticleWater;
    int count = 1;
    platform::Ref<platform::GameObject> animal;
    platform::Ref<HudCameraScript> hudCanvas;
    platform::Ref<platform::GameObject> TempPathar;

    // Tags the level's volumes and objects carry.
    static constexpr const char* PathTag = "Path";
    static constexpr const char* HiddenTag = "Hidden";
    static constexpr const char* WaterTag = "Water";
    static constexpr const char* WaterEnterTag = "WaterEnter";
    static constexpr const char* FoxTag = "Fox";
    static constexpr const char* AnimalTag = "Animal";
    static constexpr const char* StoneTag = "Stone";
    static constexpr const char* UntaggedTag = "Untagged";
    // Real seconds a dropped boulder stays deadly; real seconds from a failure to the crash.
    static constexpr double BoulderDangerSeconds = 3.0;
    static constexpr double FailDelay = 1.0;

    void onCreate() override;
    void onStart() override;
    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerStay(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
    void onCollisionEnter(const platform::Collision& collision) override;
    void visit(platform::Visitor& v) override;

private:
    void markedStretch(platform::GameObject& volume);
    void releaseFox(platform::GameObject& volume);
    void killFox(platform::GameObject& other);
    void killAnimal(platform::GameObject& other);
    void failSequence();
    // A copy of `original` at the stretch's drop point, upright and active; null (logged) when
    // there is no template.
    platform::GameObject* drop(const platform::Ref<platform::GameObject>& original,
                               const platform::GameObject& dropPoint, const char* what);
    platform::Routine boulderHarmlessLater(platform::Ref<platform::GameObject> boulder);
    platform::Routine crashLater();
};

}  // namespace mudlark
