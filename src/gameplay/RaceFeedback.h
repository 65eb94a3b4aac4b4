// What a player hears and reads as the race happens, on the player's vehicle: a chime and the
// note "Checkpoint" when a checkpoint is taken, a sparkle and the note "Nitro" at a nitro
// pick-up, a fanfare at the finish, a falling phrase at a failure, a thump when the vehicle hits
// something hard, a splash as it drives into shallow water.
//
// The finish, failure, checkpoint and nitro handlers on the same vehicle tell it what happened
// (after their own guards); impacts and water it sees itself. Sounds go through SoundCues (so
// the "Sound" setting holds); the note is a HUD label shown for `noteSeconds` of real time.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace mudlark {

class RaceFeedback : public platform::Component {
public:
    platform::Ref<platform::GameObject> note;  // a panel with a label, hidden between notes
    float noteSeconds = 1.5f;                  // real seconds a note stays up
    float crashSpeed = 7.f;  // m/s of closing speed along the contact normal that is a crash

    static constexpr const char* CheckpointNote = "Checkpoint";
    static constexpr const char* NitroNote = "Nitro";

    void checkpointTaken();
    void pickupCollected();
    void finished();
    void failed();

    void onStart() override;
    void onUpdate() override;
    void onTriggerEnter(platform::Collider& other) override;
    void onCollisionEnter(const platform::Collision& collision) override;
    void visit(platform::Visitor& v) override;

private:
    void showNote(const std::string& text);
    // Plays `clip` unless it played less than `gap` real seconds ago (a bounce is one crash).
    void cue(const std::string& clip, double gap = 0);

    double noteUntil_ = 0;
    double lastCrash_ = -1e9, lastSplash_ = -1e9;
};

}  // namespace mudlark
