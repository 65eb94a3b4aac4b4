// The splash screen: waits a few seconds of real time, then moves to the main menu through the
// splash scene's loader.
#pragma once

#include "platform/core/Component.h"
#include "platform/time/Routine.h"

namespace mudlark {

class SplashControler : public platform::Component {
public:
    // Real seconds, so a time scale of 0 does not hold the splash up.
    static constexpr double SplashSeconds = 4.0;

    // Waits SplashSeconds, then asks LoadingManager.instance for "Main Menu".
    platform::Routine wait();

    void onStart() override;
    void visit(platform::Visitor& v) override;
};

}  // namespace mudlark
