// The window backend's parts that need no window: text layout, built-in meshes,
// terrain surfaces, particles, the synthesised sounds and the mixer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/Terrain.h"
#include "platform/render/GroundPaint.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/window/AudioMixer.h"
#include "platform/window/Font.h"
#include "platform/window/MeshData.h"
#include "platform/window/Particles.h"
#include "platform/window/SoundSynth.h"
#include "platform/window/TerrainMesh.h"
#include "platform/window/VehicleModel.h"
#include "platform/window/VehicleWheels.h"
#include "support/TestEngine.h"

namespace mudlark::platform::window {
namespace {

// --- text ---

class TextLayoutTest : public ::testing::Test {
protected:
    // The atlas is loaded once for the whole suite and shared through the static members below. A
    // failed load only leaves `loaded` false, and `error` is dropped, because a missing font must
    // not count as a failure.
    static void SetUpTestSuite() {
        std::string error;
        loaded = font.load("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 64, error);
    }
    // Skipping here, before the test body, keeps the tests from touching an atlas that never
    // loaded.
    void SetUp() override {
        if (!loaded)
            GTEST_SKIP() << "no DejaVu font here";
    }
    static inline FontAtlas font;
    static inline bool loaded = false;
};

// The rectangle is given as its lower corner and its size, so it runs from (100, 100) to (900,
// 300).
TEST_F(TextLayoutTest, CapitalsAreTheFontSizeTallAndSitInTheirRectangle) {
    const Rect r{{100, 100}, {800, 200}};
    TextLayout t = layoutText(font, "HELLO", 50, r, TextAlignment::MiddleCenter);
    ASSERT_EQ(t.glyphs.size(), 5u);
    for (const PlacedGlyph& g : t.glyphs) {
        EXPECT_NEAR(g.rect.size.y, 50, 3) << "a capital H, E, L, O is the font size tall";
        EXPECT_GE(g.rect.min.x, r.min.x);
        EXPECT_LE(g.rect.max().x, r.max().x);
    }
    // Centred: the same room on the left and on the right, above and below.
    const float left = t.glyphs.front().rect.min.x - r.min.x,
                right = r.max().x - t.glyphs.back().rect.max().x;
    EXPECT_NEAR(left, right, 8);
    // Vertical centring goes by the capitals: 50 tall in a height of 200, they leave about (200 -
    // 50) / 2 = 75 on either side.
    const float below = t.glyphs[0].rect.min.y - r.min.y,
                above = r.max().y - t.glyphs[0].rect.max().y;
    EXPECT_NEAR(below, above, 4);
}

TEST_F(TextLayoutTest, LinesWrapAtSpacesToTheWidthAndBreakAtNewlines) {
    const Rect r{{0, 0}, {300, 600}};
    TextLayout t = layoutText(font, "one two three four five six", 30, r, TextAlignment::UpperLeft);
    // The extremes start inverted, so the first glyph replaces both. y grows upwards here, which
    // makes the first line the highest.
    float lowest = 1e9f, highest = -1e9f;
    for (const PlacedGlyph& g : t.glyphs) {
        EXPECT_LE(g.rect.max().x, 300.5f);
        lowest = std::min(lowest, g.rect.min.y);
        highest = std::max(highest, g.rect.max().y);
    }
    // One line spans little more than the 30 of its capitals, so a spread above 90 takes several.
    EXPECT_GT(highest - lowest, 90) << "several lines";
    EXPECT_NEAR(highest, 600, 8) << "upper alignment puts the first capitals at the top";
    TextLayout two = layoutText(font, "A\nA", 30, r, TextAlignment::UpperLeft);
    // The newline breaks the line but places no glyph of its own, so three characters give two
    // glyphs.
    ASSERT_EQ(two.glyphs.size(), 2u);
    EXPECT_NEAR(two.glyphs[0].rect.min.x, two.glyphs[1].rect.min.x, 0.5f);
    EXPECT_GT(two.glyphs[0].rect.min.y, two.glyphs[1].rect.max().y);
}

// A single word has no space to wrap at, so shrinking is the only way to fit it. The scale stops
// at 0.5, which for size 40 means capitals no smaller than 20.
TEST_F(TextLayoutTest, TextTooBigForItsRectangleShrinksToFit) {
    const Rect r{{0, 0}, {200, 80}};
    TextLayout t = layoutText(font, "SETTINGS", 40, r, TextAlignment::MiddleCenter);
    EXPECT_LT(t.scale, 1.f);
    EXPECT_GE(t.scale, 0.5f);
    for (const PlacedGlyph& g : t.glyphs) {
        EXPECT_GE(g.rect.min.x, -0.5f);
        EXPECT_LE(g.rect.max().x, 200.5f);
    }
    TextLayout right = layoutText(font, "9", 40, {{0, 0}, {500, 100}}, TextAlignment::MiddleRight);
    ASSERT_EQ(right.glyphs.size(), 1u);
    EXPECT_NEAR(right.glyphs[0].rect.max().x, 500, 8);
}

// The natural width is measured first in a rectangle far too wide to matter, then fractions of it
// are offered. At 0.9 of the width the caption scales to about 0.9 on one line; at 0.6 it wraps
// instead, although a scale of 0.6 would still be above the floor of 0.5.
TEST_F(TextLayoutTest, AShortCaptionALittleTooWideShrinksOntoOneLineRatherThanWrapping) {
    const TextLayout natural =
        layoutText(font, "MAIN MENU", 40, {{0, 0}, {5000, 200}}, TextAlignment::MiddleCenter);
    const float width = natural.bounds.size.x;
    const TextLayout tight = layoutText(font, "MAIN MENU", 40, {{0, 0}, {width * 0.9f, 200}},
                                        TextAlignment::MiddleCenter);
    // The space places no glyph, so the nine characters give eight glyphs, and indices 0 and 7 are
    // the first letter of MAIN and the last of MENU.
    ASSERT_EQ(tight.glyphs.size(), 8u);
    EXPECT_NEAR(tight.scale, 0.9f, 0.03f);
    for (const PlacedGlyph& g : tight.glyphs)
        EXPECT_NEAR(g.rect.min.y, tight.glyphs[0].rect.min.y, 2.f) << "one line";
    const TextLayout narrow = layoutText(font, "MAIN MENU", 40, {{0, 0}, {width * 0.6f, 200}},
                                         TextAlignment::MiddleCenter);
    EXPECT_GT(narrow.glyphs[0].rect.min.y, narrow.glyphs[7].rect.max().y)
        << "far too narrow: two lines";
}

// The block that must fit is the whole line: ascenders and descenders, not only the capitals.
TEST_F(TextLayoutTest, ABlockFitsWithItsWholeLineHeightNotOnlyItsCapitals) {
    // A font size is the height of a capital, so dividing the ascent and descent by the cap height
    // gives the line's height in font sizes, the unit of `Case::height`.
    const float lineBox = (font.ascent() + font.descent()) / font.capHeight();  // per unit size
    struct Case {
        const char* text;
        float height;  // of the rectangle, in font sizes
        bool shrinks;
    };
    // Each height sits just on one side of a limit. The last one adds a step of 1.22 em between
    // lines, converted to font sizes, to the 1.1 of the first case, so the two-line block falls
    // short in the same way as the single line.
    const Case cases[] = {
        {"HELLO", 1.1f, true},  // the capitals fit, the line does not
        {"HELLO", lineBox + 0.05f, false},
        {"HELLO\nWORLD", 1.22f * font.emPixels() / font.capHeight() + 1.1f, true},
    };
    for (const Case& c : cases) {
        // The width of 2000 never limits these texts, so only the height can cause shrinking; the
        // first case is 1.1 * 50 = 55 high.
        const Rect r{{0, 0}, {2000, c.height * 50}};
        const TextLayout t = layoutText(font, c.text, 50, r, TextAlignment::MiddleCenter);
        EXPECT_EQ(t.scale < 1.f, c.shrinks) << c.text << " in " << r.size.y << ": " << t.scale;
        // `fits` describes the result after shrinking, so it stays true for a block that had to be
        // scaled down.
        EXPECT_TRUE(t.fits) << c.text;
    }
    // Even at the smallest scale of 0.5 the capitals are 25 tall, which cannot go into a height of
    // 10.
    const TextLayout never =
        layoutText(font, "HELLO", 50, {{0, 0}, {2000, 10}}, TextAlignment::MiddleCenter);
    EXPECT_FALSE(never.fits) << "half the size is as far as it shrinks";
}

// The width is 0.9 of the natural one, just as for the caption above, yet the outcome is the
// opposite: a longer text keeps its size and takes a second line.
TEST_F(TextLayoutTest, ASentenceALittleTooWideWrapsRatherThanShrinking) {
    const char* sentence = "Your garage and progress are saved here.";
    const TextLayout natural =
        layoutText(font, sentence, 40, {{0, 0}, {5000, 400}}, TextAlignment::MiddleCenter);
    const TextLayout tight =
        layoutText(font, sentence, 40, {{0, 0}, {natural.bounds.size.x * 0.9f, 400}},
                   TextAlignment::MiddleCenter);
    EXPECT_FLOAT_EQ(tight.scale, 1.f);
    EXPECT_GT(tight.bounds.size.y, natural.bounds.size.y * 1.5f) << "two lines";
}

// A TrueType header whose one table lies `tableOffset` bytes into a file of 64.
std::string fontHeader(uint32_t tableOffset) {
    // Bytes not set below stay zero. Numbers in a TrueType header are big-endian, so a small value
    // goes into the last byte of its field.
    std::string f(64, '\0');
    f[1] = 1;  // version 1.0
    f[5] = 1;  // one table
    const char* tag = "head";
    // The header proper takes the first 12 bytes and the table's record follows: its tag at 12,
    // its offset at 20.
    std::copy(tag, tag + 4, f.begin() + 12);
    // Writes the offset from its highest byte down: 32 becomes 0, 0, 0, 32, and 0xFFFFFF00 points
    // far beyond the 64 bytes of the file.
    for (int i = 0; i < 4; ++i)
        f[size_t(20 + i)] = char(tableOffset >> (24 - 8 * i));
    f[31] = 16;  // 16 bytes long
    return f;
}

TEST(FontAtlasFile, AFileThatIsNoFontIsRefusedWithItsReason) {
    mudlark::testing::TempDir dir;
    struct Case {
        const char* name;
        std::optional<std::string> contents;  // none: no file at all
        const char* reason;
    };
    const Case cases[] = {
        {"missing.ttf", std::nullopt, "no font at"},
        {"empty.ttf", "", "is not a TrueType font"},
        {"words.ttf", "these words are not a font, whatever the name", "is not a TrueType font"},
        {"table-past-the-end.ttf", fontHeader(0xFFFFFF00u), "is not a TrueType font"},
        {"table-inside.ttf", fontHeader(32), "is not a TrueType font"},  // but no glyphs
    };
    for (const Case& c : cases) {
        const std::string path = dir.path() + "/" + c.name;
        // An empty string still creates a file, which keeps "empty" apart from "missing". The
        // stream is a temporary, so it is flushed and closed at the end of the statement, before
        // the atlas reads the file.
        if (c.contents)
            std::ofstream(path, std::ios::binary) << *c.contents;
        // Each case gets a new atlas and error string, so no result can come from the case before.
        FontAtlas atlas;
        std::string error;
        EXPECT_FALSE(atlas.load(path, 32, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

// The interface frees an atlas's pixels once they are on the GPU and goes on laying text out.
TEST_F(TextLayoutTest, TextLaysOutTheSameOnceTheAtlasPixelsAreFreed) {
    // Uses an atlas of its own: releasing the pixels of the shared `font` would change it for the
    // other tests of the suite.
    FontAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.load("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 64, error));
    const Rect r{{0, 0}, {600, 100}};
    const TextLayout before = layoutText(atlas, "AVE, WAVE!", 40, r, TextAlignment::MiddleLeft);
    atlas.releasePixels();
    EXPECT_TRUE(atlas.pixels().empty());
    const TextLayout after = layoutText(atlas, "AVE, WAVE!", 40, r, TextAlignment::MiddleLeft);
    ASSERT_EQ(after.glyphs.size(), before.glyphs.size());
    for (size_t i = 0; i < after.glyphs.size(); ++i) {
        EXPECT_FLOAT_EQ(after.glyphs[i].rect.min.x, before.glyphs[i].rect.min.x) << i;
        // The texture coordinates must match as well as the positions, because they address the
        // copy of the atlas that was uploaded before the release.
        EXPECT_FLOAT_EQ(after.glyphs[i].u0, before.glyphs[i].u0) << i;
    }
}

TEST(Utf8, DecodesAndReplacesBrokenBytes) {
    // Covers sequences of one, two and three bytes. For example c3 a9 gives (3 << 6) | 0x29 =
    // 0xE9.
    EXPECT_EQ(decodeUtf8("a\xc3\xa9\xe2\x82\xac"), (std::vector<uint32_t>{'a', 0xE9, 0x20AC}));
    // The literal is split because a hex escape takes in every hex digit after it, and "b" is one.
    EXPECT_EQ(decodeUtf8("\xff"
                         "b"),
              (std::vector<uint32_t>{0xFFFD, 'b'}));
    // A sequence cut off by the end of the text gives one replacement for each of its bytes, not
    // one for the whole.
    EXPECT_EQ(decodeUtf8("\xe2\x82"), (std::vector<uint32_t>{0xFFFD, 0xFFFD}));
}

// --- meshes ---

// Every triangle of a closed solid faces away from its centre.
void expectOutwardFacing(const MeshData& m, Vec3 centre) {
    // Stops an empty mesh from passing with no triangle checked. The assertion leaves only this
    // helper; the calling test goes on with its next shape.
    ASSERT_FALSE(m.empty());
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                     &c = m.vertices[m.indices[i + 2]];
        const Vec3 pa{a.px, a.py, a.pz}, pb{b.px, b.py, b.pz}, pc{c.px, c.py, c.pz};
        // The cross product ties the facing to the order of the indices: seen from outside, a
        // triangle must run counter-clockwise in a right-handed view of the axes.
        const Vec3 n = cross(pb - pa, pc - pa);
        // Triangles with practically no area have no usable normal, so they are passed over.
        if (n.sqrLength() < 1e-12f)
            continue;
        // Compares the normal with the direction from the centre to the triangle's middle. That is
        // a sound test for convex solids around `centre`; a shape with hollows could fail it while
        // being wound correctly.
        EXPECT_GT(dot(n, (pa + pb + pc) * (1.f / 3.f) - centre), 0) << "triangle " << i / 3;
    }
}

TEST(Meshes, ClosedShapesFitTheirUnitSizeAndFaceOutwards) {
    for (const MeshData& m :
         {shapes::box(), shapes::sphere(), shapes::cylinder(), shapes::capsule(), shapes::cone()})
        expectOutwardFacing(m, {0, 0, 0});
    const MeshData b = shapes::box();
    EXPECT_EQ(b.boundsMin(), (Vec3{-0.5f, -0.5f, -0.5f}));
    EXPECT_EQ(b.boundsMax(), (Vec3{0.5f, 0.5f, 0.5f}));
    const MeshData c = shapes::capsule();
    EXPECT_NEAR(c.boundsMax().y - c.boundsMin().y, 2.f, 1e-4f);
    EXPECT_NEAR(c.boundsMax().x - c.boundsMin().x, 1.f, 1e-2f);
    const MeshData w = shapes::wheel();
    EXPECT_NEAR(w.boundsMax().y, 0.5f, 1e-3f) << "a wheel is 1 across";
    EXPECT_NEAR(w.boundsMax().x, 0.5f, 1e-3f) << "and 1 wide, turning about x";
    // The size given is the full size with the rounding inside it, so the box reaches 4 / 2 = 2
    // along z.
    const MeshData rb = shapes::roundedBox({2, 1, 4}, 0.2f);
    expectOutwardFacing(rb, {0, 0, 0});
    EXPECT_NEAR(rb.boundsMax().z, 2.f, 1e-4f);
}

TEST(Meshes, EveryVehicleStyleHasABodyLampsAndWheelsInTheControllerOrder) {
    for (VehicleStyle style :
         {VehicleStyle::Jeep, VehicleStyle::Pickup, VehicleStyle::Buggy, VehicleStyle::Monster}) {
        VehicleShape shape;
        shape.style = style;
        const VehicleModel m = buildVehicleModel(shape);
        EXPECT_GT(m.body.indices.size(), 300u) << int(style);
        EXPECT_FALSE(m.lamps.empty()) << int(style);
        // Rear left, front left, rear right, front right.
        EXPECT_LT(m.wheelCentres[0].x, 0);
        EXPECT_LT(m.wheelCentres[0].z, 0);
        EXPECT_LT(m.wheelCentres[1].x, 0);
        EXPECT_GT(m.wheelCentres[1].z, 0);
        EXPECT_GT(m.wheelCentres[2].x, 0);
        EXPECT_LT(m.wheelCentres[2].z, 0);
        EXPECT_GT(m.wheelCentres[3].x, 0);
        EXPECT_GT(m.wheelCentres[3].z, 0);
        // The body stands clear above the ground the wheels stand on.
        const float ground = m.wheelCentres[1].y - m.wheelRadius[1];
        // The ground level is taken from the front left wheel alone, as its centre less its
        // radius, and compared with the lowest vertex of the whole body.
        EXPECT_GT(m.body.boundsMin().y, ground) << int(style);
    }
}

// A coarse mesh stands in for its fine one far away and in the shadow pass: it must fill the
// same box (or the shadow and the far shape would change size) in far fewer triangles.
TEST(Meshes, CoarseMeshesFillTheFineOnesBoxInFewerTriangles) {
    struct Case {
        const char* name;
        MeshData fine, coarse;
        float tolerance;  // of the bounds, relative to the size
    };
    std::vector<Case> cases = {
        {"sphere", shapes::sphere(), shapes::sphere(12, 8), 0.03f},
        {"cylinder", shapes::cylinder(), shapes::cylinder(10), 0.03f},
        {"capsule", shapes::capsule(), shapes::capsule(10, 4), 0.03f},
        {"cone", shapes::cone(), shapes::cone(10), 0.03f},
        {"wheel", shapes::wheel(), shapes::wheel(CoarseLugs), 0.03f},
        {"rock", shapes::rock(7), shapes::rock(7, 1), 0.12f},
        {"rounded box", shapes::roundedBox({2, 1, 4}, 0.2f),
         shapes::roundedBox({2, 1, 4}, 0.2f, {}, 1), 0.001f},
    };
    for (VehicleStyle style :
         {VehicleStyle::Jeep, VehicleStyle::Pickup, VehicleStyle::Buggy, VehicleStyle::Monster}) {
        VehicleShape shape;
        shape.style = style;
        cases.push_back({"vehicle body", buildVehicleModel(shape).body,
                         buildVehicleModel(shape, true).body, 0.01f});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Three indices make a triangle in both meshes, so this asks for fewer than half the fine
        // mesh's triangles.
        EXPECT_LT(c.coarse.indices.size() * 2, c.fine.indices.size());
        EXPECT_FALSE(c.coarse.empty());
        const Vec3 size = c.fine.boundsMax() - c.fine.boundsMin();
        // The tolerance scales with the longest side: the rounded box, 4 long at 0.001, may differ
        // by 0.004.
        const float tol = c.tolerance * std::max({size.x, size.y, size.z});
        for (auto [a, b] : {std::pair{c.fine.boundsMin(), c.coarse.boundsMin()},
                            std::pair{c.fine.boundsMax(), c.coarse.boundsMax()}}) {
            EXPECT_NEAR(a.x, b.x, tol);
            EXPECT_NEAR(a.y, b.y, tol);
            EXPECT_NEAR(a.z, b.z, tol);
        }
    }
    // Matching bounds say nothing about winding, so the coarse rounded box has its facing checked
    // separately.
    expectOutwardFacing(shapes::roundedBox({2, 1, 4}, 0.2f, {}, 1), {0, 0, 0});
}

// The engine sound reads the driven vehicle from a list of enabled controllers instead of
// walking the scene: it must follow enabling, disabling, deactivation and destruction, and never
// hear another engine's vehicle.
TEST(VehicleSound, FollowsTheEnabledControllerOfItsOwnEngine) {
    LogCapture quiet;
    Engine engine, other;
    // Each vehicle gets a throttle of its own, so the value read back tells which controller was
    // heard.
    auto add = [](Engine& e, const char* name, float throttle) {
        GameObject* o = e.createObject(name);
        auto* c = o->addComponent<VehicleController>();
        c->throttleInput = throttle;
        return c;
    };
    // The other engine's vehicle exists before this one has any, so a list shared without regard
    // to the engine would show up at once.
    add(other, "Elsewhere", 0.9f);
    EXPECT_FALSE(playerVehicleSound(engine).present);
    VehicleController* a = add(engine, "A", 0.25f);
    VehicleController* b = add(engine, "B", 0.75f);
    // With two enabled controllers, the one added first is heard.
    EXPECT_FLOAT_EQ(playerVehicleSound(engine).throttle, 0.25f);
    a->setEnabled(false);
    EXPECT_FLOAT_EQ(playerVehicleSound(engine).throttle, 0.75f);
    // B's controller is still enabled itself, but its inactive object silences it. A is disabled
    // at this point, so nothing is left to hear.
    b->gameObject().setActive(false);
    EXPECT_FALSE(playerVehicleSound(engine).present);
    a->setEnabled(true);
    EXPECT_FLOAT_EQ(playerVehicleSound(engine).throttle, 0.25f);
    engine.destroy(a->gameObject());
    // The check comes a frame after `destroy`, so it does not require the vehicle to vanish within
    // the call.
    engine.frame(1.0 / 60);
    EXPECT_FALSE(playerVehicleSound(engine).present);
    EXPECT_FLOAT_EQ(playerVehicleSound(other).throttle, 0.9f);
}

TEST(TerrainSurface, FollowsTheHeightFieldAndCoversItInChunks) {
    auto engine = testing::makeEngine();
    GameObject* o = engine->createObject("Ground");
    auto* t = o->addComponent<Terrain>();
    t->width = 70;
    t->depth = 40;
    t->cellSize = 2;
    t->amplitude = 6;
    const auto chunks = buildTerrainChunks(*t, 32);
    // Width and depth count samples, and there is one cell fewer than samples each way. 69 cells
    // need three chunks of 32 and 39 need two, which makes 3 * 2 = 6.
    ASSERT_EQ(chunks.size(), 6u) << "69 x 39 cells in chunks of 32";
    size_t checked = 0;
    for (const TerrainChunkData& c : chunks)
        for (const Vertex& v : c.mesh.vertices) {
            if (v.ny < 0.5f)
                continue;  // the skirts hang below the edges
            EXPECT_NEAR(v.py, t->localHeightAt(v.px, v.pz), 1e-3f);
            ++checked;
        }
    // Chunks that meet each hold the samples of their common edge, so the count may exceed 70 * 40
    // = 2800. The lower bound also shows that the filter on the normals did not drop part of the
    // surface.
    EXPECT_GE(checked, size_t(70 * 40));
}

// The paint: each sample's region tints its grass, worn samples and the flattened points show
// the dirt (alpha), short or odd strings fall back to the first entry and to grass.
TEST(TerrainSurface, TakesItsRegionTintsAndWearFromThePaint) {
    auto engine = testing::makeEngine();
    GameObject* o = engine->createObject("Ground");
    auto* t = o->addComponent<Terrain>();
    // Four samples each way, 10 apart, numbered row by row. Sample 15 lies at (30, 30), exactly on
    // the flattened point, and the radius of 4 reaches no neighbour.
    t->width = t->depth = 4;
    t->cellSize = 10;
    t->heights.assign(16, 0.f);
    t->flattenAt = {{30, 0, 30}};
    t->flattenRadius = 4;
    auto* paint = o->addComponent<GroundPaint>();
    paint->palette = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    paint->regions =
        "ab?z"
        "b";  // sample 2 and 3 are outside the palette, 5 on past the end
    // Digits run from '0', unworn with alpha 255, to '9', fully worn with alpha 0. The 'x' is no
    // digit and counts as grass, as do the samples past the end of the string.
    paint->wear = "09x";
    const auto chunks = buildTerrainChunks(*t, 32, 1, paint);
    // The 3 x 3 cells fit into one chunk, whose vertices begin with the 16 samples in order, so a
    // sample's number is also its vertex index below.
    ASSERT_EQ(chunks.size(), 1u);
    const std::vector<Vertex>& v = chunks[0].mesh.vertices;
    struct Case {
        size_t sample;
        uint8_t r, b, a;
    };
    // Sample 4 takes the second 'b' and is blue. Sample 15 lies past the end of both strings: its
    // tint falls back to red, but the flattened point still brings its alpha to 0.
    for (const Case& c :
         {Case{0, 255, 0, 255}, Case{1, 0, 255, 0}, Case{2, 255, 0, 255}, Case{3, 255, 0, 255},
          Case{4, 0, 255, 255}, Case{5, 255, 0, 255}, Case{15, 255, 0, 0}}) {
        SCOPED_TRACE(c.sample);
        EXPECT_EQ(v[c.sample].r, c.r);
        EXPECT_EQ(v[c.sample].b, c.b);
        EXPECT_EQ(v[c.sample].a, c.a);
    }
    // Without paint the grass is white and the flattened point still worn.
    const auto plain = buildTerrainChunks(*t, 32, 1);
    EXPECT_EQ(plain[0].mesh.vertices[0].r, 255);
    EXPECT_EQ(plain[0].mesh.vertices[0].a, 255);
    EXPECT_EQ(plain[0].mesh.vertices[15].a, 0);
}

// --- particles ---

TEST(ParticleField, PlayingEmittersEmitAndStoppedOnesFadeAway) {
    auto engine = testing::makeEngine();
    GameObject* o = engine->createObject("Flame");
    auto* e = o->addComponent<ParticleEmitter>();
    e->kind = ParticleKind::Exhaust;
    e->Play();
    ParticleField field;
    // The pose holds a pointer to the emitter, so the later `Stop` reaches the field through the
    // same list.
    std::vector<ParticleField::EmitterPose> poses{{e, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1}};
    for (int i = 0; i < 30; ++i)
        field.update(poses, 1.f / 60);
    const size_t live = field.particleCount();
    EXPECT_GT(live, 10u);
    MeshData blended, additive;
    field.buildQuads({1, 0, 0}, {0, 1, 0}, {0, 0, -5}, blended, additive);
    EXPECT_TRUE(blended.empty()) << "flames glow";
    // Each live particle becomes one quad of four vertices, and exhaust puts all of them into the
    // additive mesh.
    EXPECT_EQ(additive.vertices.size(), live * 4);
    e->Stop();
    // The field has to go on updating after the stop for the remaining particles to age; one
    // second, 60 steps, must outlast them all.
    for (int i = 0; i < 60; ++i)
        field.update(poses, 1.f / 60);
    EXPECT_EQ(field.particleCount(), 0u);
}

// --- sound ---

TEST(SoundSynth, EveryClipIsMadeInRangeAndLoopsJoinSmoothly) {
    for (const ClipSpec& spec : clipSpecs()) {
        const std::vector<float> s = synthesizeClip(spec.name);
        // More than a fiftieth of a second of samples, which also ensures that `front` and `back`
        // below have something to read.
        ASSERT_GT(s.size(), size_t(SampleRate / 50)) << spec.name;
        float peak = 0, step = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            peak = std::max(peak, std::fabs(s[i]));
            if (i)
                step = std::max(step, std::fabs(s[i] - s[i - 1]));
        }
        EXPECT_LE(peak, 1.f) << spec.name;
        EXPECT_GT(peak, 0.1f) << spec.name;
        if (spec.loops) {
            // The jump from the last sample back to the first may be at most 1.5 times the largest
            // jump inside the clip, plus a little for very smooth ones: a largest step of 0.02
            // allows 0.031.
            EXPECT_LE(std::fabs(s.front() - s.back()), step * 1.5f + 1e-3f)
                << spec.name << ": the end runs into the start like any other pair of samples";
        }
    }
    EXPECT_TRUE(synthesizeClip("no such clip").empty());
}

TEST(AudioMixer, VoicesSoundFadeWhenStoppedAndOneShotsEnd) {
    // Set before the mixer exists, because SDL consults the variable when it opens audio. The
    // final 0 keeps a driver already chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    AudioMixer mixer;
    mixer.waitForClips();
    // An unknown clip gives 0, which is never a voice; the real voices below are positive.
    EXPECT_EQ(mixer.play("no such clip", false, 1), 0);
    const int music = mixer.play("music", true, 0.8f);
    const int click = mixer.play("click", false, 1);
    ASSERT_GT(music, 0);
    ASSERT_GT(click, 0);
    // Mixing by hand: the device (if any) plays too, but each call is a whole block either way.
    std::vector<float> out(2 * 4096);
    float loud = 0;
    for (int block = 0; block < 4; ++block) {
        mixer.mix(out.data(), 4096);
        for (float x : out)
            loud = std::max(loud, std::fabs(x));
    }
    EXPECT_GT(loud, 0.05f);
    EXPECT_FALSE(mixer.isPlaying(click)) << "a 60 ms click is over after 370 ms";
    EXPECT_TRUE(mixer.isPlaying(music));
    mixer.stop(music);
    // A stopped voice counts as no longer playing at once, although its fade is still to be mixed.
    EXPECT_FALSE(mixer.isPlaying(music));
    // These blocks give the fade time to run out. Only the last one is examined, so `mix` has to
    // overwrite the buffer: adding to it would leave the earlier music there.
    for (int block = 0; block < 4; ++block)
        mixer.mix(out.data(), 4096);
    float rest = 0;
    for (float x : out)
        rest = std::max(rest, std::fabs(x));
    EXPECT_LT(rest, 1e-3f) << "silent once faded out";
}

}  // namespace
}  // namespace mudlark::platform::window
