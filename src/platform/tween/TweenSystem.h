// Tweens: properties of scene objects eased towards a target over time, advanced once a frame
// (after the routines, before the scene switch).
//
// Four kinds, each with the time base its users need:
//   moveAnchored  a RectTransform's anchoredPosition to a target (spring ease, real time)
//   rotateTo      an object's world Euler x angle to a target, with an ease, a loop, a delay
//                 (scaled time); y and z are held at their world values from the tween's start
//   punchScale    the local scale jolts outward by an amount per axis and wobbles back to
//                 exactly where it started (scaled time)
//   scaleTo       the local scale to a target (in-out sine ease, real time), with a completion
//                 callback
// Real-time tweens run whatever the global time scale; scaled ones (delays included) stand still
// at time scale 0. Ids are never reused, so an old id is detectably stale: cancel() and
// isRunning() just say no. A tween whose object has been destroyed is dropped silently, without
// its callback; tweens run on inactive objects too.
//
// One tween per object and kind: a new move of the same rectangle or scale of the same object
// replaces the running one (whose callback then never runs); a new punch takes over the running
// punch's starting scale, so repeated punches still end where the first began. Rotate-to
// follows its own rule (see rotateTo).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/tween/Easing.h"

namespace mudlark::platform {

class GameObject;
class RectTransform;

// 0 is no tween.
using TweenId = int;

enum class TimeBase { Scaled, Real };
enum class LoopType { None, PingPong };

struct RotateToRequest {
    float x = 0;  // target world Euler x angle, degrees (reached by the shorter way round)
    EaseFunction ease = easeLinear;
    LoopType loop = LoopType::None;
    float duration = 1;  // seconds per leg
    float delay = 0;     // seconds before the tween starts
    TimeBase timeBase = TimeBase::Scaled;

    bool operator==(const RotateToRequest&) const = default;
};

class TweenSystem : public EngineService {
public:
    explicit TweenSystem(Engine& engine) : engine_(engine) {}

    void onTweens() override;

    TweenId moveAnchored(RectTransform& rect, Vec3 target, float seconds,
                         EaseFunction ease = easeSpring, TimeBase timeBase = TimeBase::Real);

    // Starts after the request's delay. At its start it looks at the object's other running
    // rotate-to tweens: one with different parameters is dropped and this one runs; one with the
    // same parameters keeps running and this one is dropped. So of two requests issued together
    // the later one survives. A ping-pong tween swings between its start and target without end.
    TweenId rotateTo(GameObject& object, const RotateToRequest& request);

    TweenId punchScale(GameObject& object, Vec3 amount, float seconds,
                       TimeBase timeBase = TimeBase::Scaled);

    // `onComplete` runs once the target scale is reached, after the tween has ended (it may
    // start another tween). It runs only while the object lives.
    TweenId scaleTo(GameObject& object, Vec3 target, float seconds,
                    std::function<void()> onComplete = {}, EaseFunction ease = easeInOutSine,
                    TimeBase timeBase = TimeBase::Real);

    // Stops a tween where it is, without its callback. False when the id is stale or unknown.
    bool cancel(TweenId id);
    // Stops every tween of the object.
    void cancelAll(const GameObject& object);
    // Waiting out its delay or running.
    bool isRunning(TweenId id) const;
    size_t runningCount() const;

private:
    enum class Kind { Move, Rotate, Punch, Scale };

    struct Tween {
        TweenId id = 0;
        Kind kind = Kind::Move;
        Ref<GameObject> object;
        Ref<RectTransform> rect;
        TimeBase timeBase = TimeBase::Real;
        EaseFunction ease = easeLinear;
        LoopType loop = LoopType::None;
        double duration = 0;
        double delayLeft = 0;
        double elapsed = 0;  // in the current leg
        bool started = false;
        bool forward = true;
        bool dead = false;
        Vec3 from, to;  // rotate: from = world Euler angles at the start, to.x = the end angle
        RotateToRequest request;
        std::function<void()> onComplete;
    };

    TweenId add(Tween t);
    Tween* find(TweenId id);
    const Tween* find(TweenId id) const;
    bool alive(const Tween& t) const;
    void start(Tween& t);
    // Advances by `dt`; true when the tween has just ended.
    bool advance(Tween& t, double dt);
    void apply(Tween& t, float progress);

    Engine& engine_;
    std::vector<Tween> tweens_;
    TweenId nextId_ = 1;
};

}  // namespace mudlark::platform
