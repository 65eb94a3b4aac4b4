// Button scripts of the ad-test result screen: each runs one ad placement, then loads the next
// test screen directly (asynchronously, without the loading screen).
#pragma once

#include "platform/core/Component.h"

namespace mudlark {

class GameOverScript : public platform::Component {
public:
    void GOHome();          // GameOver_HomeAds, then "Main Menu"
    void GO_NextPlay();     // GameOver_NextAds, then "Main Menu"
    void GO_RestartPlay();  // GameOver_RestartAds, then "Game Over"

    void visit(platform::Visitor& v) override;
};

}  // namespace mudlark
