/*
 * Builds a small race scene and a result scene as JSON text, and drives a race in them for the
 * tests. The race scene is one template whose placeholders are filled with generated spawns,
 * parking spots and tutorial indicators. SetUp hands the scenes to a new engine and attaches
 * listeners that record scene changes, ad calls, opened addresses and preference writes. startRace
 * must come next: it stores the choice of race in the preferences and then loads the scene. After
 * that the helpers advance time, read values, call operations by reference and put the player's
 * car into trigger volumes.
 */
#include "gameplay/RaceFixture.h"

#include "app/RefPath.h"
#include "gameplay/HudCameraScript.h"
#include "platform/ads/AdMediation.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PreferenceStore.h"
#include "support/TestEngine.h"

namespace mudlark::testing {

using platform::Value;

namespace {

// The search resumes behind the inserted text, so a replacement that contains the placeholder
// isn't expanded again and the loop ends: "a" replaced by "aa" in "a" gives "aa". The placeholder
// must not be empty, since an empty string is found at every position.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The references are object paths from the scene's root, so renaming or moving an object means
// changing each reference and each button target that names it. The numeric placeholders stand
// without quotes because they become JSON numbers. A comma already precedes the generated spawns,
// so at least one must be put in, while the extra objects have to bring their own. The failure
// volume lies at (300, 0, 300), well away from the spots, so a car meets it only when it is put
// there.
const char* RaceScene = R"({
  "name": "@NAME@",
  "objects": [
    { "name": "AdFront", "components": [ { "type": "AdsLoader" } ] },
    { "name": "Race", "components": [ { "type": "HudCameraScript", "fields": {
        "FreeModeSpawn": { "ref": "FreeSpawn" },
        "RccCam": { "ref": "RccCam" },
        "RespawnPos": { "ref": "Respawn" },
        "timeText": { "ref": "Canvas/Timer" },
        "pauseMenu": { "ref": "Canvas/PauseMenu" },
        "ExitDialoge": { "ref": "Canvas/ExitDialog" },
        "Cars": [ { "ref": "Car1" }, { "ref": "Car2" } ],
        "Controls": { "ref": "Canvas/Controls" },
        "gameCompleted": { "ref": "Canvas/Completed" },
        "GameFail": { "ref": "Canvas/Failed" },
        "mytime": @TIME@,
        "earning": @EARNING@,
        "EndGameParticle": { "ref": "Confetti" },
        "parkingPoint": { "ref": "Parking" },
        "spawnPoint": { "ref": "Spawns" },
        "Loading": { "ref": "Canvas/Loading" },
        "musicSource": { "ref": "Music" },
        "soundSource": { "ref": "Sound" },
        "NosBar": { "ref": "Canvas/Controls/NitroBar" },
        "NosBtn": { "ref": "Canvas/Controls/Nitro" }
    } } ] },
    { "name": "Music", "active": false },
    { "name": "Sound", "active": false },
    { "name": "Confetti", "active": false },
    { "name": "RccCam", "position": [0, 5, -10], "components": [ { "type": "FollowCamera" }, { "type": "PlayerCameraTarget" } ] },
    { "name": "Main Camera", "position": [0, 5, -10], "components": [ { "type": "CameraController" } ] },
    { "name": "Spawns", "children": [
        { "name": "S1", "position": [10, 0.5, 0], "rotation": [0, 90, 0] },
        { "name": "S2", "position": [20, 0.5, 0] },
        { "name": "S3", "position": [30, 0.5, 0] }, @MORESPAWNS@ ] },
    { "name": "Parking", "children": [ @SPOTS@ ] },
    { "name": "Fail", "tag": "Fail", "position": [300, 0, 300], "components": [
        { "type": "BoxCollider", "fields": { "isTrigger": true, "size": [10, 4, 10] } } ] },
    { "name": "FreeSpawn", "position": [-5, 0.5, 3], "rotation": [0, 180, 0] },
    { "name": "Respawn" },
    { "name": "Car1", "active": false, "components": [
        { "type": "Rigidbody", "fields": { "mass": 1200, "isKinematic": true, "useGravity": false } },
        { "type": "BoxCollider", "fields": { "size": [2, 1, 4] } },
        { "type": "VehicleController", "fields": {
            "throttleButton": { "ref": "Canvas/Controls/Race" }, "brakeButton": { "ref": "Canvas/Controls/Brake" },
            "leftButton": { "ref": "Canvas/Controls/Left" }, "rightButton": { "ref": "Canvas/Controls/Right" } } },
        { "type": "VehiclePhysics" },
        { "type": "RayCastController", "fields": { "hudCanvas": { "ref": "Race" } } } ] },
    { "name": "Car2", "active": false, "components": [
        { "type": "Rigidbody", "fields": { "mass": 1000, "isKinematic": true, "useGravity": false } },
        { "type": "BoxCollider", "fields": { "size": [2, 1, 4] } },
        { "type": "VehicleController", "fields": {
            "throttleButton": { "ref": "Canvas/Controls/Race" }, "brakeButton": { "ref": "Canvas/Controls/Brake" },
            "leftButton": { "ref": "Canvas/Controls/Left" }, "rightButton": { "ref": "Canvas/Controls/Right" } } },
        { "type": "VehiclePhysics" },
        { "type": "RayCastController", "fields": { "hudCanvas": { "ref": "Race" } } } ] },
    { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Timer", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
        { "name": "Controls", "children": [
            { "name": "Race", "active": false, "components": [ { "type": "RectTransform" }, { "type": "HoldButton", "fields": { "keys": ["up", "w"] } } ] },
            { "name": "Brake", "active": false, "components": [ { "type": "RectTransform" }, { "type": "HoldButton", "fields": { "keys": ["down", "s"] } } ] },
            { "name": "Left", "active": false, "components": [ { "type": "RectTransform" }, { "type": "HoldButton", "fields": { "keys": ["left", "a"] } } ] },
            { "name": "Right", "active": false, "components": [ { "type": "RectTransform" }, { "type": "HoldButton", "fields": { "keys": ["right", "d"] } } ] },
            { "name": "Nitro", "components": [ { "type": "RectTransform" }, { "type": "HoldButton", "fields": { "keys": ["space"] } },
                { "type": "HoldButtonActions", "fields": {
                    "onPress": [ { "target": "Race", "component": "HudCameraScript", "operation": "NosDown" } ],
                    "onRelease": [ { "target": "Race", "component": "HudCameraScript", "operation": "NosUp" } ] } } ] },
            { "name": "NitroBar", "active": false, "components": [ { "type": "RectTransform" }, { "type": "Image", "fields": { "fillAmount": 0 } } ] },
            { "name": "Reset", "active": false, "components": [ { "type": "RectTransform" }, { "type": "Button", "fields": {
                "onClick": [ { "target": "Race", "component": "HudCameraScript", "operation": "ResetCar" } ] } } ] },
            { "name": "PauseBtn", "active": false, "components": [ { "type": "RectTransform" }, { "type": "Button", "fields": {
                "onClick": [ { "target": "Race", "component": "HudCameraScript", "operation": "PauseBtnFun" } ] } } ] } ] },
        { "name": "Completed", "components": [ { "type": "RectTransform", "fields": { "anchoredPosition": [0, 2000, 0] } } ] },
        { "name": "Failed", "components": [ { "type": "RectTransform", "fields": { "anchoredPosition": [0, -2000, 0] } } ] },
        { "name": "PauseMenu", "active": false, "children": [
            { "name": "Resume", "components": [ { "type": "RectTransform" }, { "type": "Button", "fields": {
                "onClick": [ { "target": "Race", "component": "HudCameraScript", "operation": "ResumeFun" } ] } } ] },
            { "name": "Restart", "components": [ { "type": "RectTransform" }, { "type": "Button", "fields": {
                "onClick": [ { "target": "Race", "component": "HudCameraScript", "operation": "RestartFun" } ] } } ] },
            { "name": "MainMenu", "components": [ { "type": "RectTransform" }, { "type": "Button", "fields": {
                "onClick": [ { "target": "Race", "component": "HudCameraScript", "operation": "MainMenuFun" } ] } } ] } ] },
        { "name": "ExitDialog", "active": false, "children": [
            { "name": "Yes", "components": [ { "type": "RectTransform" }, { "type": "Button", "fields": {
                "onClick": [ { "target": "Race", "component": "HudCameraScript", "operation": "ExitYes" } ] } } ] },
            { "name": "No", "components": [ { "type": "RectTransform" }, { "type": "Button", "fields": {
                "onClick": [ { "target": "Race", "component": "HudCameraScript", "operation": "ExitNO" } ] } } ] } ] },
        { "name": "TutorialBG", "active": false },
        { "name": "TutorialObj", "components": [ { "type": "RectTransform" } ],
          "children": [
            @INDICATORS@ ] },
        { "name": "Loading", "active": false, "components": [ { "type": "LoadingManager" } ] } ] },
    { "name": "Tutorial", "components": [ { "type": "AudioSource", "fields": { "clip": "click", "playOnAwake": false } },
            { "type": "Tutorial", "fields": {
                "_tutorialBG": { "ref": "Canvas/TutorialBG" },
                "TutorialObj": { "ref": "Canvas/TutorialObj" },
                "_nitro": { "ref": "Canvas/Controls/Nitro" },
                "_nitroIndicator": { "ref": "Canvas/TutorialObj/NitroIndicator" },
                "_left": { "ref": "Canvas/Controls/Left" },
                "_right": { "ref": "Canvas/Controls/Right" },
                "_rightButtonIndicator": { "ref": "Canvas/TutorialObj/RightIndicator" },
                "_race": { "ref": "Canvas/Controls/Race" },
                "_raceButtonIndicator": { "ref": "Canvas/TutorialObj/RaceIndicator" },
                "_brake": { "ref": "Canvas/Controls/Brake" },
                "_pauseBtn": { "ref": "Canvas/Controls/PauseBtn" },
                "_pauseBtnIndicator": { "ref": "Canvas/TutorialObj/PauseIndicator" },
                "_reset": { "ref": "Canvas/Controls/Reset" },
                "_resetIndicator": { "ref": "Canvas/TutorialObj/ResetIndicator" },
                "_nitrobar": { "ref": "Canvas/Controls/NitroBar" },
                "_nitrobarIndicator": { "ref": "Canvas/TutorialObj/NitroBarIndicator" },
                "_timmer": { "ref": "Canvas/Timer" },
                "_timmerIndicator": { "ref": "Canvas/TutorialObj/TimerIndicator" } } } ] }
    @EXTRA@
  ]
})";

// An inactive button that calls the given operation on the Tutorial component when clicked. Both
// strings go into the JSON as they are, so they must not contain quotes or backslashes.
std::string indicator(const std::string& name, const std::string& operation) {
    return R"({ "name": ")" + name +
           R"(", "active": false, "components": [ { "type": "RectTransform" }, { "type": "Button", "fields": {
                "onClick": [ { "target": "Tutorial", "component": "Tutorial", "operation": ")" +
           operation + R"(" } ] } } ] })";
}

}  // namespace

// Parking spot n at (10 n, 0, 50): its camera viewpoint first, then the level's volumes around it
// (two finish lines, a failure volume, a checkpoint, a parking end position).
std::string spot(int n) {
    // The position is the text of a JSON array, taken relative to the spot that holds the volume.
    // The box is 6 m square on the ground and 4 m high.
    auto volume = [](const std::string& name, const std::string& tag, const std::string& at) {
        return R"({ "name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": )" + at +
               R"(, "components": [ { "type": "BoxCollider", "fields": { "isTrigger": true, "size": [6, 4, 6] } } ] })";
    };
    const std::string id = std::to_string(n);
    // For n = 3 the spot is at (30, 0, 50), with the first finish line at (30, 1, 50), the
    // checkpoint at (10, 1, 50) and the end position at (50, 1, 50). Volumes within one spot are
    // at least 20 m apart, so a car placed in one doesn't reach the next. Those of different spots
    // can coincide: the end position of spot 3 lies on the first finish line of spot 5.
    return R"({ "name": "P)" + id + R"(", "position": [)" + std::to_string(10 * n) +
           R"(, 0, 50], "children": [ { "name": "Cam)" + id + R"(", "position": [0, 8, -12] }, )" +
           volume("Finish", "Finish", "[0, 1, 0]") + ", " +
           volume("Finish2", "Finish", "[0, 1, 20]") + ", " +
           volume("Fail2", "Fail", "[0, 1, -20]") + ", " +
           volume("CheckPoint", "CheckPoint", "[-20, 1, 0]") + ", " +
           volume("End", "EndPosition", "[20, 1, 0]") + " ] }";
}

// Fills the template for one race scene. The extra objects are JSON objects separated by commas,
// without a comma in front or behind. Each replacement also searches the text put in by the ones
// before it, so the name and the extra objects must not contain a placeholder that is still to be
// filled.
std::string raceSceneJson(const std::string& name, float startTime, int startEarning,
                          const std::string& extraObjects) {
    // The object names must match the paths under Canvas/TutorialObj in the Tutorial component's
    // fields, and the operation names are looked up on that same component. There is no comma
    // after the last one, as JSON allows none before a closing bracket.
    std::string indicators = indicator("RaceIndicator", "hideRaceIndicator") + "," +
                             indicator("RightIndicator", "hideRightIndicator") + "," +
                             indicator("NitroIndicator", "hideNitroIndicator") + "," +
                             indicator("PauseIndicator", "hidePauseIndicator") + "," +
                             indicator("ResetIndicator", "hideResetIndicator") + "," +
                             indicator("TimerIndicator", "timmerIndicator") + "," +
                             indicator("NitroBarIndicator", "nitrobarIndicator");
    std::string json = replaceAll(RaceScene, "@NAME@", name);
    // Gives a plain decimal such as 77.000000, which is a valid JSON number.
    json = replaceAll(json, "@TIME@", std::to_string(startTime));
    json = replaceAll(json, "@EARNING@", std::to_string(startEarning));
    // Levels 1 to 8: enough for the first level of each driving scene's kind and for level 8.
    std::string spawns, spots = spot(1);
    // Spot 1 already opens the list, so each further spot can bring the comma in front of it.
    for (int n = 2; n <= 8; ++n)
        spots += ", " + spot(n);
    // The template holds S1 to S3 itself, so the generated ones start at 4, and S4 stands at (40,
    // 0.5, 0). The first gets no comma because the template has one after S3. The upper bound
    // matches that of the spots, so each level has both a spawn and a spot.
    for (int n = 4; n <= 8; ++n)
        spawns += std::string(n > 4 ? ", " : "") + R"({ "name": "S)" + std::to_string(n) +
                  R"(", "position": [)" + std::to_string(10 * n) + ", 0.5, 0] }";
    json = replaceAll(json, "@MORESPAWNS@", spawns);
    json = replaceAll(json, "@SPOTS@", spots);
    // The template has no comma in front of this placeholder. It is added only when objects
    // follow, as a comma left hanging would make the JSON invalid.
    json = replaceAll(json, "@EXTRA@", extraObjects.empty() ? "" : ", " + extraObjects);
    return replaceAll(json, "@INDICATORS@", indicators);
}

// The scene shown after a race. It has nothing to fill in, so it is put together directly, with
// its repeated buttons coming from a small helper.
std::string gameOverSceneJson() {
    // Each button calls its operation on the GameOver component of Result, so that object's name
    // has to stay in step with the target here.
    auto button = [](const std::string& name, const std::string& op) {
        return R"({ "name": ")" + name +
               R"(", "components": [ { "type": "RectTransform" }, { "type": "Button", "fields": {
                "onClick": [ { "target": "Result", "component": "GameOver", "operation": ")" +
               op + R"(" } ] } } ] })";
    };
    // The panels start inactive, so a test can tell which of them the GameOver component has
    // switched on. The Now and Later buttons sit inside RateUs and so stay inactive in the
    // hierarchy until that panel is shown.
    return R"({
  "name": "Game Over",
  "objects": [
    { "name": "AdFront", "components": [ { "type": "AdsLoader" } ] },
    { "name": "Result", "components": [ { "type": "GameOver", "fields": {
        "crash": { "ref": "Canvas/Crash" }, "timeUp": { "ref": "Canvas/TimeUp" },
        "levelComplete": { "ref": "Canvas/Complete" }, "nextButton": { "ref": "Canvas/Next" },
        "loading": { "ref": "Canvas/Loading" }, "RateUs": { "ref": "Canvas/RateUs" },
        "earningTxt": { "ref": "Canvas/Earning" }, "timeTxt": { "ref": "Canvas/Time" },
        "LevelCompleteThings": { "ref": "Confetti" } } } ] },
    { "name": "Confetti", "active": false },
    { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Crash", "active": false }, { "name": "TimeUp", "active": false },
        { "name": "Complete", "active": false },
        { "name": "Earning", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
        { "name": "Time", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
        )" +
           button("Next", "NextButton") + "," + button("Restart", "Restart") + "," +
           button("Home", "MainMenu") + R"(,
        { "name": "RateUs", "active": false, "children": [ )" +
           button("Now", "RateUsNow") + "," + button("Later", "RateLater") + R"( ] },
        { "name": "Loading", "active": false, "components": [ { "type": "LoadingManager" } ] } ] }
  ]
})";
}

// Prepares the engine but loads no scene, so a test can still change preferences or services
// before startRace. The two race scenes share one layout and differ only in name, both with 77 as
// their time and 0 as their earning. The main menu is an empty scene, there so that leaving for it
// has something to load.
void RaceTest::SetUp() {
    std::map<std::string, std::string> scenes{
        {"Carrier Mode", raceSceneJson("Carrier Mode", 77.f, 0, extraSceneObjects())},
        {"Level 8", raceSceneJson("Level 8", 77.f, 0, extraSceneObjects())},
        {"Game Over", gameOverSceneJson()},
        {"Main Menu", R"({ "name": "Main Menu", "objects": [] })"},
    };
    engine = makeEngine(std::move(scenes));
    engine->setLoadFrames(2);
    installServices(*engine, hooks, true);
    // enter() can't work without a physics world, so one is added if the installed services didn't
    // bring it. The check avoids a second one.
    if (!engine->service<platform::PhysicsWorld>())
        engine->addService(std::make_unique<platform::PhysicsWorld>(*engine));
    // Attached before a scene loads, so the records start with the first one. The callback writes
    // into the fixture's own lists through this, so the fixture has to be alive whenever the
    // engine raises an event.
    engine->events().addListener(
        [this](std::string_view event, const platform::Events::Fields& fields) {
            // Returns the first field with this key as text. Values that aren't strings are turned
            // into their description, and a missing key gives an empty string, which the ad record
            // below relies on.
            auto field = [&](const char* key) -> std::string {
                for (auto& [k, v] : fields)
                    if (k == key)
                        return v.isString() ? v.asString() : v.describe();
                return "";
            };
            if (event == "scene")
                scenesSeen.push_back(field("name"));
            // The position is added after a colon only if the event has one: a call "show" with
            // position "top" is recorded as "show:top", and without a position as "show".
            if (event == "ad")
                adCalls.push_back(field("call").append(
                    field("position").empty() ? "" : std::string(":").append(field("position"))));
            if (event == "url")
                urls.push_back(field("url"));
        });
    // Keeps each reported write in order, so a key written twice appears twice and a test can
    // check the sequence as well as the final value.
    engine->prefs().setObserver(
        [this](std::string_view key, const platform::PreferenceStore::Value& v) {
            // The key comes as a view, so it is copied into a string that can outlive the
            // callback. A value that isn't a 32-bit integer is taken to be a string.
            prefWrites.emplace_back(std::string(key), std::holds_alternative<int32_t>(v)
                                                          ? Value(int(std::get<int32_t>(v)))
                                                          : Value(std::get<std::string>(v)));
        });
}

// The preferences are written before the load so that the scene's components find them when they
// start. A failed load ends only this helper, as a fatal googletest check returns from the
// function it stands in, and the test that called it carries on.
void RaceTest::startRace(const std::string& mode, int level, int vehicle, int tutorialSeen,
                         const std::string& scene) {
    auto& prefs = engine->prefs();
    prefs.setString("Mode", mode);
    prefs.setInt("Level", level);
    prefs.setInt("Vehicle", vehicle);
    prefs.setInt("Tutorial", tutorialSeen);
    // Forgets the writes made just above, so that the list holds only what is written from the
    // scene's load onwards. The lists of scenes, ads and addresses are not cleared here.
    prefWrites.clear();
    ASSERT_TRUE(engine->loadSceneNow(scene));
}

void RaceTest::frames(int n) {
    runFrames(*engine, n);
}

void RaceTest::seconds(double s) {
    runSeconds(*engine, s);
}

// Closes both kinds in turn, so a test needn't know which of them is showing.
void RaceTest::closeFullScreenAd() {
    auto* ads = engine->service<platform::AdMediation>();
    ASSERT_NE(ads, nullptr);
    ads->closeRewarded();
    ads->closeInterstitial();
}

// Uses a non-fatal check because googletest's fatal ones can't be used in a function that returns
// a value. A reference that can't be resolved fails the test with the resolver's message and
// yields a default Value.
Value RaceTest::get(const std::string& ref) {
    std::string error;
    auto r = resolveRef(*engine, ref, error);
    EXPECT_TRUE(r.has_value()) << ref << ": " << error;
    return r ? r->value : Value();
}

// Splits at the last dot, so the part that names the component may contain dots too:
// "Race.HudCameraScript.ResetCar" becomes "Race.HudCameraScript" and "ResetCar". The reference
// must have a dot. An unknown component or operation fails the test and names the reference.
void RaceTest::call(const std::string& ref) {
    const size_t dot = ref.rfind('.');
    platform::Component* c = findLiveComponent(*engine, ref.substr(0, dot));
    ASSERT_NE(c, nullptr) << ref;
    ASSERT_TRUE(c->callOperation(ref.substr(dot + 1))) << ref;
}

// A missing object fails the test but still returns null, so a caller that goes on to use the
// result has to check it.
platform::GameObject* RaceTest::object(const std::string& path) {
    platform::GameObject* o = engine->findByPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
}

// Puts the player's car in the middle of a trigger volume, in place of driving it there. It needs
// a race that has started, as the car comes from the HudCameraScript instance.
void RaceTest::enter(const std::string& tag, const std::string& name) {
    auto* world = platform::PhysicsWorld::of(*engine);
    ASSERT_NE(world, nullptr);
    // The name goes along with the tag because tags repeat: a spot has two volumes tagged Finish,
    // and its Fail2 shares a tag with the Fail object at the scene's root.
    auto centre = world->triggerCentre(tag, name);
    ASSERT_TRUE(centre.has_value()) << "no active trigger tagged " << tag << " " << name;
    // Checked by itself first, because the next line calls through the instance.
    ASSERT_NE(HudCameraScript::instance.get(), nullptr);
    platform::GameObject* car = HudCameraScript::instance->playerCar();
    ASSERT_NE(car, nullptr);
    world->teleport(*car, *centre);
    // One frame of 1/60 s is shorter than a 0.02 s physics step and might pass without one. Two
    // frames last 0.033 s, enough for the overlap to be noticed before this returns.
    frames(2);  // at least one physics step
}

// Counts exact matches since SetUp, so loading the same scene again adds to the number. startRace
// doesn't reset it, so a test after a second race has to allow for the first.
int RaceTest::sceneSwitches(const std::string& name) const {
    return int(std::count(scenesSeen.begin(), scenesSeen.end(), name));
}

}  // namespace mudlark::testing
