/*
 * Animates the position, scale and rotation of objects from one list of tweens. The request
 * methods fill in a tween and append it; onTweens() then feeds it frame time, with start() fixing
 * a rotation's end points once its delay is over, advance() turning elapsed time into progress and
 * apply() writing the result to the object. Replaced, cancelled and finished tweens are only
 * marked dead, and onTweens() erases them as its last act.
 */
#include "platform/tween/TweenSystem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace mudlark::platform {

namespace {

// A leg whose elapsed time is this close to its duration has ended: sums of float frame times
// fall short of a round number by a rounding error.
constexpr double EndTolerance = 1e-6;

// An offset that rises at once, rings with a period of 0.3 of the tween and dies away
// exponentially; exactly 0 at both ends.
float punch(float amplitude, float v) {
    // The formula alone would not end at 0: at v = 1 it still gives about 0.0008 of the amplitude,
    // which would stay in the object's scale.
    if (v <= 0.f || v >= 1.f)
        return 0.f;
    constexpr float Period = 0.3f;
    // The first swing is the largest: at v = 0.075, a quarter period, the sine is 1 and the decay
    // about 0.59.
    return amplitude * std::pow(2.f, -10.f * v) * std::sin(v * 2.f * Pi / Period);
}

Vec3 towards(Vec3 from, Vec3 to, float eased) {
    // At the end the target itself is returned, since the float sum may miss it by a rounding
    // error.
    return eased == 1.f ? to : from + (to - from) * eased;
}

// The signed difference from `from` to `to` the shorter way round, in (-180, 180].
float shortestDelta(float from, float to) {
    // fmod keeps the sign of the difference, so one correction is enough: 350 to 10 gives -340,
    // then 20; 0 to 270 gives 270, then -90.
    float d = std::fmod(to - from, 360.f);
    if (d > 180.f)
        d -= 360.f;
    if (d <= -180.f)
        d += 360.f;
    return d;
}

}  // namespace

TweenId TweenSystem::add(Tween t) {
    t.id = nextId_;
    // Two billion tweens later ids start again; far beyond any run of the game.
    nextId_ = nextId_ == INT_MAX ? 1 : nextId_ + 1;
    tweens_.push_back(std::move(t));
    // The id is read from the stored tween, as `t` has been moved from.
    return tweens_.back().id;
}

TweenSystem::Tween* TweenSystem::find(TweenId id) {
    for (Tween& t : tweens_)
        if (t.id == id && !t.dead)
            return &t;
    return nullptr;
}

const TweenSystem::Tween* TweenSystem::find(TweenId id) const {
    for (const Tween& t : tweens_)
        if (t.id == id && !t.dead)
            return &t;
    return nullptr;
}

bool TweenSystem::alive(const Tween& t) const {
    if (!t.object)
        return false;
    return t.kind != Kind::Move || bool(t.rect);
}

TweenId TweenSystem::moveAnchored(RectTransform& rect, Vec3 target, float seconds,
                                  EaseFunction ease, TimeBase timeBase) {
    // One move per rect: the old tween dies where it is and the new one sets out from the position
    // reached so far.
    for (Tween& t : tweens_)
        if (t.kind == Kind::Move && t.rect.get() == &rect)
            t.dead = true;
    Tween t;
    t.kind = Kind::Move;
    t.object = &rect.gameObject();
    t.rect = &rect;
    t.timeBase = timeBase;
    t.ease = ease ? ease : easeLinear;
    t.duration = std::max(0.f, seconds);
    t.started = true;
    t.from = rect.anchoredPosition;
    t.to = target;
    return add(std::move(t));
}

TweenId TweenSystem::rotateTo(GameObject& object, const RotateToRequest& request) {
    Tween t;
    t.kind = Kind::Rotate;
    t.object = &object;
    t.request = request;
    t.timeBase = request.timeBase;
    t.ease = request.ease ? request.ease : easeLinear;
    t.loop = request.loop;
    t.duration = std::max(0.f, request.duration);
    // The starting angles are not read here but in start(), so turns made during the delay count.
    t.delayLeft = std::max(0.f, request.delay);
    return add(std::move(t));
}

TweenId TweenSystem::punchScale(GameObject& object, Vec3 amount, float seconds, TimeBase timeBase) {
    Vec3 base = object.transform().localScale();
    for (Tween& t : tweens_)
        if (!t.dead && t.kind == Kind::Punch && t.object.get() == &object) {
            // In mid-punch the object's scale includes the offset. Taking over the old tween's
            // base keeps repeated punches from adding up: with base 1 and a current scale of 1.3,
            // the new punch still settles on 1.
            base = t.from;
            t.dead = true;
        }
    Tween t;
    t.kind = Kind::Punch;
    t.object = &object;
    t.timeBase = timeBase;
    t.duration = std::max(0.f, seconds);
    t.started = true;
    t.from = base;
    t.to = amount;
    return add(std::move(t));
}

TweenId TweenSystem::scaleTo(GameObject& object, Vec3 target, float seconds,
                             std::function<void()> onComplete, EaseFunction ease,
                             TimeBase timeBase) {
    // The replaced tween's onComplete is dropped with it; only a tween that reaches its end has it
    // called.
    for (Tween& t : tweens_)
        if (t.kind == Kind::Scale && t.object.get() == &object)
            t.dead = true;
    Tween t;
    t.kind = Kind::Scale;
    t.object = &object;
    t.timeBase = timeBase;
    t.ease = ease ? ease : easeLinear;
    t.duration = std::max(0.f, seconds);
    t.started = true;
    t.from = object.transform().localScale();
    t.to = target;
    t.onComplete = std::move(onComplete);
    return add(std::move(t));
}

bool TweenSystem::cancel(TweenId id) {
    Tween* t = find(id);
    if (!t)
        return false;
    t->dead = true;
    return true;
}

void TweenSystem::cancelAll(const GameObject& object) {
    for (Tween& t : tweens_)
        if (t.object.get() == &object)
            t.dead = true;
}

// True also for a tween still in its delay.
bool TweenSystem::isRunning(TweenId id) const {
    const Tween* t = find(id);
    return t && alive(*t);
}

size_t TweenSystem::runningCount() const {
    return size_t(std::count_if(tweens_.begin(), tweens_.end(),
                                [this](const Tween& t) { return !t.dead && alive(t); }));
}

void TweenSystem::start(Tween& t) {
    t.started = true;
    if (t.kind != Kind::Rotate)
        return;
    // Repeating a request that is already being played leaves the running tween undisturbed and
    // drops the new one. A different request takes over instead. Tweens still in their delay are
    // ignored by both loops.
    for (const Tween& other : tweens_)
        if (&other != &t && !other.dead && other.started && other.kind == Kind::Rotate &&
            other.object == t.object && other.request == t.request) {
            t.dead = true;
            return;
        }
    for (Tween& other : tweens_)
        if (&other != &t && !other.dead && other.started && other.kind == Kind::Rotate &&
            other.object == t.object)
            other.dead = true;
    const Vec3 e = t.object->transform().eulerAngles();
    t.from = e;
    // The end may lie outside 0..360: from 350 to a requested 10 it is 370, so the plain
    // interpolation in apply() turns 20 degrees forward.
    t.to = {e.x + shortestDelta(e.x, t.request.x), e.y, e.z};
}

void TweenSystem::apply(Tween& t, float progress) {
    Transform& tr = t.object->transform();
    switch (t.kind) {
        case Kind::Move:
            t.rect->anchoredPosition = towards(t.from, t.to, t.ease(progress));
            break;
        case Kind::Scale:
            tr.setLocalScale(towards(t.from, t.to, t.ease(progress)));
            break;
        case Kind::Punch:
            tr.setLocalScale(t.from + Vec3{punch(t.to.x, progress), punch(t.to.y, progress),
                                           punch(t.to.z, progress)});
            break;
        case Kind::Rotate: {
            const float x = t.from.x + (t.to.x - t.from.x) * t.ease(progress);
            tr.setRotation(Quat::euler(x, t.from.y, t.from.z));
            break;
        }
    }
}

bool TweenSystem::advance(Tween& t, double dt) {
    t.elapsed += dt;
    const bool legDone = t.elapsed >= t.duration - EndTolerance;
    // A duration of 0 counts as done at once, so the division is never reached with it.
    const float p = legDone ? 1.f : float(t.elapsed / t.duration);
    // A backward leg of a ping-pong plays the forward one in reverse.
    apply(t, t.forward ? p : 1.f - p);
    if (!legDone)
        return false;
    if (t.loop == LoopType::None)
        return true;
    t.forward = !t.forward;
    // Time past the end goes into the next leg: 1.05 s elapsed of a 1 s leg starts the way back at
    // 0.05 s. The max covers a leg ended slightly early by the tolerance.
    t.elapsed = std::max(0.0, t.elapsed - t.duration);
    return false;
}

void TweenSystem::onTweens() {
    const double realDt = engine_.time().unscaledDeltaTime();
    const double scaledDt = engine_.time().frameScaledDelta();
    std::vector<std::function<void()>> completed;
    // Tweens added by the callbacks below start advancing next frame.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        Tween& t = tweens_[i];
        if (t.dead)
            continue;
        if (!alive(t)) {
            t.dead = true;
            continue;
        }
        double dt = t.timeBase == TimeBase::Real ? realDt : scaledDt;
        if (!t.started) {
            t.delayLeft -= dt;
            if (t.delayLeft > EndTolerance)
                continue;
            // The first step gets only the time left over from the delay: with 0.05 s to wait and
            // a 0.08 s frame, the tween advances by 0.03 s.
            dt = std::max(0.0, -t.delayLeft);
            start(t);
            if (t.dead)
                continue;
        }
        if (advance(t, dt)) {
            t.dead = true;
            if (t.onComplete)
                completed.push_back(std::move(t.onComplete));
        }
    }
    // Run after the loop, because a callback may add tweens and so move the elements that the loop
    // holds by reference. Tweens that a callback cancels are erased just below.
    for (auto& callback : completed)
        callback();
    std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
}

}  // namespace mudlark::platform
