// Names of the game's scenes, exactly as they are loaded.
#pragma once

namespace mudlark::scenes {

inline constexpr const char* Splash = "Splash";  // the first scene of the game
inline constexpr const char* MainMenu = "Main Menu";
inline constexpr const char* VehicleSelection = "Vehicle Selection";
inline constexpr const char* ModeSelection = "Mode Selection";
inline constexpr const char* LevelSelection = "Level Selection";
inline constexpr const char* FreeMode = "Free Mode";
inline constexpr const char* Level8 = "Level 8";            // driving scene of levels 2 and 8
inline constexpr const char* CarrierMode = "Carrier Mode";  // driving scene of every other level
inline constexpr const char* GameOver = "Game Over";
inline constexpr const char* Pause = "Pause";  // ad-test screen of the button scripts

// The driving scene that plays career level `level`.
inline constexpr const char* drivingSceneForLevel(int level) {
    return (level == 2 || level == 8) ? Level8 : CarrierMode;
}

}  // namespace mudlark::scenes
