// The AdMob identifiers of the direct AdMob component, and the other networks' identifiers.
//
// Every value is a build setting ("ads.*" in config/settings.json), read when the first copy is
// created; none is built in. A value set in the scene stays when the setting is absent.
#pragma once

#include <string>

#include "platform/core/Component.h"

namespace mudlark {

class AdIds : public platform::Component {
public:
    static inline platform::Ref<AdIds> _instance;

    std::string AdmobAppId;
    std::string AdmobBannerId;
    std::string AdmobInterstitialId;
    std::string AdmobRewardedVideoId;
    std::string OblixAdId;     // the engine maker's network; not read by the game
    std::string ironSourceID;  // not read by the game

    void onCreate() override;
    void visit(platform::Visitor& v) override;
    static void visitClass(platform::Visitor& v);
};

}  // namespace mudlark
