// Small components that show the engine at work; the engine's own test scenes use them, and
// they double as examples of a component's shape: fields, operations, hooks, delayed calls and
// routines.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/time/Routine.h"

namespace mudlark::platform {

class Registry;

// Counts its hooks.
class FrameCounter : public Component {
public:
    int frames = 0;
    int fixedSteps = 0;
    int creates = 0;
    int enables = 0;
    int disables = 0;
    int starts = 0;
    bool startedBeforeFirstUpdate = true;

    static inline Ref<FrameCounter> instance;

    void onCreate() override;
    void onEnable() override { ++enables; }
    void onDisable() override { ++disables; }
    void onStart() override { ++starts; }
    void onUpdate() override;
    void onFixedUpdate() override;
    void Reset();
    void visit(Visitor& v) override;
};

// Ticks on delayed calls and routines, on scaled and on real time.
class Ticker : public Component {
public:
    float first = 0.5f;
    float every = 1.0f;
    float routineWait = 1.0f;
    int ticks = 0;
    int scaledSteps = 0;
    int realSteps = 0;

    void onStart() override;
    void Tick() { ++ticks; }
    void visit(Visitor& v) override;

private:
    Routine scaledLoop();
    Routine realLoop();
};

// Moves to another scene: through an asynchronous load that reports its progress, or at once.
class SceneSwitcher : public Component {
public:
    std::string target;
    float progress = 0;
    int progressUpdates = 0;
    bool survive = false;

    void onCreate() override;
    void Go();
    void LoadNow() { engine().loadScene(target); }
    void visit(Visitor& v) override;

private:
    Routine load();
};

void registerEngineSamples(Registry& registry);

}  // namespace mudlark::platform
