/*
 * Writes panel labels and starts scene changes, each with a fallback when the preferred object is
 * absent.
 */
#include "gameplay/SceneHelpers.h"

#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/ui/Text.h"
#include "state/LoadingManager.h"

namespace mudlark {

void setLabel(platform::GameObject* panel, const std::string& text) {
    if (!panel)
        return;
    auto* label = panel->getComponent<platform::Text>();
    // Only the first child is tried; a Text deeper down or on a later child is not found.
    if (!label && panel->child(0))
        label = panel->child(0)->getComponent<platform::Text>();
    if (label)
        label->text = text;
}

void loadThroughLoader(platform::Engine& engine, const std::string& scene, const char* who) {
    if (LoadingManager* loader = LoadingManager::instance.get()) {
        loader->LoadLevel(scene);
        // Returning here keeps the direct load below from requesting the same scene again.
        return;
    }
    platform::log::warning(std::string(who) + ": no loader in this scene; loading '" + scene +
                           "' directly");
    engine.loadSceneAsync(scene);
}

}  // namespace mudlark
