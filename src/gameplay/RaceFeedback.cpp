/*
 * Turns race events into sounds and short notes. Calls from other handlers and the vehicle's own
 * trigger and collision events all go through cue, which drops quick repeats of crashes and
 * splashes. Checkpoints and pick-ups also call showNote, which sets a deadline that onUpdate
 * compares with real time to hide the label.
 */
#include "gameplay/RaceFeedback.h"

#include <cmath>

#include "gameplay/HardleController.h"
#include "gameplay/SceneHelpers.h"
#include "menus/SoundCues.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace mudlark {

namespace {

// Clips of the window's sound synthesiser.
constexpr const char* CheckpointClip = "checkpoint";
constexpr const char* PickupClip = "pickup";
constexpr const char* FinishClip = "complete";
constexpr const char* FailClip = "fail";
constexpr const char* CrashClip = "crash";
constexpr const char* SplashClip = "splash";
// Real seconds within which a second impact or splash is the same one.
constexpr double RepeatGap = 0.6;

}  // namespace

void RaceFeedback::onStart() {
    if (platform::GameObject* label = note.get())
        label->setActive(false);
}

void RaceFeedback::onUpdate() {
    platform::GameObject* label = note.get();
    if (label && label->activeSelf() && engine().time().realTime() >= noteUntil_)
        label->setActive(false);
}

void RaceFeedback::showNote(const std::string& text) {
    platform::GameObject* label = note.get();
    if (!label)
        return;
    setLabel(label, text);
    label->setActive(true);
    // A new note replaces the old text and deadline: shown at 10 s with the default 1.5 s, it goes
    // at 11.5 s.
    noteUntil_ = engine().time().realTime() + noteSeconds;
}

void RaceFeedback::cue(const std::string& clip, double gap) {
    double* last = clip == CrashClip ? &lastCrash_ : clip == SplashClip ? &lastSplash_ : nullptr;
    const double now = engine().time().realTime();
    // Only crash and splash have a timer, one each. A crash at 10.0 s mutes one at 10.4 s, while
    // one at 10.7 s plays, because a dropped repeat does not restart the gap.
    if (last) {
        if (now - *last < gap)
            return;
        *last = now;
    }
    SoundCues::play(engine(), clip);
}

void RaceFeedback::checkpointTaken() {
    cue(CheckpointClip);
    showNote(CheckpointNote);
}

void RaceFeedback::pickupCollected() {
    cue(PickupClip);
    showNote(NitroNote);
}

void RaceFeedback::finished() {
    cue(FinishClip);
}

void RaceFeedback::failed() {
    cue(FailClip);
}

void RaceFeedback::onTriggerEnter(platform::Collider& other) {
    if (other.gameObject().compareTag(HardleController::WaterEnterTag))
        cue(SplashClip, RepeatGap);
}

void RaceFeedback::onCollisionEnter(const platform::Collision& collision) {
    // Only the closing speed counts: scraping along a wall or landing softly is no crash.
    const float closing = std::fabs(dot(collision.relativeVelocity, collision.normal));
    // The absolute value makes the normal's direction irrelevant: a component of -9 along it
    // counts as 9 and passes the default of 7.
    if (closing >= crashSpeed)
        cue(CrashClip, RepeatGap);
}

void RaceFeedback::visit(platform::Visitor& v) {
    v.field("note", note);
    v.field("noteSeconds", noteSeconds);
    v.field("crashSpeed", crashSpeed);
    v.operation("checkpointTaken", [this] { checkpointTaken(); });
    v.operation("pickupCollected", [this] { pickupCollected(); });
    v.operation("finished", [this] { finished(); });
    v.operation("failed", [this] { failed(); });
}

}  // namespace mudlark
