/*
 * Builds the engine for a run from the parsed command line, and finds the player's vehicle in the
 * active scene. createGameSession fills an engine it holds locally and hands it to the session in
 * its last step, so a session that returns early with an error has no engine. findPlayerVehicle
 * needs a loaded scene and reads the race's vehicle list through the same references that RefPath
 * resolves.
 */
#include "app/GameSetup.h"

#include <algorithm>
#include <filesystem>

#include "app/GameRegistry.h"
#include "app/RefPath.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneLoader.h"
#include "platform/vehicle/VehicleController.h"

namespace mudlark {

using namespace platform;

GameSession createGameSession(const CommandLine& line, bool headless) {
    GameSession session;
    registerAllComponents();
    auto engine = std::make_unique<Engine>();

    std::string error;
    Settings& settings = engine->app().settings();
    if (!settings.mergeFile(Settings::defaultPath(), error))
        log::warning(error);
    // A problem with the default settings is only a warning, but a file the user named must load
    // or the start fails.
    if (!line.settingsFile.empty() && !settings.mergeFile(line.settingsFile, error)) {
        session.error = "mudlark: " + error;
        return session;
    }

    std::string dataDir = resolveDataDir(line);
    auto opened = PreferenceStore::open(dataDir);
    if (!opened.store) {
        session.error = "mudlark: " + opened.error;
        return session;
    }
    // Asked before the store is moved into the engine below.
    if (opened.store->startedFresh())
        session.startupToast = SavedProgressLostToast;
    engine->setPreferences(std::move(opened.store));
    engine->app().setDataDirectory(dataDir);
    std::string persistent = dataDir + "/persistent";
    std::error_code ec;
    // With an error_code the call does not throw, so a folder that cannot be made does not stop
    // the start.
    std::filesystem::create_directories(persistent, ec);
    engine->app().setPersistentDataPath(persistent);
    std::string bindingsError;
    if (!engine->input().bindings().load(KeyBindings::fileIn(dataDir), bindingsError))
        log::warning("controls: " + bindingsError);
    engine->app().setPlatform(line.platform == "android" ? PlatformKind::Android
                                                         : PlatformKind::Desktop);
    // Tests whether a seed was given, not its value, so "--seed 0" counts.
    if (line.seed)
        engine->app().seed(*line.seed);
    engine->setLoadFrames(line.loadFrames);

    auto catalog = std::make_unique<SceneCatalog>(SceneCatalog::defaultFolder());
    // Scene files that fail the scan are logged and the start goes on.
    for (auto& e : catalog->scanErrors())
        log::error(e);
    engine->setCatalog(std::move(catalog));

    installServices(*engine, session.hooks, headless);
    session.engine = std::move(engine);
    return session;
}

GameObject* findPlayerVehicle(Engine& engine, std::string& error) {
    int vehicle = engine.prefs().getInt("Vehicle");
    if (Registry::global().find("HudCameraScript") &&
        findLiveComponent(engine, "HudCameraScript")) {
        // The preference counts from 1 and the list from 0: 3 gives Cars[2], and an unset 0 is
        // held at Cars[0].
        std::string ref = "HudCameraScript.Cars[" + std::to_string(std::max(0, vehicle - 1)) + "]";
        auto r = resolveRef(engine, ref, error);
        if (r && r->value.isObject() && r->value.asObject())
            return r->value.asObject();
        if (r && r->value.isComponent() && r->value.asComponent())
            return &r->value.asComponent()->gameObject();
        return nullptr;
    }
    // Scenes without a race controller: the first active vehicle.
    if (auto* vc = engine.findObjectOfType<VehicleController>())
        return &vc->gameObject();
    error = "no player's vehicle in the scene '" + engine.activeSceneName() + "'";
    return nullptr;
}

}  // namespace mudlark
