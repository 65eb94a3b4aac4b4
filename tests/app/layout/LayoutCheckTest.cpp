// The layout check of `--check-scenes`: each kind of defect, in a small scene beside its mended
// twin, is found, named by scene, path and both rectangles, and the mended twin passes; work on
// a hostile scene stops at its bounds; the shipped scenes report nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/GameRegistry.h"
#include "app/SceneLayout.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneLoader.h"
#include "platform/window/LayoutCheck.h"

namespace mudlark {
namespace {

using platform::window::LayoutFinding;

// The fonts are loaded once for the suite and shared by its tests through static members. Without
// them each test is skipped rather than failed, since text cannot be measured against its
// rectangle.
class LayoutCheckTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllComponents();
        std::string error;
        loaded = fonts.load(error);
    }
    void SetUp() override {
        if (!loaded)
            GTEST_SKIP() << "no DejaVu fonts here";
    }

    // Builds one scene file from the source tree and returns its findings. When the build fails
    // the list is empty, which looks like a clean layout, so the failure is recorded here by the
    // EXPECT; a test of a mended scene would otherwise pass on a file that does not build.
    static std::vector<LayoutFinding> check(const std::string& file) {
        const std::string path =
            std::string(MUDLARK_SOURCE_DIR) + "/tests/app/layout/scenes/" + file;
        auto built = platform::buildSceneFile(path, platform::Registry::global());
        EXPECT_TRUE(built.scene) << path << (built.errors.empty() ? "" : ": " + built.errors[0]);
        if (!built.scene)
            return {};
        return platform::window::checkLayout(layoutSubject(*built.scene), fonts);
    }

    // Joins the messages, one to a line, for searching and for the output of a failed check.
    static std::string all(const std::vector<LayoutFinding>& findings) {
        std::string s;
        for (const auto& f : findings)
            s += f.message() + "\n";
        return s;
    }

    static inline platform::window::LayoutFonts fonts;
    static inline bool loaded = false;
};

// Each row names a pair of scene files, `kind`.json and `kind`-mended.json. The defective scene
// may give further findings beside the expected one, but the mended scene must give none. A kind
// with two rows, such as "longest-value", has two expected findings in the same file.
TEST_F(LayoutCheckTest, EachDefectIsFoundAndItsMendedTwinPasses) {
    struct Case {
        const char* kind;
        const char* path;     // the object the finding names
        const char* problem;  // words of the finding
        const char* other;    // the other object it names, or ""
    };
    const Case cases[] = {
        {"longest-value", "/Canvas/Cash/EarningText", "runs under the button",
         "/Canvas/Cash/FreeCashBtn"},
        {"longest-value", "/Canvas/Cash/EarningText", "\"9999999 Xp's\" fits only shrunk", ""},
        {"caption-overflow", "/Canvas/FreeCash/Label", "\"FREE XP'S\" fits only shrunk", ""},
        {"unequal-tiles", "/Canvas/Modes/FreeMode/Title", "smaller than its like",
         "/Canvas/Modes/CareerMode/Title"},
        {"panel-lines", "/Canvas/Panel/Line2", "smaller than its like", "/Canvas/Panel/Line3"},
        {"quality-sizes", "/Canvas/Row/Value", "changes size with its text", ""},
        {"near-arrows", "/Canvas/Row/Value", "runs under the button", "/Canvas/Row/Right"},
        {"padlock", "/Canvas/Level12/Status/Number", "partly covered by the picture",
         "/Canvas/Level12/Lock/Body"},
        {"banner", "/Canvas/PrivacyBtn", "lies under the bottom banner strip", ""},
        {"typed", "/Canvas/Text", "typed out but not aligned to its top", ""},
        {"hint-over-tiles", "/Canvas/PauseMenu/Keys", "is drawn over the button",
         "/Canvas/Controls/Left"},
        {"bubble-over-control", "/Canvas/Lesson/NitroIndicator", "overlaps the button",
         "/Canvas/Nitro"},
        {"bubble-over-control", "/Canvas/Lesson/Welcome", "runs under the button",
         "/Canvas/Lesson/NitroIndicator"},
        {"pause-title", "/Canvas/PauseMenu/Title", "touches the picture under it", "/Canvas/Timer"},
    };
    for (const Case& c : cases) {
        const auto findings = check(std::string(c.kind) + ".json");
        bool found = false;
        // Path and other path must match exactly while the problem needs only to contain the
        // words. An empty `other` therefore asks for a finding that names no second object.
        for (const auto& f : findings)
            found |= f.path == c.path && f.problem.find(c.problem) != std::string::npos &&
                     f.otherPath == c.other;
        EXPECT_TRUE(found) << c.kind << ": no \"" << c.problem << "\" on " << c.path << " in\n"
                           << all(findings);
        const auto mended = check(std::string(c.kind) + "-mended.json");
        EXPECT_TRUE(mended.empty()) << c.kind << "-mended:\n" << all(mended);
    }
}

// A 4:3 screen has a taller canvas: a label hung from the top edge comes down into the middle.
// Fine on 16:9, it is found on 4:3 under its own scene name; hung from the bottom it passes all.
TEST_F(LayoutCheckTest, EveryScreenIsCheckedAlsoOnATabletsTallerCanvas) {
    // Both twins go into one catalog, keyed by file name, and are checked together. The findings
    // carry the name "Layout Garage" instead of the file name.
    std::map<std::string, std::string> texts;
    for (const char* file : {"garage-name", "garage-name-mended"}) {
        std::ifstream in(std::string(MUDLARK_SOURCE_DIR) + "/tests/app/layout/scenes/" + file +
                         ".json");
        texts[file] = {std::istreambuf_iterator<char>(in), {}};
        // A file that could not be opened reads as an empty text, so this stops the test with the
        // file's name before a catalog is made from it.
        ASSERT_FALSE(texts[file].empty()) << file;
    }
    const auto catalog = platform::SceneCatalog::fromTexts(std::move(texts));
    const auto findings = checkSceneLayouts(*catalog);
    std::string text;
    for (const auto& f : findings)
        text += f + "\n";
    // Needed before the loop, which would pass without checking anything on an empty list.
    ASSERT_FALSE(findings.empty());
    // rfind with position 0 can match only at the start, so this is a prefix test. A finding on
    // the 16:9 canvas would lack "at 4:3" and fail it.
    for (const auto& f : findings)
        EXPECT_EQ(f.rfind("layout: [Layout Garage at 4:3] /NameCanvas/Tagline [", 0), 0u) << text;
    EXPECT_NE(text.find("partly covered by the picture /Canvas/Stats"), std::string::npos) << text;
}

TEST_F(LayoutCheckTest, AFindingNamesTheSceneTheObjectAndBothRectangles) {
    // The order of the findings matters here: the first one has to be the clash with the left
    // arrow. The same scene also gives one with the right arrow, which the table of defects above
    // looks for.
    const auto findings = check("near-arrows.json");
    ASSERT_FALSE(findings.empty());
    const std::string m = findings.front().message();
    EXPECT_EQ(m.rfind("layout: [Layout Quality] /Canvas/Row/Value [", 0), 0u) << m;
    // The letters of the widest value, then the button: x y width x height each.
    EXPECT_NE(m.find("/Canvas/Row/Left [892 492 96x96]"), std::string::npos) << m;
}

// Far more buttons than the bounds allow, every one over every other.
TEST_F(LayoutCheckTest, AHostileSceneIsCheckedOnlyUpToItsBounds) {
    std::string buttons;
    // The comma goes in front of each button but the first, which keeps the list valid JSON. The
    // buttons set no fields, so they share one default rectangle and overlap each other.
    for (int i = 0; i < 300; ++i)
        buttons += std::string(i ? "," : "") + R"({ "name": "B)" + std::to_string(i) +
                   R"(", "components": [ { "type": "RectTransform" }, { "type": "Button" } ] })";
    auto built = platform::buildScene(
        R"({ "name": "Hostile", "objects": [ { "name": "Canvas", "components": [
               { "type": "Canvas" } ], "children": [ )" +
            buttons + " ] } ] }",
        "hostile", platform::Registry::global());
    ASSERT_TRUE(built.scene);
    platform::window::LayoutLimits limits;
    // Both limits are sure to be reached: 300 buttons exceed 200 objects, and even 200 buttons
    // make 200 * 199 / 2 = 19900 pairs, far more than 1000.
    limits.maxPairs = 1000;
    limits.maxWidgets = 200;
    const auto findings = platform::window::checkLayout(layoutSubject(*built.scene), fonts, limits);
    const std::string text = all(findings);
    // Reaching a bound is itself reported, so a check that was cut short cannot be mistaken for a
    // complete one.
    EXPECT_NE(text.find("more than 200 objects"), std::string::npos) << text;
    EXPECT_NE(text.find("more than 1000 pairs"), std::string::npos) << text;
    EXPECT_LE(findings.size(), 1002u) << "one finding per pair checked, and the two notes";
}

// Runs on the real scene folder, so a scene edit that brings in a layout defect fails here, with
// the findings printed as the reason.
TEST_F(LayoutCheckTest, TheShippedScenesReportNothing) {
    platform::SceneCatalog catalog(platform::SceneCatalog::defaultFolder());
    const auto findings = checkSceneLayouts(catalog);
    std::string text;
    for (const auto& f : findings)
        text += f + "\n";
    EXPECT_TRUE(findings.empty()) << text;
}

}  // namespace
}  // namespace mudlark
