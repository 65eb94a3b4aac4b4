// The free-cash reward payer: pays the pending free-cash reward into the player's cash.
//
// It holds no state of its own (the pending mark is a stored preference); it only has to be
// reachable, through its slot, whenever a rewarded video completes. The first one stays; a
// later copy removes its object unless the first has gone with its scene.
#pragma once

#include "platform/core/Component.h"

namespace mudlark {

class OnRewardedComplete : public platform::Component {
public:
    static inline platform::Ref<OnRewardedComplete> instance;

    // Cash paid for one watched free-cash video.
    static constexpr int FreeCashReward = 100;

    // When "FreeCash" reads 1: "FreeCash" = 0, then "TotalEarning" += 100. Otherwise nothing.
    void GiveReward();

    // GiveReward on the live payer; with none, the reward stays pending (and a log line says so).
    static void payThroughInstance();

    void onCreate() override;
    void visit(platform::Visitor& v) override;
    static void visitClass(platform::Visitor& v);
};

}  // namespace mudlark
