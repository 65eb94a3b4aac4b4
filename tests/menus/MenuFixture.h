// The menu scenes as they ship, over a headless engine with the user-interface, tween, audio and
// ad services: the four menu scene files plus stand-ins for the scenes they lead to, a fresh
// in-memory store per test, and a record of the ad calls, addresses, toasts and scene switches.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/AdMediation.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/log/Log.h"
#include "platform/ui/UiSystem.h"

namespace mudlark::testing {

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Loads a scene at once and runs its first frame.
    void open(const char* scene);
    void frames(int n);
    void seconds(double s);
    // The back key goes down (and up) in the next frame, which is run.
    void back();
    // Clicks the button at a path from the scene root, as the runner does; false when refused.
    bool click(const std::string& path);
    // Runs frames until the active scene is `scene` (at most a few seconds).
    bool reaches(const std::string& scene);

    platform::GameObject* object(const std::string& path) const;
    bool shown(const std::string& path) const;
    template <class T>
    T* component(const std::string& path) const {
        platform::GameObject* o = object(path);
        return o ? o->getComponent<T>() : nullptr;
    }
    // Any field, private ones included, through the component's visitor.
    static platform::Value field(platform::Component& c, const char* name);

    int pref(const char* key) const;
    std::string prefText(const char* key) const;
    void setPref(const char* key, int value);

    platform::LogCapture quiet;  // keeps the screens' diagnostic lines off the test output
    std::unique_ptr<platform::Engine> engine;
    platform::AdMediation* ads = nullptr;
    std::vector<std::string> adCalls;  // "show-banner top", "hide-banner", ...
    std::vector<std::string> urls, toasts, scenes;
};

}  // namespace mudlark::testing
