// Resumable routines: C++20 coroutines that the engine resumes once per frame.
//
//   Routine Fade(Image* img) {
//       for (int i = 0; i < 10; ++i) { img->fill += 0.1f; co_yield wait::seconds(0.1f); }
//   }
//   startRoutine(Fade(image));
//
// A routine yields either a wait (scaled seconds, real seconds, one frame, a predicate, another
// routine) or a plain value; a plain value is kept as the routine's latest product and waits one
// frame. Every wait lasts at least until the next frame. A routine belongs to the component
// that started it and stops when that component's object is deactivated or destroyed.
#pragma once

#include <any>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace mudlark::platform {

class Routine;

struct RoutineState;  // scheduler bookkeeping, shared with handles

// A weak handle to a started routine.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
    // True while the routine has neither finished nor been stopped.
    bool running() const;
    bool valid() const { return !state_.expired(); }
    void stop();
    bool operator==(const RoutineHandle& o) const {
        return !state_.owner_before(o.state_) && !o.state_.owner_before(state_);
    }

private:
    friend class Scheduler;
    std::weak_ptr<RoutineState> state_;
};

struct Wait {
    enum class Kind { Frame, ScaledSeconds, RealSeconds, Until, Routine };
    Kind kind = Kind::Frame;
    double seconds = 0;
    std::function<bool()> until;
    RoutineHandle routine;
};

namespace wait {
inline Wait frame() {
    return {};
}
inline Wait seconds(double s) {
    return {Wait::Kind::ScaledSeconds, s, {}, {}};
}
inline Wait realSeconds(double s) {
    return {Wait::Kind::RealSeconds, s, {}, {}};
}
inline Wait until(std::function<bool()> done) {
    return {Wait::Kind::Until, 0, std::move(done), {}};
}
inline Wait routine(RoutineHandle h) {
    return {Wait::Kind::Routine, 0, {}, std::move(h)};
}
// Waits for anything with a `done()` query: a scene load, a download.
template <class Pollable>
Wait pollable(Pollable p) {
    return until([p = std::move(p)] { return p.done(); });
}
}  // namespace wait

// What a routine hands to the scheduler at each step.
struct Yielded {
    bool isValue = false;
    Wait wait;
    std::any value;
};

class Routine {
public:
    struct promise_type {
        promise_type() {}  // user-declared: keeps g++ 12 from building it from the arguments
        Yielded current;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(Wait w) {
            current = Yielded{false, std::move(w), {}};
            return {};
        }
        template <class T>
        std::suspend_always yield_value(T&& v) {
            current = Yielded{true, {}, std::any(std::forward<T>(v))};
            return {};
        }
        void return_void() {}
        // Kept, and thrown again out of step(), so that the scheduler can name the component.
        void unhandled_exception() { error = std::current_exception(); }
        std::exception_ptr error;
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() { destroy(); }

    bool valid() const { return bool(h_); }
    bool finished() const { return !h_ || h_.done(); }
    // Runs the routine to its next yield; false once it has finished. An exception out of the
    // routine's body ends it and is thrown on from here.
    bool step();
    // What the last step yielded.
    const Yielded& current() const { return h_.promise().current; }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
    void destroy() {
        if (h_)
            h_.destroy();
        h_ = {};
    }
    std::coroutine_handle<promise_type> h_;
};

}  // namespace mudlark::platform
