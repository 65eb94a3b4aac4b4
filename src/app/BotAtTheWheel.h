// `--bot`: the driving bot takes the wheel of the player's vehicle in every race, once the race
// has let the vehicle go (after the lesson, if one is shown), through the same on-screen buttons
// a player uses. Watches for a new race controller each frame; costs nothing without `--bot`.
#pragma once

#include "app/GameSetup.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"

namespace mudlark {

class BotAtTheWheel : public platform::EngineService {
public:
    BotAtTheWheel(platform::Engine& engine, RunnerHooks& hooks) : engine_(engine), hooks_(hooks) {}
    void onUpdate() override;

private:
    platform::Engine& engine_;
    RunnerHooks& hooks_;
    platform::Ref<platform::Component> race_;  // the race controller the bot drives in
};

}  // namespace mudlark
