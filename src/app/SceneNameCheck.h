// The scene checker's look at the scene names written in scene files: a button that loads a
// scene by name (LoadExample's LoadExampleLevel, a loader's LoadLevel or LoadAsynchronously)
// must name a scene that ships. A misspelt name would otherwise only show when the button is
// pressed, as a load that fails.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/SceneLoader.h"

namespace mudlark {

// One message for each binding in `scene` (built from the file `label`) whose scene name no
// scene of `catalog` carries, naming the file, the object, the operation and the name.
std::vector<std::string> unknownSceneNames(const platform::BuiltScene& scene,
                                           const std::string& label,
                                           const platform::SceneCatalog& catalog);

}  // namespace mudlark
