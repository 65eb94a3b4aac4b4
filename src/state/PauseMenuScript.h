// Button scripts of the ad-test "Pause" screen: each runs one ad placement, most then load the
// next test screen directly (asynchronously, without the loading screen).
#pragma once

#include "platform/core/Component.h"

namespace mudlark {

class PauseMenuScript : public platform::Component {
public:
    void PauseMenuPlay();          // PauseMenuAds; no scene change
    void PauseMenu_HomePlay();     // Pause_HomeAds, then "Main Menu"
    void PauseMenu_RestartPlay();  // Pause_RestartAds, then "Pause"
    void Next_Scene();             // Pause_RestartAds, then "Game Over"

    void visit(platform::Visitor& v) override;
};

}  // namespace mudlark
