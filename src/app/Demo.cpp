/*
 * Holds the automation script of the demo run as one string. The script is a straight sequence: it
 * waits for a scene, clicks objects by path, and checks preferences and fields with expect lines
 * before it goes on. Steps build on the state earlier ones left, such as the finished lesson or
 * the unlocked level, so moving or dropping one can break those after it.
 */
#include "app/Demo.h"

namespace mudlark {

// The whole loop a new player makes: the menus, a first career race with the lesson, the result
// screen, the next level in the other driving scene, a crash there, a restart and the way home.
std::string demoScript() {
    // A raw string, so quotes and line breaks reach the script unchanged; a closing parenthesis
    // followed directly by a quote would end it early. Several waits are set just past a delay in
    // the game: 3.1 for the panel that comes after 3 s, 5.5 for an interstitial of 5 s. Change
    // them together with those delays.
    return R"(# From the splash, through the loading screen, to the main menu.
until scene "Main Menu" 10
frames 2
click Canvas/PrivacyPolicy/Panel/Accept
click Canvas/Menu/Play
until scene "Vehicle Selection" 10

# The garage: the main menu's interstitial covers it for its 5 s. The first vehicle is owned;
# drive it.
wait 5
click Canvas/Purchase/Select
until scene "Mode Selection" 10

# Career mode, level 1.
frames 2
click Canvas/Modes/CareerMode
click Canvas/Play
until scene "Level Selection" 10
frames 2
click Canvas/Pages/Chapter1/Level1
click Canvas/Play
until scene "Carrier Mode" 10

# The first race starts with the lesson: each control is shown with the game frozen until its
# pointer is tapped.
wait 2.1
expect timescale 0
click Tutorial._raceButtonIndicator
wait 0.3
click Tutorial._rightButtonIndicator
wait 0.3
click Tutorial._nitroIndicator
wait 0.3
click Tutorial._pauseBtnIndicator
wait 0.3
click Tutorial._resetIndicator
wait 0.3
click Tutorial._timmerIndicator
wait 0.3
click Tutorial._nitrobarIndicator
wait 0.3
expect pref Tutorial 1
expect HudCameraScript.isTime true

# The driving bot takes the route to the parking spot; the finish flies the camera over it.
bot on
until scene "Game Over" 200
expect pref GameOver "LevelComplete"

# The result screen pays the earning and opens level 2; rate-us comes 3 s later.
frames 2
expect GameOver.levelComplete.active true
expect pref UnlockedLevel 2
wait 3.1
expect GameOver.RateUs.active true
click Canvas/RateUs/Panel/Later
click Canvas/Next
until scene "Level 8" 10

# Level 2 is played in "Level 8", under the next button's interstitial for 5 s. The river
# fails the race.
wait 5.5
enter Fail
until scene "Game Over" 5
frames 2
expect pref GameOver "Crash"
expect GameOver.crash.active true
click Canvas/Restart
until scene "Level 8" 10

# The restart's rewarded video plays to its end. Pause (the pause menu's interstitial comes up
# over it), and back to the main menu.
wait 5.5
click Canvas/Controls/PauseBtn
wait 5
click Canvas/PauseMenu/MainMenu
until scene "Main Menu" 10
expect pref GamePlay "Game"
wait 1
quit
)";
}

}  // namespace mudlark
