/*
 * Starts a timed routine and looks up the loader only once the wait is over, so one created later
 * than this component is still found. Without a loader it logs an error and requests no scene.
 */
#include "state/SplashControler.h"

#include "platform/log/Log.h"
#include "state/LoadingManager.h"
#include "state/SceneNames.h"

namespace mudlark {

void SplashControler::onStart() {
    startRoutine(wait());
}

platform::Routine SplashControler::wait() {
    co_yield platform::wait::realSeconds(SplashSeconds);
    if (LoadingManager* loader = LoadingManager::instance.get())
        loader->LoadLevel(scenes::MainMenu);
    else
        platform::log::error("SplashControler: no LoadingManager in the splash scene");
}

void SplashControler::visit(platform::Visitor& v) {
    v.operation("wait", [this] { startRoutine(wait()); });
}

}  // namespace mudlark
