// Runs a routine on a component and keeps the last plain value it produced, so a caller can
// wait for it and then read its result:
//
//   RoutineWithData icon(*this, downloadImage(i));
//   co_yield platform::wait::routine(icon.routine);
//   bool stored = icon.result.has_value() && std::any_cast<bool>(icon.result);
//
// The wrapped routine's waits are passed on unchanged, so a download it waits on is waited on
// by the wrapper too. The wrapper must stay where it was made (its routine refers to it); when
// it goes away first, its routine is stopped and never resumed again.
#pragma once

#include <any>

#include "platform/core/Component.h"
#include "platform/time/Routine.h"

namespace mudlark {

class RoutineWithData {
public:
    // Stores `target` and starts Run on `owner` at once, so target's first step runs here.
    RoutineWithData(platform::Component& owner, platform::Routine target);
    ~RoutineWithData();
    RoutineWithData(const RoutineWithData&) = delete;
    RoutineWithData& operator=(const RoutineWithData&) = delete;

    // The wrapper's own routine; the caller waits on it.
    platform::RoutineHandle routine;
    // The last plain value target produced (empty if none); read once routine has finished.
    std::any result;
    // The routine being run.
    platform::Routine target;

    platform::Routine Run();
};

}  // namespace mudlark
