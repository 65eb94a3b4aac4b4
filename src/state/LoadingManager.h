// The loader on a scene's loading overlay: moves to the next scene asynchronously while a
// progress bar, a percentage text and a looping sequence of busy pictures show it working.
//
// Each scene left through the loading screen holds one; the newest one created owns the
// class-wide slot. The scene switches in only after a frame has been drawn at the full bar,
// "100 %". The overlay goes with the old scene; when the load fails the loader hides it (it is
// the loader's own object), logs the name and the screen stays.
// Depends on the engine's asynchronous scene loads and the slider, text and image widgets.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/time/Routine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace mudlark {

class LoadingManager : public platform::Component {
public:
    // The live loader of the current scene; set on every creation, the newest wins.
    static inline platform::Ref<LoadingManager> instance;

    std::vector<platform::Ref<platform::Image>> loadingImages;
    platform::Ref<platform::Slider> loadingBar;
    platform::Ref<platform::Text> loadingText;
    // Says where the load goes; rewritten by every LoadLevel.
    platform::Ref<platform::Text> loadingCaption;

    // The engine reports this progress while a scene is loaded and waiting to be switched in.
    static constexpr float ReadyProgress = 0.9f;
    // Busy pictures: the cycle restarts every CycleSeconds (first after FirstCycleSeconds), and
    // the pictures of a cycle appear one every PictureSeconds (all scaled game time).
    static constexpr float FirstCycleSeconds = 0.02f;
    static constexpr float CycleSeconds = 2.f;
    static constexpr float PictureSeconds = 0.5f;

    // Writes the caption for `name`, starts LoadAsynchronously(name) on this loader and returns
    // at once. Every call starts a load of its own.
    void LoadLevel(std::string name);
    // The caption of a load of `scene`: the name of the place the player goes to ("Garage",
    // "Level 3" for a career level's driving scene), else "Loading".
    static std::string captionFor(const std::string& scene, int level);
    static constexpr const char* DefaultCaption = "Loading";
    // Loads `name` (single-scene mode) and drives the bar and the text until it is switched in.
    platform::Routine LoadAsynchronously(std::string name);
    // Hides every busy picture and starts a new Loading routine (the repeating schedule's call;
    // a Loading routine still running from the last cycle goes on).
    void StartLoading();
    // Shows the busy pictures one by one.
    platform::Routine Loading();

    // Drives the bar and the text from `load` until it is done; touches nothing when it is
    // done at the first check. LoadAsynchronously's body, for a load already begun.
    platform::Routine followLoad(platform::SceneLoad load);
    // Bar value for an engine load progress: progress / 0.9, clamped to 0..1.
    static float barValue(float progress);
    // "50 %": the bar value as a whole percentage, halves to even.
    static std::string percentText(float barValue);

    void onCreate() override;
    void onStart() override;
    void visit(platform::Visitor& v) override;
    static void visitClass(platform::Visitor& v);
};

}  // namespace mudlark
