/*
 * Holds application-wide state and forwards platform actions to hooks a backend may install.
 * Opening an address, quitting and toasts are emitted as events first, so they are visible without
 * a backend. Quitting only raises a flag for others to read.
 */
#include "platform/app/AppServices.h"

#include <utility>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Events.h"
#include "platform/log/Log.h"

namespace mudlark::platform {

void AppServices::openUrl(const std::string& url) {
    events_.emit("url", {{"url", Value(url)}});
    if (urlOpener)
        urlOpener(url);
}

void AppServices::quit() {
    if (!quitRequested_)
        events_.emit("quit");
    quitRequested_ = true;
}

// The second column of a route line is the destination in hex, and all zeros marks the default
// route: "eth0 00000000 ..." returns true. If the table cannot be read, the loop never runs and
// the answer is false.
bool AppServices::internetReachable() const {
    if (reachable_)
        return *reachable_;
    // A default route on any interface but loopback counts as reachable.
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line);  // header
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string iface, destination;
        fields >> iface >> destination;
        if (iface != "lo" && destination == "00000000")
            return true;
    }
    return false;
}

int AppServices::randomRange(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive)
        return minInclusive;
    // The distribution includes both ends, hence the minus one: (3, 7) draws from 3 to 6.
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(rng_);
}

float AppServices::randomValue() {
    std::uniform_real_distribution<float> d(0.f, 1.f);
    float v = d(rng_);
    // Float rounding can yield exactly 1, which would break the half-open range.
    return v >= 1.f ? 0.f : v;
}

const char* AppServices::qualityName(int level) {
    static const char* names[] = {"Low", "Medium", "High"};
    return level >= 0 && level < QualityLevelCount ? names[level] : "";
}

void AppServices::setQualityLevel(int level) {
    if (level < 0 || level >= QualityLevelCount) {
        log::warning("app: quality level " + std::to_string(level) + " does not exist; kept " +
                     qualityName(quality_));
        return;
    }
    quality_ = level;
    lastApplied_ = level;
}

void AppServices::setNeverSleep(bool never) {
    neverSleep_ = never;
    if (sleepController)
        sleepController(never);
}

void AppServices::showToast(const std::string& text) {
    events_.emit("toast", {{"text", Value(text)}});
    if (toastPresenter)
        toastPresenter(text);
    else
        pendingToast_ = text;
}

std::string AppServices::takePendingToast() {
    return std::exchange(pendingToast_, std::string());
}

void AppServices::setWindowFocused(bool focused) {
    // Only the change from focused to unfocused counts, so repeated reports of a lost focus add
    // nothing.
    if (focused_ && !focused)
        ++focusLosses_;
    focused_ = focused;
}

}  // namespace mudlark::platform
