/*
 * Runs an endless pulse as two tweens that start each other: the end of shrink calls grow and the
 * end of grow calls shrink, until the component is disabled.
 */
#include "menus/BubbleFast.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/tween/TweenSystem.h"

namespace mudlark {

using platform::Ref;
using platform::TweenSystem;

void BubbleFast::onEnable() {
    // Each step multiplies the current scale, so starting from a leftover 0.99 would make the
    // pulse run between 0.99 and about 0.97.
    transform().setLocalScale(platform::Vec3::one());
    shrink();
}

void BubbleFast::onDisable() {
    if (auto* tweens = engine().service<TweenSystem>()) {
        tweens->cancel(id1);
        tweens->cancel(id2);
    }
}

void BubbleFast::shrink() {
    auto* tweens = engine().service<TweenSystem>();
    if (!tweens)
        return;
    Ref<BubbleFast> self(this);
    id1 = tweens->scaleTo(
        gameObject(), transform().localScale() * ShrinkFactor, StepSeconds,
        [self] {
            // The chain ends here if the component is gone or disabled by the time the tween
            // completes.
            if (BubbleFast* b = self.get(); b && b->isActiveAndEnabled())
                b->grow();
        },
        platform::easeInOutSine, platform::TimeBase::Real);
}

void BubbleFast::grow() {
    auto* tweens = engine().service<TweenSystem>();
    if (!tweens)
        return;
    Ref<BubbleFast> self(this);
    id2 = tweens->scaleTo(
        gameObject(), transform().localScale() * GrowFactor, StepSeconds,
        [self] {
            if (BubbleFast* b = self.get(); b && b->isActiveAndEnabled())
                b->shrink();
        },
        platform::easeInOutSine, platform::TimeBase::Real);
}

void BubbleFast::visit(platform::Visitor& v) {
    v.field("id1", id1);
    v.field("id2", id2);
}

}  // namespace mudlark
