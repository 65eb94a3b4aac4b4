// The dialog and back-key controller of the four menu screens.
//
// One per menu scene. It keeps the scene's cash label up to date, opens and closes the settings
// dialog and the free-cash dialog (and on the main menu the exit dialog), and it alone decides
// what the back key does: it applies the back-key table of the active scene, reading and
// clearing the screens' own dialog flags through their instance slots. Dialogs start hidden;
// each dialog's first child is its visible panel, which pops as the dialog opens.
//
// While the screen's loading overlay is up the screen is leaving, and the back key does
// nothing: a second press would start a second load of the next scene.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

namespace mudlark {

class CashText : public platform::Component {
public:
    platform::Ref<platform::Text> EarningTxt;
    // The privacy panel is up; set and cleared by MainMenu.
    bool Privacy = false;
    platform::Ref<platform::GameObject> ExitDialoge;
    // Carries the settings panel (GameSettingsManager).
    platform::Ref<platform::GameObject> SettingDialoge;
    platform::Ref<platform::GameObject> WatchVideo;
    static inline platform::Ref<CashText> instance;

    static constexpr const char* NoInternetToast = "No Internet";

    void ExitFunc();
    void ExitNo();
    void ExitYes();
    void SettingFunc();
    void SettingFuncBack();
    void WatchVideoFuncShow();
    void WatchVideoFunc();
    void FreeCashAd();

    void onCreate() override;
    void onUpdate() override;
    void visit(platform::Visitor& v) override;
    static void visitClass(platform::Visitor& v);

private:
    void writeCash();
    void applyBackKey();
    void backOnMainMenu();
    void backOnGarage();
    void backOnModeSelection();
    void backOnLevelSelection();
    // The Controls page of the settings panel is awaiting a key, or took this frame's back key.
    bool controlsPageHoldsBackKey() const;

    // The named steps of the back-key tables.
    void closeSettings();
    void closeFreeCash();
    void openExit();
    void closeExit();

    bool isexit = false;
    bool issetting = false;
    bool isfreecash = false;
};

}  // namespace mudlark
