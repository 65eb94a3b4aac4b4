// Small pieces shared by the menu screens: cash label texts, the audio carriers, the dialog
// pop, and leaving a screen through its loading overlay.
//
// Depends on the engine's objects, the tween service (the pop) and the scene's loader. Every
// helper accepts empty references and then does nothing, so a screen with a missing object
// degrades to a missing effect rather than a crash.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace mudlark::menus {

// Suffixes of the cash labels: the screens' own labels carry the capital X, the dialog
// controller's (and the garage's from its first frame on) the small x.
inline constexpr const char* CashSuffixCapital = " Xp's";
inline constexpr const char* CashSuffixSmall = " xp's";

// "Privacy": 1 once the player has accepted the policy; while 0 the main menu asks.
inline constexpr int PrivacyNotAccepted = 0;
inline constexpr int PrivacyAccepted = 1;

// "250 Xp's": the decimal value followed directly by the suffix.
std::string cashLabel(int value, std::string_view suffix);

// Shows or hides an object; an empty reference is left alone.
void setShown(const platform::Ref<platform::GameObject>& object, bool shown);
bool isShown(const platform::Ref<platform::GameObject>& object);

// The button on `object`, if any.
void setInteractable(const platform::Ref<platform::GameObject>& object, bool interactable);

// The menu music carrier is active exactly when "Music" reads 0, the sound carrier exactly
// when "Sound" reads 0 (any other value means off).
void applyAudioCarriers(platform::Engine& engine, const platform::Ref<platform::GameObject>& music,
                        const platform::Ref<platform::GameObject>& sound);

// The dialog pop: the dialog's first child (its visible panel) jolts outward by 1.5 on x and y
// and wobbles back to its starting scale over 1 s.
void playDialogPop(platform::Engine& engine, const platform::Ref<platform::GameObject>& dialog);
inline constexpr float DialogPopAmount = 1.5f;
inline constexpr float DialogPopSeconds = 1.f;
// The sound a dialog makes as it pops open (SoundCues).
inline constexpr const char* PopClip = "pop";

// Shows the screen's loading overlay, then asks the scene's loader for `scene`. The overlay's
// loader claims the loader slot as the overlay is first shown, so it is asked after showing.
void leaveThroughLoader(platform::Engine& engine,
                        const platform::Ref<platform::GameObject>& loadingOverlay,
                        const std::string& scene);

// How long a typewriter waits before its first character when a screen asks for a text.
inline constexpr float TyperStartSeconds = 0.4f;

}  // namespace mudlark::menus
