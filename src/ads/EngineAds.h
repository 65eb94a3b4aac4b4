// The engine maker's ad component: shows a video of the engine maker's network by itself. A
// video shown without a completion handler pays the pending free-cash reward when it is
// watched to the end.
#pragma once

#include <functional>

#include "platform/core/Component.h"

namespace mudlark {

class EngineAds : public platform::Component {
public:
    // Without a handler a finished video calls GiveReward.
    void ShowVideo();
    // With a handler the handler alone hears how the video ended.
    void ShowVideo(std::function<void(bool completed)> handler);

    void visit(platform::Visitor& v) override;
};

}  // namespace mudlark
