/*
 * Builds a headless engine for each test and gives the menu tests short ways to drive and inspect
 * it. Set-up loads the four menu scenes from their files, adds small stub scenes for the places
 * they lead to, registers the services and starts an event listener that sorts ad calls,
 * addresses, toasts and scene switches into lists. Tests then open a scene, move time on by frames
 * or seconds, and read objects, fields and preferences.
 */
#include "menus/MenuFixture.h"

#include <fstream>
#include <map>
#include <sstream>

#include "app/GameRegistry.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/Input.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/SceneLoader.h"
#include "platform/tween/TweenSystem.h"
#include "support/TestEngine.h"

namespace mudlark::testing {

using platform::Value;

namespace {

// Reads the file as a whole; one that cannot be opened gives an empty string.
std::string readScene(const std::string& file) {
    std::ifstream in(platform::SceneCatalog::defaultFolder() + "/" + file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The name is pasted in unescaped, so it must not contain quotes or backslashes.
std::string stubScene(const std::string& name) {
    return R"({ "name": ")" + name + R"(", "objects": [ { "name": "Stand-in" } ] })";
}

}  // namespace

void MenuTest::SetUp() {
    registerAllComponents();
    engine = std::make_unique<platform::Engine>();
    std::map<std::string, std::string> texts = {
        {"Main Menu", readScene("main-menu.json")},
        {"Vehicle Selection", readScene("vehicle-selection.json")},
        {"Mode Selection", readScene("mode-selection.json")},
        {"Level Selection", readScene("level-selection.json")},
    };
    // These scenes only have to be reached, so a single object is enough.
    for (const char* next : {"Free Mode", "Carrier Mode", "Level 8"})
        texts[next] = stubScene(next);
    engine->setCatalog(platform::SceneCatalog::fromTexts(std::move(texts)));
    std::string error;
    engine->app().settings().mergeText(R"({
        "appIdentifier": "com.quillmere.mudlark",
        "storeDetailsUrl": "https://play.google.com/store/apps/details?id=",
        "developerPageUrl": "https://play.google.com/store/apps/developer?id=Quillmere",
        "privacyPolicyUrl": "https://quillmere.example/mudlark/privacy" })",
                                       error);
    engine->app().setReachabilityOverride(true);
    engine->addService(std::make_unique<platform::UiSystem>(*engine));
    engine->addService(std::make_unique<platform::TweenSystem>(*engine));
    engine->addService(std::make_unique<platform::AudioSystem>(*engine));
    // The engine owns the service; ads is a plain pointer to it and must not be used after the
    // engine is gone.
    ads = &engine->addService(std::make_unique<platform::AdMediation>(*engine));
    // Registered before a test opens its first scene, so calls made while it opens are recorded as
    // well.
    engine->events().addListener(
        [this](std::string_view event, const platform::Events::Fields& fields) {
            // Gives the first string field with this key, or an empty string if there is none.
            auto text = [&](const char* key) {
                for (auto& [k, v] : fields)
                    if (k == key && v.isString())
                        return v.asString();
                return std::string();
            };
            if (event == "ad") {
                std::string line = text("call");
                // A call with a position becomes "show-banner bottom"; one without stays a single
                // word, such as "hide-banner".
                if (auto position = text("position"); !position.empty())
                    line += " " + position;
                adCalls.push_back(line);
            } else if (event == "url") {
                urls.push_back(text("url"));
            } else if (event == "toast") {
                toasts.push_back(text("text"));
            } else if (event == "scene") {
                scenes.push_back(text("name"));
            }
        });
}

void MenuTest::open(const char* scene) {
    // A failed assertion leaves only this method: the frame is skipped but the calling test goes
    // on.
    ASSERT_TRUE(engine->loadSceneNow(scene)) << scene;
    frames(1);
}

void MenuTest::frames(int n) {
    runFrames(*engine, n);
}

void MenuTest::seconds(double s) {
    runSeconds(*engine, s);
}

// Press and release are both queued before the one frame that handles them.
void MenuTest::back() {
    engine->input().queueKeyDown(platform::Key::Back);
    engine->input().queueKeyUp(platform::Key::Back);
    frames(1);
}

bool MenuTest::click(const std::string& path) {
    platform::GameObject* o = object(path);
    if (!o) {
        ADD_FAILURE() << "no object " << path;
        return false;
    }
    std::string why;
    // The reason for a refusal is dropped; callers see only false, so they wrap the call in
    // ASSERT_TRUE.
    return engine->service<platform::UiSystem>()->click(*o, why);
}

bool MenuTest::reaches(const std::string& scene) {
    // The name is checked before each frame, so no frame runs if the scene is already active.
    // After 300 frames it gives up.
    for (int i = 0; i < 300 && engine->activeSceneName() != scene; ++i)
        frames(1);
    return engine->activeSceneName() == scene;
}

platform::GameObject* MenuTest::object(const std::string& path) const {
    return engine->findByPath(path);
}

bool MenuTest::shown(const std::string& path) const {
    platform::GameObject* o = object(path);
    // A missing object counts as not shown, so a mistyped path also satisfies a check that
    // something is hidden.
    return o && o->activeInHierarchy();
}

Value MenuTest::field(platform::Component& c, const char* name) {
    platform::FieldFinder finder(name);
    c.visit(finder);
    // An unknown name is recorded as a failure, but the call still returns the finder's value.
    EXPECT_TRUE(finder.found) << name;
    return finder.value;
}

int MenuTest::pref(const char* key) const {
    return engine->prefs().getInt(key);
}

std::string MenuTest::prefText(const char* key) const {
    return engine->prefs().getString(key);
}

// Writes to the store directly, past the screens; labels already on show catch up when a frame
// runs.
void MenuTest::setPref(const char* key, int value) {
    engine->prefs().setInt(key, value);
}

}  // namespace mudlark::testing
