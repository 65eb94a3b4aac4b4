/*
 * Advances the frame clocks and runs the work that depends on them: coroutines waiting on a
 * condition and operations called by name after a delay. A routine takes its first step inside
 * start(); after that each resumeRoutines() pass asks ready() and, if the wait is over, advance()
 * steps it and arm() records the next wait. Stopping and cancelling only set flags, and the
 * entries are erased at the end of the next pass, so indexes stay valid while running code starts
 * or stops other work.
 */
#include "platform/time/Scheduler.h"

#include <cmath>

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/time/Time.h"

namespace mudlark::platform {

namespace {
// Clocks are sums of frame durations; a due time that falls on a frame boundary must not slip
// a frame because of rounding.
constexpr double Epsilon = 1e-7;
}  // namespace

// Both clocks use the clamped duration, so after a very long frame real time also advances by
// MaxFrame only. While suspended, scaled time stands still but the frame count goes on, so frame
// waits still end.
void Time::beginFrame(double realSeconds) {
    if (realSeconds < 0)
        realSeconds = 0;
    if (realSeconds > MaxFrame)
        realSeconds = MaxFrame;
    realDelta_ = realSeconds;
    scaledDelta_ = suspended_ ? 0 : realSeconds * scale_;
    realTime_ += realDelta_;
    scaledTime_ += scaledDelta_;
    ++frame_;
}

bool Routine::step() {
    if (!h_ || h_.done())
        return false;
    h_.resume();
    // The error is taken out of the promise before it is thrown, so it is reported once. The
    // coroutine is then at its final suspend point, and a further step() returns false.
    if (std::exception_ptr error = std::exchange(h_.promise().error, nullptr))
        std::rethrow_exception(error);
    return !h_.done();
}

bool RoutineHandle::running() const {
    auto s = state_.lock();
    return s && !s->stopped && !s->finished;
}

// Only marks the state, so a routine may stop itself while its coroutine frame is still executing.
void RoutineHandle::stop() {
    if (auto s = state_.lock())
        s->stopped = true;
}

RoutineHandle Scheduler::start(Component& owner, Routine routine) {
    auto s = std::make_shared<RoutineState>();
    s->routine = std::move(routine);
    s->owner = Ref<Component>(&owner);
    s->ownerRaw = &owner;
    // Listed before its first step, so that stopAll() called from within that step finds it.
    routines_.push_back(s);
    RoutineHandle handle{s};
    advance(*s);
    return handle;
}

void Scheduler::advance(RoutineState& s) {
    // Stays false if guarded() returns without step() having delivered a result, and the routine
    // then counts as finished.
    bool running = false;
    Component* owner = s.owner.get();
    if (owner && owner->gameObject().engine()) {
        owner->gameObject().engine()->guarded(*owner, "a routine",
                                              [&] { running = s.routine.step(); });
    } else {
        running = s.routine.step();
    }
    if (!running) {
        s.finished = true;
        return;
    }
    arm(s);
}

void Scheduler::arm(RoutineState& s) {
    const Yielded& y = s.routine.current();
    // ready() compares against this frame, which makes even a zero-second wait last until the next
    // one.
    s.yieldFrame = time_.frameCount();
    if (y.isValue) {
        s.wait = wait::frame();
        return;
    }
    s.wait = y.wait;
    if (s.wait.kind == Wait::Kind::ScaledSeconds)
        s.deadline = time_.time() + s.wait.seconds;
    if (s.wait.kind == Wait::Kind::RealSeconds)
        s.deadline = time_.realTime() + s.wait.seconds;
}

bool Scheduler::ready(const RoutineState& s) const {
    if (time_.frameCount() <= s.yieldFrame)
        return false;
    switch (s.wait.kind) {
        case Wait::Kind::Frame:
            return true;
        case Wait::Kind::ScaledSeconds:
            // Ten frames of 0.1 add up to slightly less than 1.0; without the tolerance a
            // one-second wait would need an eleventh.
            return time_.time() + Epsilon >= s.deadline;
        case Wait::Kind::RealSeconds:
            return time_.realTime() + Epsilon >= s.deadline;
        case Wait::Kind::Until:
            return !s.wait.until || s.wait.until();
        case Wait::Kind::Routine:
            // An expired handle is not running either, so waiting on a routine already erased ends
            // at once.
            return !s.wait.routine.running();
    }
    return true;
}

// A routine waiting on another resumes in the same pass if the other finished earlier in the list,
// otherwise one frame later.
void Scheduler::resumeRoutines() {
    // Routines started during this pass ran their first step already and wait for a later frame.
    size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        auto s = routines_[i];  // keep alive: the routine may start others
        if (s->stopped || s->finished)
            continue;
        if (!s->owner) {
            s->stopped = true;
            continue;
        }
        if (ready(*s))
            advance(*s);
    }
    std::erase_if(routines_, [](const auto& s) { return s->stopped || s->finished; });
}

size_t Scheduler::runningRoutines() const {
    return size_t(std::count_if(routines_.begin(), routines_.end(),
                                [](const auto& s) { return !s->stopped && !s->finished; }));
}

void Scheduler::stopAll(const Component& owner) {
    for (auto& s : routines_)
        if (s->ownerRaw == &owner)
            s->stopped = true;
}

// A negative delay counts as zero. An `every` of zero or less makes a single call.
void Scheduler::invoke(Component& owner, std::string operation, double delay, double every) {
    invokes_.push_back(Invoke{Ref<Component>(&owner), &owner, std::move(operation),
                              time_.time() + std::max(0.0, delay), every});
}

void Scheduler::cancel(const Component& owner) {
    for (auto& inv : invokes_)
        if (inv.ownerRaw == &owner)
            inv.cancelled = true;
}

void Scheduler::cancel(const Component& owner, std::string_view operation) {
    for (auto& inv : invokes_)
        if (inv.ownerRaw == &owner && inv.operation == operation)
            inv.cancelled = true;
}

bool Scheduler::isInvoking(const Component& owner, std::string_view operation) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const Invoke& inv) {
        return !inv.cancelled && inv.ownerRaw == &owner && inv.operation == operation;
    });
}

void Scheduler::runDueInvokes() {
    double now = time_.time() + Epsilon;
    // Calls added during this pass lie beyond the count, so one with zero delay waits for the next
    // pass instead of looping here.
    size_t count = invokes_.size();
    for (size_t i = 0; i < count; ++i) {
        // Index access throughout: a call may schedule more (the vector may grow).
        if (invokes_[i].cancelled || invokes_[i].due > now)
            continue;
        Component* owner = invokes_[i].owner.get();
        if (!owner) {
            invokes_[i].cancelled = true;
            continue;
        }
        std::string op = invokes_[i].operation;
        if (invokes_[i].every > 0) {
            // A long frame runs a repeating call once, not once per missed period: the next due
            // time is the first period boundary after now, found in one step (a loop of tiny
            // periods would spin, and one below the precision of `due` would never end).
            Invoke& inv = invokes_[i];
            const double every = std::max(inv.every, MinRepeatSeconds);
            // With due 1.0, every 0.5 and now 2.2, floor(2.4) + 1 gives 3 periods and the next due
            // time is 2.5.
            const double missed = std::floor((now - inv.due) / every) + 1;
            inv.due += missed * every;
            // Rounding can leave the sum at or before now; counting from now keeps the due time
            // ahead.
            if (!(inv.due > now))
                inv.due = now + every;
        } else {
            invokes_[i].cancelled = true;
        }
        // Comes last, after the entry is rescheduled or retired, so the operation can cancel its
        // own repeats or schedule itself again. The name was copied because the vector may
        // reallocate meanwhile.
        owner->callOperation(op);
    }
    std::erase_if(invokes_, [](const Invoke& inv) { return inv.cancelled; });
}

void Scheduler::forget(const Component& owner) {
    stopAll(owner);
    cancel(owner);
}

}  // namespace mudlark::platform
