// Small shared steps of the race components: switching a referenced object on or off, writing a
// panel's label, and leaving a scene through its loader.
#pragma once

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace mudlark {

// Nothing happens when the reference is empty.
inline void setActive(const platform::Ref<platform::GameObject>& object, bool active) {
    if (platform::GameObject* o = object.get())
        o->setActive(active);
}

// Writes `text` into the label of a panel: the Text on the object itself, else on its first
// child. Nothing happens without one.
void setLabel(platform::GameObject* panel, const std::string& text);

// Asks this scene's loader (LoadingManager.instance, created when the screen showed its loading
// overlay) for `scene`; a scene without one loads directly, with a log line naming `who`.
void loadThroughLoader(platform::Engine& engine, const std::string& scene, const char* who);

}  // namespace mudlark
