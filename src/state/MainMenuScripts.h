// Button scripts of the ad-test screens: switch scenes directly, without the loading screen,
// through one ad placement each.
#pragma once

#include "platform/core/Component.h"

namespace mudlark {

class MainMenuScripts : public platform::Component {
public:
    // MainMenu_Ads, then an asynchronous load of "Pause".
    void MainMenuPlay();

    void visit(platform::Visitor& v) override;
};

}  // namespace mudlark
