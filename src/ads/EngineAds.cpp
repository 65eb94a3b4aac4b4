/*
 * Requests a rewarded video from AdNetwork::Engine and reports the outcome to the caller's
 * handler, or pays through OnRewardedComplete when no handler was given and the video was
 * completed.
 */
#include "ads/EngineAds.h"

#include "ads/OnRewardedComplete.h"
#include "platform/ads/AdMediation.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"

namespace mudlark {

void EngineAds::ShowVideo() {
    ShowVideo(nullptr);
}

void EngineAds::ShowVideo(std::function<void(bool)> handler) {
    platform::AdMediation* m = engine().service<platform::AdMediation>();
    if (!m) {
        platform::log::warning("EngineAds: the ad-mediation package is not installed");
        // Without the package the handler hears false at once, so its caller is not left waiting.
        if (handler)
            handler(false);
        return;
    }
    m->showRewardedVideo(platform::AdNetwork::Engine,
                         [handler = std::move(handler)](bool completed) {
                             // A handler replaces the default payment, so it has to grant the
                             // reward itself.
                             if (handler)
                                 handler(completed);
                             else if (completed)
                                 OnRewardedComplete::payThroughInstance();
                         });
}

void EngineAds::visit(platform::Visitor& v) {
    v.operation("ShowVideo", [this] { ShowVideo(); });
}

}  // namespace mudlark
