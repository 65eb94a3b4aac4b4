// The components that describe what is drawn: named enumerations in scene files (and the error
// that lists the allowed names), the camera's field names, and the particle emitter's playing
// state over scaled time (Play, Stop, play on awake, bursts that end by themselves).
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/render/Camera.h"
#include "platform/render/Environment.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/VehicleVisual.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneLoader.h"
#include "support/TestEngine.h"

namespace mudlark::platform {
namespace {

// Loads one-object scenes from JSON text and checks what their components hold, then drives a
// particle emitter through simulated frames. The loader tests go from sceneWith to build to only:
// the text is assembled, built against the global registry, and the component on the first root is
// picked out. The emitter tests skip the loader and attach a configured emitter to an object of a
// live engine. Both strings are pasted into the JSON unescaped, so fields must be a complete JSON
// object.
std::string sceneWith(const std::string& type, const std::string& fields) {
    return R"({"name": "Render Test", "objects": [{"name": "Thing", "components": [{"type": ")" +
           type + R"(", "fields": )" + fields + "}]}]}";
}

// The engine made here is dropped at the end of its statement; what buildScene needs from it is
// the filled global registry.
SceneLoadResult build(const std::string& type, const std::string& fields) {
    testing::makeEngine();  // registers every component
    return buildScene(sceneWith(type, fields), "render-test.json", Registry::global());
}

// Looks at the first root only, and gives null when loading failed or the scene is empty. The
// component belongs to the scene held by r, so the result must outlive the pointer.
template <class T>
T* only(const SceneLoadResult& r) {
    return r.scene && !r.scene->roots.empty() ? r.scene->roots[0]->getComponent<T>() : nullptr;
}

TEST(RenderComponents, ShapesTexturesAndStylesAreWrittenByName) {
    auto r =
        build("MeshRenderer", R"({"shape": "cylinder", "texture": "water", "color": "#336699"})");
    ASSERT_TRUE(r.errors.empty()) << r.errors[0];
    auto* mr = only<MeshRenderer>(r);
    ASSERT_NE(mr, nullptr);
    EXPECT_EQ(mr->shape, MeshShape::Cylinder);
    EXPECT_EQ(mr->texture, SurfaceTexture::Water);

    auto v = build("VehicleVisual", R"({"style": "monster", "wheelRadius": 0.7})");
    ASSERT_TRUE(v.errors.empty()) << v.errors[0];
    EXPECT_EQ(only<VehicleVisual>(v)->style, VehicleStyle::Monster);

    auto e = build("Environment", R"({"fogMode": "exponential"})");
    ASSERT_TRUE(e.errors.empty()) << e.errors[0];
    EXPECT_EQ(only<Environment>(e)->fogMode, FogMode::Exponential);
}

TEST(RenderComponents, AnUnknownNameIsALoadErrorListingTheNames) {
    auto r = build("MeshRenderer", R"({"shape": "blob"})");
    // One bad field value fails the whole load: a single error and no scene, not a mesh with a
    // default shape.
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("shape"), std::string::npos) << r.errors[0];
    EXPECT_NE(r.errors[0].find("\"blob\""), std::string::npos) << r.errors[0];
    EXPECT_NE(r.errors[0].find("\"sphere\""), std::string::npos) << r.errors[0];
    EXPECT_EQ(r.scene, nullptr);
}

TEST(RenderComponents, NamedFieldsReadBackAsTheirNames) {
    MeshRenderer mr;
    mr.shape = MeshShape::Terrain;
    // Without a value to assign, the finder only reads: visit offers the fields and the one named
    // shape leaves its value in f.
    FieldFinder f("shape");
    mr.visit(f);
    ASSERT_TRUE(f.found);
    ASSERT_TRUE(f.value.isString());
    EXPECT_EQ(f.value.asString(), "terrain");
}

TEST(RenderComponents, TheCameraHasTheFieldsScriptsName) {
    auto r = build(
        "Camera",
        R"({"fieldOfView": 72.5, "near": 0.5, "far": 300, "depth": 2, "clearMode": "color"})");
    ASSERT_TRUE(r.errors.empty()) << r.errors[0];
    auto* c = only<Camera>(r);
    EXPECT_FLOAT_EQ(c->fieldOfView, 72.5f);
    // Scene files say near and far; the members are nearClip and farClip.
    EXPECT_FLOAT_EQ(c->nearClip, 0.5f);
    EXPECT_FLOAT_EQ(c->farClip, 300.f);
    EXPECT_FLOAT_EQ(c->depth, 2.f);
    EXPECT_EQ(c->clearMode, CameraClear::Color);
}

class EmitterTest : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = testing::makeEngine();
    GameObject* object = engine->createObject("Effect");
    ParticleEmitter* add(bool playOnAwake, bool loop, float duration) {
        auto e = std::make_unique<ParticleEmitter>();
        // The settings go in before addComponent, because playOnAwake takes effect while the
        // emitter is being attached: the first test sees it playing before any frame has run.
        e->playOnAwake = playOnAwake;
        e->loop = loop;
        e->duration = duration;
        return static_cast<ParticleEmitter*>(object->addComponent(std::move(e)));
    }
};

TEST_F(EmitterTest, PlaysOnAwakeEachTimeItsObjectIsActivated) {
    ParticleEmitter* e = add(true, true, 2);
    EXPECT_TRUE(e->playing);
    e->Stop();
    object->setActive(false);
    object->setActive(true);
    EXPECT_TRUE(e->playing);
    // One start from being attached and one from the reactivation.
    EXPECT_EQ(e->playCount(), 2);
}

TEST_F(EmitterTest, WithoutPlayOnAwakeItWaitsForPlay) {
    ParticleEmitter* e = add(false, true, 2);
    testing::runFrames(*engine, 5);
    EXPECT_FALSE(e->playing);
    EXPECT_TRUE(e->callOperation("Play"));
    EXPECT_TRUE(e->playing);
    // Five seconds are two and a half durations of 2 s, so an effect that did not loop would have
    // ended by now.
    testing::runSeconds(*engine, 5);
    EXPECT_TRUE(e->playing) << "a looping effect plays until stopped";
    EXPECT_TRUE(e->callOperation("Stop"));
    EXPECT_FALSE(e->playing);
}

TEST_F(EmitterTest, ABurstEndsAfterItsDurationOfScaledTime) {
    ParticleEmitter* e = add(false, false, 0.5f);
    e->Play();
    // Scaled time stands at 0.3 s here and at 0.6 s after the last run, passing 0.5 only then. If
    // the 2 s at scale zero counted, the burst would end during the pause.
    testing::runSeconds(*engine, 0.3);
    EXPECT_TRUE(e->playing);
    engine->time().setTimeScale(0);
    testing::runSeconds(*engine, 2);
    EXPECT_TRUE(e->playing) << "a paused game holds the burst";
    engine->time().setTimeScale(1);
    testing::runSeconds(*engine, 0.3);
    EXPECT_FALSE(e->playing);
    e->Play();
    EXPECT_TRUE(e->playing) << "Play restarts a finished burst";
    EXPECT_FLOAT_EQ(e->elapsed(), 0.f);
}

}  // namespace
}  // namespace mudlark::platform
