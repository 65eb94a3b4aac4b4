// The game's side of the layout check: for each built scene, which texts its components write
// into which labels (the longest cash, every price, mission and quality name, the timer, the
// results, the loading captions), which labels are typed out, which pages are shown one at a
// time, and whether the screen shows an ad banner. `checkSceneLayouts` runs the check over a
// catalog for `mudlark --check-scenes`.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/SceneLoader.h"
#include "platform/window/LayoutCheck.h"

namespace mudlark {

// Whether the screen of `sceneName` shows an ad banner at some time.
bool showsBanner(const std::string& sceneName);

platform::window::LayoutSubject layoutSubject(const platform::BuiltScene& scene);

// Builds every scene of `catalog` and checks its layout; one message per finding (and one when
// the fonts are missing). Scenes that do not build are left to the scene check.
std::vector<std::string> checkSceneLayouts(const platform::SceneCatalog& catalog);

}  // namespace mudlark
