/*
 * Pays a finished free-cash video at most once per pending mark. Callers come through the static
 * slot, which onCreate fills, and the mark itself lives in the preference store, so a payment
 * missed for want of a payer can still be made later.
 */
#include "ads/OnRewardedComplete.h"

#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "state/Cash.h"
#include "state/PrefKeys.h"

namespace mudlark {

void OnRewardedComplete::onCreate() {
    if (instance) {
        engine().destroy(gameObject());
        return;
    }
    instance = this;
}

void OnRewardedComplete::GiveReward() {
    platform::PreferenceStore& store = engine().prefs();
    if (store.getInt(prefs::FreeCash) != prefvalues::Pending)
        return;
    // The mark is cleared before the credit, so a repeated call stops at the check above.
    store.setInt(prefs::FreeCash, prefvalues::NotPending);
    store.setInt(prefs::TotalEarning,
                 creditedBalance(store.getInt(prefs::TotalEarning), FreeCashReward));
}

void OnRewardedComplete::payThroughInstance() {
    if (OnRewardedComplete* payer = instance.get())
        payer->GiveReward();
    else
        platform::log::warning("OnRewardedComplete: no reward payer; free cash stays pending");
}

void OnRewardedComplete::visitClass(platform::Visitor& v) {
    v.classField("instance", instance);
}

void OnRewardedComplete::visit(platform::Visitor& v) {
    v.operation("GiveReward", [this] { GiveReward(); });
}

}  // namespace mudlark
