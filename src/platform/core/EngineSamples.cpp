/*
 * Three sample components count what the engine does to them, and visit exposes the counts as
 * named fields beside named operations. The counts rise in frame hooks, in a repeating delayed
 * call and in routines that suspend between steps, while a scene switch is followed by polling its
 * load once a frame.
 */
#include "platform/core/EngineSamples.h"

#include "platform/scene/Registry.h"

namespace mudlark::platform {

void FrameCounter::onCreate() {
    ++creates;
    instance = this;
}

void FrameCounter::onUpdate() {
    // Any update that arrives before onStart clears the flag, and neither the hooks nor Reset
    // raise it again.
    if (starts == 0)
        startedBeforeFirstUpdate = false;
    ++frames;
}

void FrameCounter::onFixedUpdate() {
    if (starts == 0)
        startedBeforeFirstUpdate = false;
    ++fixedSteps;
}

void FrameCounter::Reset() {
    frames = fixedSteps = 0;
}

void FrameCounter::visit(Visitor& v) {
    v.field("frames", frames);
    v.field("fixedSteps", fixedSteps);
    v.field("creates", creates);
    v.field("enables", enables);
    v.field("disables", disables);
    v.field("starts", starts);
    v.field("startedBeforeFirstUpdate", startedBeforeFirstUpdate);
    v.classField("instance", instance);
    v.operation("Reset", [this] { Reset(); });
}

void Ticker::onStart() {
    // The call is made by name, so this string has to stay equal to the operation named in visit.
    // With the default fields, ticks fall due at 0.5, 1.5 and 2.5 seconds.
    invokeRepeating("Tick", first, every);
    startRoutine(scaledLoop());
    startRoutine(realLoop());
}

Routine Ticker::scaledLoop() {
    for (;;) {
        // The loop has no exit, so this suspension is what hands control back to the frame.
        co_yield wait::seconds(routineWait);
        ++scaledSteps;
    }
}

Routine Ticker::realLoop() {
    for (;;) {
        co_yield wait::realSeconds(routineWait);
        ++realSteps;
    }
}

void Ticker::visit(Visitor& v) {
    v.field("first", first);
    v.field("every", every);
    v.field("routineWait", routineWait);
    v.field("ticks", ticks);
    v.field("scaledSteps", scaledSteps);
    v.field("realSteps", realSteps);
    v.operation("Tick", [this] { Tick(); });
}

void SceneSwitcher::onCreate() {
    if (survive)
        engine().dontDestroyOnLoad(gameObject());
}

void SceneSwitcher::Go() {
    startRoutine(load());
}

Routine SceneSwitcher::load() {
    SceneLoad op = engine().loadSceneAsync(target);
    // A failed load also sets done, so the loop ends either way. Nothing is copied after that, and
    // progress keeps the last value polled.
    while (!op.done()) {
        progress = op.progress();
        ++progressUpdates;
        co_yield wait::frame();
    }
}

void SceneSwitcher::visit(Visitor& v) {
    v.field("target", target);
    v.field("progress", progress);
    v.field("progressUpdates", progressUpdates);
    v.field("survive", survive);
    v.operation("Go", [this] { Go(); });
    v.operation("LoadNow", [this] { LoadNow(); });
}

void registerEngineSamples(Registry& registry) {
    // The getter reads the static reference when called, so it follows whichever counter was
    // created last.
    registry.add<FrameCounter>("FrameCounter").withInstance([] {
        return FrameCounter::instance.get();
    });
    registry.add<Ticker>("Ticker");
    registry.add<SceneSwitcher>("SceneSwitcher");
}

}  // namespace mudlark::platform
