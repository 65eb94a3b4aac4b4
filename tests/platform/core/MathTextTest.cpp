// Math conventions and the text helpers the game's labels rely on.
#include <gtest/gtest.h>

#include "platform/core/Math.h"
#include "platform/core/Text.h"

using namespace mudlark::platform;

namespace {
// The tolerance applies to each coordinate separately, not to the distance between the points.
void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
}  // namespace

TEST(Math, EulerAnglesApplyZThenXThenYAboutWorldAxes) {
    // z first turns +x to +y; x then leaves y pointing into +z (left-handed, y up, z forward)...
    Quat q = Quat::euler(90, 0, 90);
    expectNear(q * Vec3{1, 0, 0}, Quat::angleAxis(90, Vec3::right()) *
                                      (Quat::angleAxis(90, Vec3::forward()) * Vec3{1, 0, 0}));
    // ... and y comes last.
    Quat all = Quat::euler(30, 40, 50);
    // The rightmost factor acts on the vector first, so this product reads z, then x, then y.
    // Three different angles make a wrong order show.
    Quat manual = Quat::angleAxis(40, Vec3::up()) * Quat::angleAxis(30, Vec3::right()) *
                  Quat::angleAxis(50, Vec3::forward());
    expectNear(all * Vec3{0.3f, 0.5f, 0.7f}, manual * Vec3{0.3f, 0.5f, 0.7f});
}

TEST(Math, EulerAnglesReadBackInZeroTo360) {
    // Angles come back wrapped into one turn: -10 becomes 350, and 370 becomes 10. At x = 90 the y
    // and z turns share an axis, so many pairs describe the same rotation; the expected answer is
    // the one with both at zero.
    struct Case {
        Vec3 in, out;
    } cases[] = {{{10, 20, 30}, {10, 20, 30}},
                 {{-10, -20, -30}, {350, 340, 330}},
                 {{0, 370, 0}, {0, 10, 0}},
                 {{90, 0, 0}, {90, 0, 0}},
                 {{0, 0, 0}, {0, 0, 0}}};
    for (auto& c : cases) {
        Vec3 e = Quat::euler(c.in).eulerAngles();
        expectNear(e, c.out, 2e-3f);
        for (float v : {e.x, e.y, e.z}) {
            EXPECT_GE(v, 0.f);
            EXPECT_LT(v, 360.f);
        }
    }
}

TEST(Math, VectorSlerpTurnsTheDirectionAndBlendsTheLength) {
    Vec3 mid = slerp(Vec3{2, 0, 0}, Vec3{0, 0, 4}, 0.5f);
    // Lengths 2 and 4 blend to 3 halfway, while a straight blend of the two vectors would give
    // about 2.24.
    EXPECT_NEAR(mid.length(), 3.f, 1e-4f);
    EXPECT_NEAR(mid.x, mid.z, 1e-4f);                                  // 45 degrees between the two
    expectNear(slerp(Vec3{2, 0, 0}, Vec3{0, 0, 4}, 2.f), {0, 0, 4});   // clamped
    expectNear(slerp(Vec3{2, 0, 0}, Vec3{0, 0, 4}, -1.f), {2, 0, 0});  // clamped
    // Opposite directions leave the plane of the turn open, so only the length is checked.
    EXPECT_NEAR(slerp(Vec3{1, 0, 0}, Vec3{-1, 0, 0}, 0.5f).length(), 1.f, 1e-4f);
}

TEST(Math, QuaternionSlerpTakesTheShorterArc) {
    // The two headings are 20 degrees apart across zero; the long way round would pass through
    // 180.
    Quat a = Quat::euler(0, 350, 0), b = Quat::euler(0, 10, 0);
    EXPECT_NEAR(slerp(a, b, 0.5f).eulerAngles().y, 0.f, 1e-2f);
}

TEST(Math, RotatingAboutTheObjectsOwnAxisComposesOnTheLocalSide) {
    Quat yawed = Quat::euler(0, 90, 0);
    // The right-hand factor acts in the object's own frame. The nose ends near (0.98, -0.17, 0);
    // pitching about the world's x axis would leave its y at zero.
    Quat pitchedLocal = yawed * Quat::euler(10, 0, 0);
    // Pitching about the object's own x after a yaw of 90 lifts its nose, which points at +x.
    EXPECT_GT((pitchedLocal * Vec3::forward()).x, 0.9f);
    EXPECT_LT((pitchedLocal * Vec3::forward()).y, 0.f);
}

TEST(Text, RoundsHalvesToEven) {
    // Only exact halves go to the even neighbour: 44.5 gives 44 but 99.5 gives 100. 49.9999 is no
    // half and rounds as usual.
    struct Case {
        double in;
        long long out;
    } cases[] = {{0.5, 0},   {1.5, 2},  {2.5, 2},   {45.0, 45},  {44.5, 44}, {49.9999, 50},
                 {50.5, 50}, {-0.5, 0}, {-1.5, -2}, {99.5, 100}, {100, 100}};
    for (auto& c : cases)
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

TEST(Text, TimeSpanFormMatchesTheClockDisplay) {
    // The fraction has seven digits and is left out when zero. 59.9996 rounds up to a full minute,
    // and 90061 s is one day, one hour, one minute and one second, with the day before a dot.
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {{200.5, "00:03:20.5000000"},
                 {0, "00:00:00"},
                 {61, "00:01:01"},
                 {59.9996, "00:01:00"},
                 {0.0004, "00:00:00"},
                 {3600, "01:00:00"},
                 {45.25, "00:00:45.2500000"},
                 {-1.5, "-00:00:01.5000000"},
                 {90061, "1.01:01:01"}};
    for (auto& c : cases)
        EXPECT_EQ(timeSpanText(c.seconds), c.text) << c.seconds;
}

TEST(Text, CappedTextCutsLongTextOnACharacterBoundaryAndSaysHowMuchWasLeft) {
    // With a limit of 100 the cut is at byte 60, leaving room for the note: 101 - 60 = 41 bytes
    // dropped. In the accented case 111 bytes are cut at 59, so 52 are dropped.
    struct Case {
        std::string text;
        size_t maxBytes;
        std::string expected;
    } cases[] = {
        {"short", 100, "short"},
        {std::string(100, 'x'), 100, std::string(100, 'x')},
        {std::string(101, 'x'), 100, std::string(60, 'x') + "... (41 more bytes)"},
        // The cut would fall inside the two bytes of an e-acute: it moves before it.
        {std::string(59, 'x') + "\xC3\xA9" + std::string(50, 'y'), 100,
         std::string(59, 'x') + "... (52 more bytes)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cappedText(c.text, c.maxBytes), c.expected);
    // The limit includes the note, even when its count runs to seven digits.
    EXPECT_LE(cappedText(std::string(7000000, '1'), 600).size(), 600u);
}
