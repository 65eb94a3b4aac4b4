// Physics step costs.
//
//   BM_EngineStep / BM_BulletStep: the same world (100 bodies dropped onto a height field, the
//     first 10 s of their fall, bounce and rest) stepped through PhysicsWorld::onFixedStep (sync
//     from transforms, forces, write-back, contact events) and through Bullet alone. Budget: the
//     engine's step at most 1.25 times Bullet's.
//   BM_EngineStepAsleep / BM_BulletStepAsleep: the same for 100 props asleep on the height field,
//     where Bullet does least and the engine's polling of transforms shows most.
//   BM_RaceFrames: whole engine frames of 1/60 s with four vehicles driving circles among 100
//     props resting on the height field (they settle and sleep, unless a vehicle hits one).
//     Counter sim_s_per_s: simulated seconds per wall second; budget at least 1,000 on one core.
//   BM_OneVehicleStep: one vehicle driving on a height field, per physics step.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Terrain.h"
#include "platform/vehicle/VehicleController.h"

using namespace mudlark::platform;

namespace {

struct World {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    PhysicsWorld* physics = &engine->addService(std::make_unique<PhysicsWorld>(*engine));

    Terrain* ground() {
        GameObject* g = engine->createObject("Ground");
        g->transform().setPosition({-100, 0, -100});
        auto* t = g->addComponent<Terrain>();
        t->width = t->depth = 101;
        t->amplitude = 6;
        t->seed = 9;
        g->addComponent<TerrainCollider>();
        return t;
    }

    // Crates, balls and logs dropped from up to 6 m (`resting`: set down on the ground, where
    // they settle and fall asleep, as level props do).
    void bodies(Terrain& t, int count, bool resting = false) {
        for (int i = 0; i < count; ++i) {
            GameObject* o = engine->createObject("Body" + std::to_string(i));
            Vec3 p{float(i % 10) * 6.f - 27, 0, float(i / 10) * 6.f - 27};
            p.y = t.heightAt(p) + (resting ? 0.45f : 2 + float(i % 7) * 0.7f);
            o->transform().setPosition(p);
            if (!resting)
                o->transform().setEulerAngles({float(i) * 17, float(i) * 29, 0});
            o->addComponent<Rigidbody>()->mass = 20 + float(i % 5) * 10;
            if (i % 3 == 0 && !resting)
                o->addComponent<SphereCollider>()->radius = 0.5f;
            else
                o->addComponent<BoxCollider>()->size = {1, 0.8f, 1.2f};
        }
    }

    VehicleController* vehicle(Terrain& t, Vec3 at) {
        GameObject* o = engine->createObject("Vehicle");
        at.y = t.heightAt(at) + 1;
        o->transform().setPosition(at);
        auto* rb = o->addComponent<Rigidbody>();
        rb->mass = 1400;
        rb->centerOfMass = {0, -0.2f, 0};
        auto* box = o->addComponent<BoxCollider>();
        box->center = {0, 0.35f, 0};
        box->size = {1.8f, 0.9f, 4};
        auto* vc = o->addComponent<VehicleController>();
        vc->externalInput = true;
        vc->throttleInput = 0.6f;
        vc->steerInput = 0.5f;
        return vc;
    }
};

constexpr int StepsPerRun = 500;  // 10 s of simulated time from the same start every run

void BM_EngineStep(benchmark::State& state) {
    World w;
    w.bodies(*w.ground(), 100);
    w.physics->flush();
    w.engine->time().setInFixedStep(true);
    for (auto _ : state)
        w.physics->onFixedStep(float(Time::FixedStep));
}
BENCHMARK(BM_EngineStep)->Iterations(StepsPerRun)->Repetitions(5)->Unit(benchmark::kMicrosecond);

void BM_BulletStep(benchmark::State& state) {
    World w;
    w.bodies(*w.ground(), 100);
    w.physics->flush();
    btDiscreteDynamicsWorld& bullet = w.physics->impl().world;
    for (auto _ : state)
        bullet.stepSimulation(float(Time::FixedStep), 0, float(Time::FixedStep));
}
BENCHMARK(BM_BulletStep)->Iterations(StepsPerRun)->Repetitions(5)->Unit(benchmark::kMicrosecond);

void settledProps(World& w) {
    w.bodies(*w.ground(), 100, true);
    w.engine->time().setInFixedStep(true);
    for (int i = 0; i < 1500; ++i)
        w.physics->onFixedStep(float(Time::FixedStep));
}

void BM_EngineStepAsleep(benchmark::State& state) {
    World w;
    settledProps(w);
    for (auto _ : state)
        w.physics->onFixedStep(float(Time::FixedStep));
}
BENCHMARK(BM_EngineStepAsleep)->Iterations(5000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

void BM_BulletStepAsleep(benchmark::State& state) {
    World w;
    settledProps(w);
    btDiscreteDynamicsWorld& bullet = w.physics->impl().world;
    for (auto _ : state)
        bullet.stepSimulation(float(Time::FixedStep), 0, float(Time::FixedStep));
}
BENCHMARK(BM_BulletStepAsleep)->Iterations(5000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

void BM_RaceFrames(benchmark::State& state) {
    World w;
    Terrain* t = w.ground();
    w.bodies(*t, 100, true);
    for (Vec3 at : {Vec3{-60, 0, -60}, Vec3{60, 0, -60}, Vec3{-60, 0, 60}, Vec3{60, 0, 60}})
        w.vehicle(*t, at);
    // The props settle and fall asleep before the clock starts.
    for (int i = 0; i < 300; ++i)
        w.engine->frame(1.0 / 60.0);
    for (auto _ : state)
        w.engine->frame(1.0 / 60.0);
    state.counters["sim_s_per_s"] =
        benchmark::Counter(double(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RaceFrames)->Iterations(3000)->Repetitions(3)->Unit(benchmark::kMicrosecond);

void BM_OneVehicleStep(benchmark::State& state) {
    World w;
    w.vehicle(*w.ground(), {0, 0, 0});
    w.physics->flush();
    w.engine->time().setInFixedStep(true);
    for (auto _ : state)
        w.physics->onFixedStep(float(Time::FixedStep));
}
BENCHMARK(BM_OneVehicleStep)->Iterations(2000)->Repetitions(3)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    log::setStderrEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
