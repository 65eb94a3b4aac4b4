// A free-roam run through the headless runner: chosen on the mode screen, driven, paused,
// restarted and left for the main menu.
#include <gtest/gtest.h>

#include <string>

#include "support/TestEngine.h"

using mudlark::testing::runMudlark;
using mudlark::testing::TempDir;

TEST(FreeModeEndToEnd, ModeScreenPlayLoadsFreeModeWhichDrivesPausesRestartsAndLeaves) {
    TempDir dir;
    const std::string script = R"(
pref set Vehicle 3
pref set Vehicle3 1
pref set Tutorial 1
frames 2
click Canvas/Modes/FreeMode
expect pref Mode "FreeMode"
click Canvas/Play
until scene "Free Mode" 10

# Only the chosen vehicle is out, on the spawn; the clock stays hidden, nitro is on.
wait 0.5
expect FreeModeScript.Truck3.active true
expect FreeModeScript.Truck1.active false
expect FreeModeScript.Truck4.active false
expect FreeModeScript.Truck.name "Vehicle3"
expect HudCameraScript.Cars[2].kinematic false
expect Tutorial._timmer.active false
expect HudCameraScript.NosBtn.interactable true
expect HudCameraScript.Cars[2].x -120

# Drive a bit: the vehicle leaves the spawn; the nitro bar stays full in free mode.
press Canvas/Controls/Race
call HudCameraScript.NosDown
wait 3
call HudCameraScript.NosUp
release Canvas/Controls/Race
wait 0.1
expect HudCameraScript.NosBar.fill 1
expect VehicleNitro.AfterBurner.active false
expect FreeModeScript.pauseMenu.active false

# Pause freezes the game and shows the menu; resume undoes it.
click Canvas/Controls/PauseBtn
expect timescale 0
expect FreeModeScript.pauseMenu.active true
click Canvas/PauseMenu/Resume
expect timescale 1
expect FreeModeScript.pauseMenu.active false

# Restart from the pause menu: unfrozen, the loading panel up, a fresh run 2 s of game time later.
click Canvas/Controls/PauseBtn
click Canvas/PauseMenu/Restart
expect timescale 1
expect FreeModeScript.Loading.active true
wait 1.9
expect FreeModeScript.Loading.active true
wait 0.2
expect FreeModeScript.Loading.active false
expect HudCameraScript.Cars[2].x -120
wait 0.3

# The main-menu button leaves at once, without the loader.
click Canvas/Controls/PauseBtn
click Canvas/PauseMenu/MainMenu
frames 1
expect scene "Main Menu"
)";
    auto r = runMudlark(
        {"--headless", "--data-dir", dir.path(), "--scene", "Mode Selection", "--script", "-"},
        script);
    EXPECT_EQ(r.status, 0) << r.err;
    // The first "Free Mode" is the one Play loaded; the restart loads it once more.
    size_t count = 0;
    for (size_t at = r.out.find(R"("name":"Free Mode")"); at != std::string::npos;
         at = r.out.find(R"("name":"Free Mode")", at + 1))
        ++count;
    EXPECT_EQ(count, 2u);
}

// A stunt in free mode: the camera switch happens whatever career level "Level" still holds, and
// a restart in the middle of the slow motion ends the sequence, so the fresh run comes 2 s later.
TEST(FreeModeEndToEnd, AStuntSwitchesCamerasAndARestartDuringItTakesTwoSeconds) {
    for (const char* level : {"2", "8", "3"}) {
        SCOPED_TRACE(std::string("Level ") + level);
        TempDir dir;
        auto r = storePreferences(
            dir,
            std::string("pref set Mode \"FreeMode\"\npref set Vehicle 1\npref set Tutorial 1\n") +
                "pref set Level " + level + "\n");
        ASSERT_EQ(r.status, 0) << r.err;
        r = runMudlark(
            {"--headless", "--data-dir", dir.path(), "--scene", "Free Mode", "--script", "-"},
            R"(wait 0.5
enter stunt
frames 2
expect HudCameraScript.RccCam.active false
expect HudCameraScript.SmoothFollow.active true
wait 1
expect timescale 0.2
click Canvas/Controls/PauseBtn
click Canvas/PauseMenu/Restart
wait 1.9
expect FreeModeScript.Loading.active true
wait 0.2
expect FreeModeScript.Loading.active false
expect timescale 1
)");
        EXPECT_EQ(r.status, 0) << r.err;
    }
}
