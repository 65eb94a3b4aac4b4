/*
 * Drives a loading overlay through two independent strands of routines: one follows a scene load
 * and writes its progress to the bar and the text, the other reveals the busy pictures on a
 * repeating schedule. LoadLevel writes the caption and starts LoadAsynchronously, which begins the
 * load with its activation held and hands it to followLoad. That routine polls the load once a
 * frame and releases it at the full bar. Widget references are resolved anew at each use, so an
 * absent widget is skipped and the load goes on without it.
 */
#include "state/LoadingManager.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Text.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "state/PrefKeys.h"
#include "state/SceneNames.h"

namespace mudlark {

using platform::Routine;
using platform::SceneLoad;
namespace wait = platform::wait;

void LoadingManager::onCreate() {
    instance = this;
}

void LoadingManager::onStart() {
    invokeRepeating("StartLoading", FirstCycleSeconds, CycleSeconds);
}

void LoadingManager::LoadLevel(std::string name) {
    if (platform::Text* caption = loadingCaption.get())
        caption->text = captionFor(name, engine().prefs().getInt(prefs::Level, 0));
    startRoutine(LoadAsynchronously(std::move(name)));
}

// Driving scenes are tested first because their caption depends on the level, not the scene: level
// 3 gives "Level 3", while an unset level reads 0 and gives "Loading". Scenes outside the table,
// such as "Splash", also get the default.
std::string LoadingManager::captionFor(const std::string& scene, int level) {
    if (scene == scenes::CarrierMode || scene == scenes::Level8)
        return level > 0 ? "Level " + std::to_string(level) : DefaultCaption;
    for (auto [name, place] :
         {std::pair{scenes::MainMenu, "Main menu"}, std::pair{scenes::VehicleSelection, "Garage"},
          std::pair{scenes::ModeSelection, "Choose a mode"},
          std::pair{scenes::LevelSelection, "Career"}, std::pair{scenes::FreeMode, "Free roam"},
          std::pair{scenes::GameOver, "Results"}})
        if (scene == name)
            return place;
    return DefaultCaption;
}

// An ordinary function, not a coroutine: the load begins and is held during the call itself,
// before the returned routine takes its first step.
Routine LoadingManager::LoadAsynchronously(std::string name) {
    SceneLoad load = engine().loadSceneAsync(name);
    load.setActivationAllowed(false);
    return followLoad(load);
}

namespace {

// Lets a held load switch in when the routine that holds it ends, however it ends.
struct ActivationRelease {
    SceneLoad load;
    ~ActivationRelease() { load.setActivationAllowed(true); }
};

}  // namespace

Routine LoadingManager::followLoad(SceneLoad load) {
    // Lives in the coroutine's frame, so a routine destroyed while suspended at a yield still
    // releases the load.
    const ActivationRelease release{load};
    while (!load.done()) {
        const float p = barValue(load.progress());
        if (platform::Slider* bar = loadingBar.get())
            bar->setValue(p);
        if (platform::Text* text = loadingText.get())
            text->text = percentText(p);
        // Once activation is allowed this branch is skipped, and the loop only polls until the
        // load is done.
        if (p >= 1.f && !load.activationAllowed()) {
            co_yield wait::frame();  // a frame is drawn at the full bar first
            load.setActivationAllowed(true);
        }
        co_yield wait::frame();
    }
    if (load.failed()) {
        // Nothing is on its way: the overlay goes, so the screen is usable again.
        platform::log::error("loader: [" + load.sceneName() +
                             "] could not be loaded; staying on '" + engine().activeSceneName() +
                             "'");
        gameObject().setActive(false);
    }
}

// NaN needs its own test because clamp would pass it through. A progress of 0.45 gives 0.5, and
// 0.95 is cut to 1.
float LoadingManager::barValue(float progress) {
    if (std::isnan(progress))
        return 0.f;
    return std::clamp(progress / ReadyProgress, 0.f, 1.f);
}

std::string LoadingManager::percentText(float barValue) {
    return std::to_string(platform::roundHalfEven(double(barValue) * 100.0)) + " %";
}

void LoadingManager::StartLoading() {
    for (auto& picture : loadingImages)
        if (platform::Image* image = picture.get())
            image->gameObject().setActive(false);
    startRoutine(Loading());
}

// Picture i appears 0.5 * (i + 1) seconds after the start. A fifth picture would come at 2.5 s,
// half a second into the next cycle.
Routine LoadingManager::Loading() {
    for (size_t i = 0; i < loadingImages.size(); ++i) {
        co_yield wait::seconds(PictureSeconds);
        // The list may have been rewritten while waiting.
        if (i >= loadingImages.size())
            break;
        if (platform::Image* image = loadingImages[i].get())
            image->gameObject().setActive(true);
    }
}

void LoadingManager::visitClass(platform::Visitor& v) {
    v.classField("instance", instance);
}

void LoadingManager::visit(platform::Visitor& v) {
    v.field("loadingImages", loadingImages);
    v.field("loadingBar", loadingBar);
    v.field("loadingText", loadingText);
    v.field("loadingCaption", loadingCaption);
    v.operation("LoadLevel", [this](std::string name) { LoadLevel(std::move(name)); });
    // Bound directly, this starts a load but leaves the caption as it was.
    v.operation("LoadAsynchronously",
                [this](std::string name) { startRoutine(LoadAsynchronously(std::move(name))); });
    v.operation("StartLoading", [this] { StartLoading(); });
    v.operation("Loading", [this] { startRoutine(Loading()); });
}

}  // namespace mudlark
