// The engine service that owns the game's HTTP client and polls it once per frame.
//
// Downloads started by game code advance at the start of each frame (before the first-frame
// hooks and the routines), so a routine waiting on a download sees it done at one point of the
// frame. Limits come from the optional settings "http.connectTimeoutMs", "http.totalTimeoutMs",
// "http.maxBodyBytes" and "http.maxRedirects"; absent ones keep HttpLimits' defaults.
//
// A headless run keeps its clock virtual by waiting for downloads: with waitForDownloads set,
// each frame start polls until no download is in flight (bounded by the client's timeouts), so
// a download started in one frame is done in the next whatever the network's speed, and a
// script sees the same frames on every run. In a window the frame never waits.
#pragma once

#include "platform/core/Engine.h"
#include "platform/net/HttpClient.h"

namespace mudlark::platform {

class Settings;

class HttpService : public EngineService {
public:
    explicit HttpService(HttpLimits limits = {}) : client_(limits) {}

    // HttpLimits' defaults with the "http.*" settings that are present written over them.
    static HttpLimits limitsFrom(const Settings& settings);

    HttpClient& client() { return client_; }

    // Offline, every new download fails at once with "offline" (the runner's `net offline`).
    void setOnline(bool online) { client_.setOnline(online); }

    void setWaitForDownloads(bool wait) { waitForDownloads_ = wait; }
    bool waitForDownloads() const { return waitForDownloads_; }

    void onFrameStart() override;

private:
    HttpClient client_;
    bool waitForDownloads_ = false;
};

}  // namespace mudlark::platform
