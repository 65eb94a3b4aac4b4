// Application services: opening addresses, quitting, the platform kind, the app identifier,
// reachability, random numbers, the persistent data folder, quality levels, screen sleep and
// the toast.
//
// The backend installs how an address is opened and how a toast is shown; every call is also an
// event on the engine's stream (`url`, `toast`, `quit`).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "platform/app/Settings.h"

namespace mudlark::platform {

class Events;

enum class PlatformKind { Desktop, Android };

class AppServices {
public:
    explicit AppServices(Events& events) : events_(events) {}

    void openUrl(const std::string& url);
    void quit();
    bool quitRequested() const { return quitRequested_; }

    PlatformKind platform() const { return platform_; }
    void setPlatform(PlatformKind kind) { platform_ = kind; }

    // The "appIdentifier" setting.
    std::string appIdentifier() const { return settings_.getString("appIdentifier"); }

    // Whether the internet is reachable: the override when set, else the host's routes.
    bool internetReachable() const;
    void setReachabilityOverride(std::optional<bool> online) { reachable_ = online; }

    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int randomRange(int minInclusive, int maxExclusive);
    float randomValue();  // uniform in [0, 1)
    void seed(uint64_t seed) { rng_.seed(seed); }

    const std::string& persistentDataPath() const { return persistentDataPath_; }
    void setPersistentDataPath(std::string path) { persistentDataPath_ = std::move(path); }
    const std::string& dataDirectory() const { return dataDirectory_; }
    void setDataDirectory(std::string path) { dataDirectory_ = std::move(path); }

    // Quality levels 0 "Low", 1 "Medium", 2 "High"; the renderer reads the applied level.
    static constexpr int QualityLevelCount = 3;
    static const char* qualityName(int level);
    void setQualityLevel(int level);
    int qualityLevel() const { return quality_; }
    // The last level applied with setQualityLevel, -1 before any.
    int lastAppliedQuality() const { return lastApplied_; }

    // Never sleep: the screensaver is held off while the game runs.
    void setNeverSleep(bool never);
    bool neverSleep() const { return neverSleep_; }

    // Whether the game's window has the input focus (always, headless, unless a script says
    // otherwise); each loss (focus gone or minimised) counts once, so a watcher sees a loss and
    // a return that fall between two of its looks.
    void setWindowFocused(bool focused);
    bool windowFocused() const { return focused_; }
    int focusLosses() const { return focusLosses_; }

    // A short text shown about 2 s near the bottom of the screen. One shown before a backend
    // presents toasts (while the game starts) waits for it: takePendingToast.
    void showToast(const std::string& text);
    std::string takePendingToast();

    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }

    // Backend hooks.
    std::function<void(const std::string&)> urlOpener;
    std::function<void(const std::string&)> toastPresenter;
    std::function<void(bool)> sleepController;

private:
    Events& events_;
    Settings settings_;
    PlatformKind platform_ = PlatformKind::Desktop;
    std::optional<bool> reachable_;
    std::mt19937_64 rng_{12345};
    std::string persistentDataPath_;
    std::string dataDirectory_;
    int quality_ = 0;
    int lastApplied_ = -1;
    bool neverSleep_ = false;
    bool quitRequested_ = false;
    bool focused_ = true;
    int focusLosses_ = 0;
    std::string pendingToast_;
};

}  // namespace mudlark::platform
