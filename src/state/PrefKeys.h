// Preference keys and the literal values stored under them.
//
// Everything the game remembers between runs, and everything one screen hands
// to the next, lives in the preference store under these keys. Integer keys
// read 0 and string keys read "" until first written; no key is ever deleted.
#pragma once

#include <string>

namespace mudlark::prefs {

// Strings.
inline constexpr const char* Mode = "Mode";              // prefvalues::CareerMode / FreeMode
inline constexpr const char* GameOver = "GameOver";      // LevelComplete / TimeUp / Crash
inline constexpr const char* GamePlay = "GamePlay";      // Game / NotGame (written only)
inline constexpr const char* IsFreeCash = "IsFreeCash";  // Yes / No (written only)

// Integers.
inline constexpr const char* Level = "Level";                  // 1..15, current career level
inline constexpr const char* UnlockedLevel = "UnlockedLevel";  // 1..15 (16 briefly after level 15)
inline constexpr const char* Vehicle = "Vehicle";              // 1..4, vehicle to drive
inline constexpr const char* Vehicle1 = "Vehicle1";            // ownership flags, 1 = owned
inline constexpr const char* Vehicle2 = "Vehicle2";
inline constexpr const char* Vehicle3 = "Vehicle3";
inline constexpr const char* Vehicle4 = "Vehicle4";
inline constexpr const char* TotalEarning = "TotalEarning";  // cash balance, unclamped
inline constexpr const char* Earning = "Earning";            // cash of the last race
inline constexpr const char* Time = "Time";                  // whole seconds left in the last race
inline constexpr const char* Tutorial = "Tutorial";          // 1 once the walkthrough has run
inline constexpr const char* Graphics = "Graphics";          // 0 Low, 1 Medium, 2 High
inline constexpr const char* Sound = "Sound";                // 0 on, any other value off
inline constexpr const char* Music = "Music";                // 0 on, any other value off
inline constexpr const char* Privacy = "Privacy";            // 1 once the policy is accepted
inline constexpr const char* FreeCash = "FreeCash";  // 1 while a free-cash reward is pending

// Ownership key of vehicle `number` (1..4): "Vehicle" followed by the number.
inline std::string vehicleOwnedKey(int number) {
    return std::string(Vehicle) + std::to_string(number);
}

}  // namespace mudlark::prefs

namespace mudlark::prefvalues {

// "Mode"
inline constexpr const char* CareerMode = "CareerMode";
inline constexpr const char* FreeMode = "FreeMode";

// "GameOver"
inline constexpr const char* LevelComplete = "LevelComplete";
inline constexpr const char* TimeUp = "TimeUp";
inline constexpr const char* Crash = "Crash";

// "GamePlay"
inline constexpr const char* Game = "Game";
inline constexpr const char* NotGame = "NotGame";

// "IsFreeCash"
inline constexpr const char* Yes = "Yes";
inline constexpr const char* No = "No";

// Integer values with a fixed meaning.
inline constexpr int Owned = 1;        // "Vehicle1".."Vehicle4"
inline constexpr int On = 0;           // "Sound", "Music"
inline constexpr int Off = 1;          // "Sound", "Music" (readers treat any non-zero as off)
inline constexpr int GraphicsLow = 0;  // "Graphics"
inline constexpr int GraphicsMedium = 1;
inline constexpr int GraphicsHigh = 2;
inline constexpr int Pending = 1;  // "FreeCash"
inline constexpr int NotPending = 0;
inline constexpr int FirstLevel = 1;  // "Level", "UnlockedLevel"
inline constexpr int LastLevel = 15;

}  // namespace mudlark::prefvalues
