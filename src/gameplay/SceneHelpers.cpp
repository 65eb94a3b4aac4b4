/*
 * Routes a scene change through the loading manager if there is one, and otherwise has the engine
 * load the scene asynchronously after a warning.
 */
#include "gameplay/SceneHelpers.h"

#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "state/LoadingManager.h"

namespace mudlark {

void loadThroughLoader(platform::Engine& engine, const std::string& scene, const char* who) {
    if (LoadingManager* loader = LoadingManager::instance.get()) {
        loader->LoadLevel(scene);
        return;
    }
    platform::log::warning(std::string(who) + ": no loader in this scene; loading '" + scene +
                           "' directly");
    engine.loadSceneAsync(scene);
}

}  // namespace mudlark
