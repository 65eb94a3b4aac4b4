/*
 * Steps a wrapped routine from inside a second one, forwarding each yield and remembering the
 * latest plain value.
 */
#include "crosspromo/RoutineWithData.h"

#include <utility>

namespace mudlark {

using namespace platform;

RoutineWithData::RoutineWithData(Component& owner, Routine target_) : target(std::move(target_)) {
    // Started in the body, once result and target are constructed, because Run uses both.
    routine = owner.startRoutine(Run());
}

RoutineWithData::~RoutineWithData() {
    routine.stop();
}

Routine RoutineWithData::Run() {
    while (target.step()) {
        const Yielded& step = target.current();
        if (step.isValue) {
            result = step.value;
            // A copy is yielded, so result still holds the value afterwards.
            std::any value = step.value;
            co_yield std::move(value);
        } else {
            Wait w = step.wait;
            co_yield std::move(w);
        }
    }
}

}  // namespace mudlark
