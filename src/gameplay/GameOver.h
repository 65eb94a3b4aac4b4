// The result screen ("Game Over"): shows the outcome the race left in the preference store,
// credits its earning to the cash, unlocks the next level after a first completion of the
// frontier level, offers rate-us 3 s (real time) after a completion, and sends the player to
// the next level, the same level again or the main menu, each through an ad placement and the
// loader. The back key closes the rate-us prompt as Later does.
//
// Crediting happens every time the screen opens; the race controller opens it once per race.
#pragma once

#include <string>

#include "platform/app/AppServices.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/time/Routine.h"
#include "platform/ui/Text.h"

namespace mudlark {

class GameOver : public platform::Component {
public:
    platform::Ref<platform::GameObject> crash;
    platform::Ref<platform::GameObject> timeUp;
    platform::Ref<platform::GameObject> levelComplete;
    platform::Ref<platform::GameObject> nextButton;
    platform::Ref<platform::GameObject> loading;
    platform::Ref<platform::GameObject> RateUs;
    platform::Ref<platform::Text> earningTxt;
    platform::Ref<platform::Text> timeTxt;
    platform::Ref<platform::GameObject> LevelCompleteThings;

    // Real seconds after the screen opens on a completion before rate-us is offered.
    static constexpr double RateUsDelay = 3.0;

    void Restart();
    void MainMenu();
    void NextButton();
    void RateUsNow();
    void RateLater();

    // The game's own store page: the store address followed by the encoded app identifier.
    static std::string storePage(const platform::AppServices& app);

    void onStart() override;
    // The back key answers an open rate-us prompt with Later.
    void onUpdate() override;
    void visit(platform::Visitor& v) override;

private:
    platform::Routine showRateUsLater();
    // Shows the loading overlay and asks the loader for `scene`.
    void leaveFor(const std::string& scene);
};

}  // namespace mudlark
