// Delayed calls by name and resumable routines, owned by components.
//
// Delayed calls count scaled time and die with their component. Routines are resumed once per
// frame after the delayed calls; they stop when their component's object is deactivated or
// destroyed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/time/Routine.h"

namespace mudlark::platform {

class Component;
class Time;

struct RoutineState {
    Routine routine;
    Ref<Component> owner;
    Component* ownerRaw = nullptr;
    Wait wait;
    int64_t yieldFrame = 0;
    double deadline = 0;
    bool stopped = false;
    bool finished = false;
};

// The shortest period of a repeating call, in seconds of scaled time; a shorter one is raised to
// this. Whatever the period, a repeating call runs at most once a frame.
inline constexpr double MinRepeatSeconds = 1e-3;

class Scheduler {
public:
    explicit Scheduler(const Time& time) : time_(time) {}

    RoutineHandle start(Component& owner, Routine routine);
    void stopAll(const Component& owner);
    // Resumes every routine whose wait is over.
    void resumeRoutines();
    size_t runningRoutines() const;

    void invoke(Component& owner, std::string operation, double delay, double every = -1);
    void cancel(const Component& owner);
    void cancel(const Component& owner, std::string_view operation);
    bool isInvoking(const Component& owner, std::string_view operation) const;
    // Runs every delayed call that is due.
    void runDueInvokes();

    // Drops everything that belongs to a component being destroyed.
    void forget(const Component& owner);

private:
    void arm(RoutineState& s);
    bool ready(const RoutineState& s) const;
    void advance(RoutineState& s);

    struct Invoke {
        Ref<Component> owner;
        const Component* ownerRaw;
        std::string operation;
        double due;
        double every;
        bool cancelled = false;
    };

    const Time& time_;
    std::vector<std::shared_ptr<RoutineState>> routines_;
    std::vector<Invoke> invokes_;
};

}  // namespace mudlark::platform
