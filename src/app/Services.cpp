// The engine services the game runs with, and the runner's hooks into them.
#include "app/GameSetup.h"

namespace mudlark {

void installServices(platform::Engine& engine, RunnerHooks& hooks, bool headless) {
    (void)engine;
    (void)hooks;
    (void)headless;
}

}  // namespace mudlark
