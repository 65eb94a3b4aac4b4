// The scene checker's scene names: a button that loads a scene by name must name one that ships.
#include <gtest/gtest.h>

#include "app/GameRegistry.h"
#include "app/SceneNameCheck.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneLoader.h"

namespace mudlark {
namespace {

// A screen with one button binding `operation` on `component` with the scene name `arg`.
std::string screen(const std::string& component, const std::string& operation,
                   const std::string& arg) {
    // The arguments are pasted into the JSON unescaped, so a quote or backslash in one would break
    // the document. The component goes in twice: as the type on "Scripts" and as the target of the
    // button's binding, which must agree.
    return R"({ "name": "Screen", "objects": [
        { "name": "Scripts", "components": [ { "type": ")" +
           component + R"(" } ] },
        { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
            { "name": "Go", "components": [ { "type": "RectTransform" }, { "type": "Button",
              "fields": { "onClick": [ { "target": "Scripts", "component": ")" +
           component + R"(", "operation": ")" + operation + R"(", "arg": ")" + arg +
           R"(" } ] } } ] } ] } ] })";
}

// Names are compared exactly: "Main menu" fails against "Main Menu" by the case of one letter, and
// an empty name is reported like any other unknown one.
TEST(SceneNameCheck, ButtonsThatLoadByNameMustNameAShippedScene) {
    // The scenes below are built from the global registry, so the component types have to be in it
    // first.
    registerAllComponents();
    const struct {
        const char *component, *operation, *arg;
        bool known;
    } table[] = {{"LoadExample", "LoadExampleLevel", "Main Menu", true},
                 {"LoadExample", "LoadExampleLevel", "Main menu", false},
                 {"LoadingManager", "LoadLevel", "Level Selection", true},
                 {"LoadingManager", "LoadLevel", "Level Select", false},
                 {"LoadingManager", "LoadAsynchronously", "", false}};
    for (const auto& c : table) {
        SCOPED_TRACE(std::string(c.operation) + " '" + c.arg + "'");
        // Only these three names count as shipped for the row.
        auto catalog = platform::SceneCatalog::fromTexts(
            {{"Screen", screen(c.component, c.operation, c.arg)},
             {"Main Menu", R"({ "name": "Main Menu", "objects": [] })"},
             {"Level Selection", R"({ "name": "Level Selection", "objects": [] })"}});
        auto built = catalog->build("Screen", platform::Registry::global());
        // A fatal check, because the scene is dereferenced just below.
        ASSERT_TRUE(built.scene) << (built.errors.empty() ? "" : built.errors[0]);
        const auto errors = unknownSceneNames(*built.scene, "screen.json", *catalog);
        if (c.known) {
            // The message after << is evaluated only when the check fails, so errors[0] is not
            // read from an empty list.
            EXPECT_TRUE(errors.empty()) << errors[0];
        } else {
            // The size is asserted first so that indexing the list is valid.
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], std::string("scene: [screen.json] /Canvas/Go: ") + c.operation +
                                     " names the scene '" + c.arg +
                                     "', which no scene file carries");
        }
    }
}

}  // namespace
}  // namespace mudlark
