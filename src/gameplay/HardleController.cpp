/*
 * Translates the vehicle's trigger and collision events into hazards, deaths and the failed end of
 * a race. Entering a volume may drop an obstacle, release the fox or fail the run; collisions kill
 * animals or fail it too. Tags double as state: clearing one to Untagged is how a dead animal or a
 * spent boulder stops reacting. Both routes to failure meet in failSequence, which asks the race
 * controller for permission before showing anything and leaves the crash itself to a delayed
 * routine.
 */
#include "gameplay/HardleController.h"

#include <string>

#include "gameplay/HudCameraScript.h"
#include "gameplay/RaceEffects.h"
#include "gameplay/RaceFeedback.h"
#include "gameplay/SceneHelpers.h"
#include "gameplay/TranslateAnimal.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Animation.h"

namespace mudlark {

using platform::GameObject;

namespace {

void playClip(GameObject& object, const char* clip) {
    if (auto* animation = object.getComponent<platform::Animation>())
        animation->Play(clip);
    else
        platform::log::warning("HardleController: " + object.path() +
                               " has no animation to play '" + clip + "'");
}

void stopInterpolating(GameObject& object) {
    if (auto* body = object.getComponent<platform::Rigidbody>())
        body->interpolation = platform::RigidbodyInterpolation::None;
}

}  // namespace

void HardleController::onCreate() {
    count = 1;
}

void HardleController::onStart() {
    // Looked up once; releaseFox and killFox both work on this reference, so a fox that appears
    // later is not picked up.
    animal = engine().findWithTag(FoxTag);
}

void HardleController::onTriggerEnter(platform::Collider& other) {
    GameObject& volume = other.gameObject();
    if (volume.compareTag(PathTag))
        markedStretch(volume);
    if (volume.compareTag(HiddenTag))
        releaseFox(volume);
    if (volume.compareTag(WaterTag))
        failSequence();
    platform::log::info(std::to_string(count));
}

void HardleController::onTriggerStay(platform::Collider& other) {
    if (other.gameObject().compareTag(WaterEnterTag))
        setActive(ParticleWater, true);
}

void HardleController::onTriggerExit(platform::Collider& other) {
    if (other.gameObject().compareTag(WaterEnterTag))
        setActive(ParticleWater, false);
}

void HardleController::onCollisionEnter(const platform::Collision& collision) {
    if (!collision.gameObject)
        return;
    GameObject& other = *collision.gameObject;
    // killFox and killAnimal clear the tag of the object hit, so a later contact with the same
    // body matches none of these tests.
    if (other.compareTag(FoxTag))
        killFox(other);
    if (other.compareTag(AnimalTag))
        killAnimal(other);
    if (other.compareTag(StoneTag))
        failSequence();
}

void HardleController::markedStretch(GameObject& volume) {
    // The drop point is the stretch's first child; a stretch without one still counts.
    GameObject* dropPoint = volume.child(0);
    if (!dropPoint)
        platform::log::warning("HardleController: the marked stretch " + volume.path() +
                               " has no drop point (first child); nothing is dropped");
    // Odd entries drop a boulder and even ones stones: entries 1 and 3 come here, 2 and 4 go to
    // the branch below, and from 5 on neither matches.
    if (dropPoint && (count == 1 || count == 3)) {
        if (GameObject* boulder = drop(pather, *dropPoint, "pather")) {
            TempPathar = boulder;
            // The routine holds its own reference to this boulder. Going through TempPathar
            // instead would let the next drop replace the target before the first wait ends.
            startRoutine(boulderHarmlessLater(platform::Ref<GameObject>(boulder)));
        }
    }
    if (dropPoint && (count == 2 || count == 4))
        drop(stones, *dropPoint, "stones");
    // Counts even when the drop point or the template is missing, so later stretches keep their
    // place in the sequence.
    ++count;
}

GameObject* HardleController::drop(const platform::Ref<GameObject>& original,
                                   const GameObject& dropPoint, const char* what) {
    GameObject* source = original.get();
    if (!source) {
        platform::log::warning(std::string("HardleController: no ") + what +
                               " template; nothing is dropped");
        return nullptr;
    }
    GameObject* copy =
        engine().instantiate(*source, dropPoint.transform().position(), platform::Quat::identity());
    // The template is inactive in the scene, so the copy has to be switched on before it can be
    // seen or hit.
    if (copy)
        copy->setActive(true);
    return copy;
}

platform::Routine HardleController::boulderHarmlessLater(platform::Ref<GameObject> boulder) {
    co_yield platform::wait::realSeconds(BoulderDangerSeconds);
    // The boulder may have been destroyed during the wait, which leaves the reference empty.
    // Clearing the tag disarms it because onCollisionEnter fails the run only for StoneTag.
    if (GameObject* b = boulder.get())
        b->setTag(UntaggedTag);
}

void HardleController::releaseFox(GameObject& volume) {
    // Switched off before the fox is looked up, so the volume is used up even when there is no fox
    // to release.
    volume.setActive(false);
    GameObject* fox = animal.get();
    if (!fox) {
        platform::log::warning("HardleController: no object tagged \"Fox\" to release at " +
                               volume.path());
        return;
    }
    // A kinematic body ignores forces; the fox is handed back to the physics before its walk and
    // run clip start.
    if (auto* body = fox->getComponent<platform::Rigidbody>())
        body->setKinematic(false);
    if (auto* walk = fox->getComponent<TranslateAnimal>())
        walk->setEnabled(true);
    playClip(*fox, platform::Animation::Run);
}

void HardleController::killFox(GameObject& other) {
    if (GameObject* fox = animal.get()) {
        playClip(*fox, platform::Animation::Death);
        stopInterpolating(*fox);
        if (auto* walk = fox->getComponent<TranslateAnimal>())
            walk->setEnabled(false);
    } else {
        platform::log::warning("HardleController: hit " + other.path() +
                               " but no fox was found at the start");
    }
    // Done whether or not a fox was found at the start, so the warning above is not repeated for
    // the same object.
    other.setTag(UntaggedTag);
}

void HardleController::killAnimal(GameObject& other) {
    playClip(other, platform::Animation::Death);
    stopInterpolating(other);
    other.setTag(UntaggedTag);
}

void HardleController::failSequence() {
    HudCameraScript* hud = HudCameraScript::instance.get();
    if (!hud) {
        platform::log::warning("HardleController: no race controller; the failure is ignored");
        return;
    }
    // Must come before the banner and the routine: a refusal means the race has already ended, and
    // going on would record a second result.
    if (!hud->beginRaceEnd())
        return;
    slideBannerIn(hud->GameFail.get());
    setActive(hud->Controls, false);
    startRoutine(crashLater());
    if (auto* feedback = gameObject().getComponent<RaceFeedback>())
        feedback->failed();
}

platform::Routine HardleController::crashLater() {
    co_yield platform::wait::realSeconds(FailDelay);
    HudCameraScript* hud = hudCanvas.get();
    if (!hud) {
        platform::log::warning(
            "HardleController: hudCanvas is not set; the crash goes to the "
            "scene's race controller");
        // Falls back to the shared race controller; if that is gone too after the wait, no crash
        // is recorded.
        hud = HudCameraScript::instance.get();
    }
    if (hud)
        hud->gameOverFunction();
}

void HardleController::visit(platform::Visitor& v) {
    v.field("pather", pather);
    v.field("stones", stones);
    v.field("ParticleWater", ParticleWater);
    v.field("count", count);
    v.field("animal", animal);
    v.field("hudCanvas", hudCanvas);
    v.field("TempPathar", TempPathar);
}

}  // namespace mudlark
