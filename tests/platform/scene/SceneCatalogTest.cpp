// The catalog indexes a scenes folder by each file's top-level "name" without parsing whole
// files: the index is the one the full reader gives, and what is wrong beyond the name is
// reported when the scene is loaded.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/json/Json.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneName.h"
#include "support/TestEngine.h"

using namespace mudlark::platform;

TEST(SceneName, ReadsTheTopLevelNameOrLeavesTheCaseToTheFullReader) {
    struct Case {
        const char* text;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {R"({"name": "Main Menu", "objects": []})", "Main Menu"},
        {"\xEF\xBB\xBF {\n\t\"name\" : \"Splash\"}", "Splash"},
        // Members before the name are skipped, nested ones and strings with quotes included.
        {R"({"objects": [{"name": "Inner", "children": [[1, 2.5e3, -3], {"a": "x\"}]"}]}],
             "flag": true, "none": null, "name": "Outer"})",
         "Outer"},
        // A nested "name" is not the scene's.
        {R"({"meta": {"name": "Inner"}})", std::nullopt},
        // Escapes and non-ASCII names go to the full reader, which decodes and checks them.
        {R"({"name": "Caf\u00e9"})", std::nullopt},
        {"{\"name\": \"Caf\xC3\xA9\"}", std::nullopt},
        {R"({"name": 3})", std::nullopt},
        {R"([{"name": "List"}])", std::nullopt},
        {R"({"objects": [1, 2)", std::nullopt},
        {R"({"objects": "unterminated)", std::nullopt},
        {"", std::nullopt},
        {R"({"a": }, "name": "X"})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(scanSceneName(c.text), c.name);
    }
    // Nesting past the reader's depth limit is not followed.
    std::string deep = "{\"a\": " + std::string(MaxJsonDepth + 1, '[') +
                       std::string(MaxJsonDepth + 1, ']') + ", \"name\": \"Deep\"}";
    EXPECT_EQ(scanSceneName(deep), std::nullopt);
    std::string deepEnough = "{\"a\": " + std::string(MaxJsonDepth, '[') +
                             std::string(MaxJsonDepth, ']') + ", \"name\": \"Deep\"}";
    EXPECT_EQ(scanSceneName(deepEnough), "Deep");
}

TEST(SceneCatalog, IndexesByNameAndReportsWhatIsWrongBeyondItWhenTheSceneLoads) {
    mudlark::testing::TempDir dir;
    auto write = [&](const std::string& file, const std::string& text) {
        std::ofstream(dir.path() + "/" + file) << text;
    };
    write("a.json", R"({"objects": [], "name": "Late Name"})");
    write("b.json", R"({"name": "Caf\u00e9", "objects": []})");
    write("c.json", R"({"name": "Broken Later", "objects": [ {"name": )");
    write("d.json", R"({"objects": []})");
    write("e.json", R"({"name": "Late Name", "objects": []})");
    write("f.json", R"({"objects": [)");
    // Names the start of the file does not hold whole: far in, and longer than the start.
    std::string numbers;
    for (int i = 0; i < 3000; ++i)
        numbers += std::to_string(i) + ",";
    write("g.json", R"({"objects": [], "heights": [)" + numbers + R"(0], "name": "Far Name"})");
    const std::string longName = "N" + std::string(5000, 'x');
    write("h.json", R"({"name": ")" + longName + R"(", "objects": []})");
    SceneCatalog catalog(dir.path());
    EXPECT_EQ(catalog.names(), (std::vector<std::string>{"Broken Later", "Caf\xC3\xA9", "Far Name",
                                                         "Late Name", longName}));
    ASSERT_EQ(catalog.scanErrors().size(), 3u);
    EXPECT_NE(catalog.scanErrors()[0].find("d.json] is not a scene file (no \"name\")"),
              std::string::npos);
    EXPECT_NE(catalog.scanErrors()[1].find("e.json] repeats the scene name 'Late Name'"),
              std::string::npos);
    EXPECT_NE(catalog.scanErrors()[2].find("f.json] not JSON: "), std::string::npos);

    EXPECT_TRUE(catalog.build("Late Name", Registry::global()).scene);
    EXPECT_TRUE(catalog.build("Caf\xC3\xA9", Registry::global()).scene);
    SceneLoadResult broken = catalog.build("Broken Later", Registry::global());
    EXPECT_FALSE(broken.scene);
    ASSERT_FALSE(broken.errors.empty());
    EXPECT_NE(broken.errors[0].find("c.json] not JSON: "), std::string::npos) << broken.errors[0];
}
