#include "platform/net/HttpService.h"

#include <chrono>
#include <cstdint>
#include <thread>
#include <type_traits>

#include "platform/app/Settings.h"

namespace mudlark::platform {

HttpLimits HttpService::limitsFrom(const Settings& settings) {
    HttpLimits limits;
    // Only positive values are taken: a zero or negative limit would switch a guard off.
    auto positive = [&](const char* key, auto& field) {
        const int64_t v = settings.getInt(key, 0);
        if (v > 0)
            field = static_cast<std::remove_reference_t<decltype(field)>>(v);
    };
    positive("http.connectTimeoutMs", limits.connectTimeoutMs);
    positive("http.totalTimeoutMs", limits.totalTimeoutMs);
    positive("http.maxBodyBytes", limits.maxBodyBytes);
    positive("http.maxRedirects", limits.maxRedirects);
    return limits;
}

void HttpService::onFrameStart() {
    client_.poll();
    if (!waitForDownloads_)
        return;
    // Every download ends: done, failed, or timed out by the client's limits.
    while (client_.inFlight() > 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        client_.poll();
    }
}

}  // namespace mudlark::platform
