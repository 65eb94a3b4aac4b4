// In a real window, the level props look like what they are: each kind in its own colours where
// the camera sees it, and a fox that stands on its legs while it runs and lies on its side once
// it is dead.
#include <gtest/gtest.h>

#include <functional>

#include "WindowFixture.h"
#include "platform/core/GameObject.h"
#include "platform/render/Animation.h"
#include "platform/render/Camera.h"
#include "platform/render/Environment.h"
#include "platform/render/Light.h"
#include "platform/render/PropVisual.h"

namespace mudlark::testing {
namespace {

using namespace platform;

class PropLook : public WindowTest {
protected:
    // A camera 5 m before the origin, 1 m up, looking along +z at a prop standing on the origin,
    // against a plain dark background, lit from behind the camera.
    GameObject* stage(PropKind kind, float propY = 0, float yaw = 0) {
        GameObject* cam = engine->createObject("Camera");
        cam->transform().setPosition({0, 1, -5});
        auto* c = cam->addComponent<Camera>();
        c->clearMode = CameraClear::Color;
        c->clearColor = {0.05f, 0.05f, 0.3f, 1};
        cam->addComponent<Environment>()->fogMode = FogMode::Off;
        GameObject* sun = engine->createObject("Sun");
        sun->transform().setEulerAngles({30, 10, 0});
        auto* light = sun->addComponent<Light>();
        light->intensity = 0.9f;
        light->ambient = {0.5f, 0.5f, 0.5f, 1};
        GameObject* prop = engine->createObject("Prop");
        prop->transform().setPosition({0, propY, 0});
        prop->transform().setEulerAngles({0, yaw, 0});
        prop->addComponent<PropVisual>()->kind = kind;
        return prop;
    }
    // The rows (top and bottom, from the top) and the count of the pixels that pass `is`.
    struct Region {
        int top = -1, bottom = -1, count = 0;
    };
    Region region(const Picture& shot, const std::function<bool(Rgb)>& is) const {
        Region r;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                if (is(pixel(shot, x, y))) {
                    if (r.top < 0)
                        r.top = y;
                    r.bottom = y;
                    ++r.count;
                }
        return r;
    }
};

bool orange(Rgb c) {
    return c.r > 120 && c.r > c.g + 40 && c.g > c.b + 20;
}
bool grey(Rgb c) {
    return c.r > 50 && std::abs(c.r - c.g) < 25 && std::abs(c.g - c.b) < 30;
}
bool white(Rgb c) {
    return c.r > 170 && c.g > 170 && c.b > 150;
}
bool brown(Rgb c) {
    return c.r > 60 && c.r > c.g + 15 && c.g > c.b + 5 && c.r < 200;
}
bool red(Rgb c) {
    return c.r > 110 && c.r > 2 * c.g && c.r > 2 * c.b;
}
bool black(Rgb c) {
    return c.r < 45 && c.g < 45 && c.b < 45;
}

TEST_F(PropLook, EachKindIsDrawnInItsOwnColours) {
    struct Case {
        const char* what;
        PropKind kind;
        float y, yaw;
        std::vector<std::pair<const char*, bool (*)(Rgb)>> colours;
    };
    const Case cases[] = {
        {"boulder", PropKind::Boulder, 0.85f, 0, {{"grey", grey}}},
        {"stones", PropKind::Stones, 0.35f, 0, {{"grey", grey}}},
        {"fox", PropKind::Fox, 0, 90, {{"orange", orange}, {"white tail tip", white}}},
        {"deer", PropKind::Deer, 0, 90, {{"brown", brown}}},
        {"sheep", PropKind::Sheep, 0, 90, {{"white wool", white}, {"black face", black}}},
        {"gate", PropKind::Gate, 2.4f, 0, {{"red", red}, {"white", white}}},
        {"mount", PropKind::Mount, 1, 0, {{"black", black}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        stage(c.kind, c.y, c.yaw);
        if (!openWindow())
            GTEST_SKIP() << "no window can be opened here";
        steps(2);
        const Picture shot = session->capture();
        for (auto& [name, is] : c.colours)
            EXPECT_GT(region(shot, is).count, 30) << "no " << name << " pixels";
    }
}

TEST_F(PropLook, TheFoxStandsWhileItRunsAndLiesOnItsSideWhenDead) {
    GameObject* fox = stage(PropKind::Fox, 0, 90);
    auto* animation = fox->addComponent<Animation>();
    animation->Play("run");
    if (!openWindow())
        GTEST_SKIP() << "no window can be opened here";
    steps(2);
    const Region running = region(session->capture(), orange);
    animation->Play("death");
    for (int i = 0; i < 400 && animation->tipOver() < 90; ++i)
        steps(1);
    ASSERT_EQ(animation->tipOver(), 90);
    steps(1);
    const Region dead = region(session->capture(), orange);
    ASSERT_GT(running.count, 100);
    ASSERT_GT(dead.count, 30);
    // Its back and ears come down near the ground: the top of its fur drops by a good part of
    // its standing height.
    const int standing = running.bottom - running.top;
    EXPECT_GT(dead.top - running.top, standing / 3) << running.top << " " << dead.top;
}

}  // namespace
}  // namespace mudlark::testing
