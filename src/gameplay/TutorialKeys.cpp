/*
 * Lets a step's own key or pad action click its bubble. Each frame the lists are scanned in order,
 * and the first active bubble with one of its actions down gets the click. `steps` and `actions`
 * pair up by index; surplus entries in the longer list are ignored.
 */
#include "gameplay/TutorialKeys.h"

#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"

namespace mudlark {

void TutorialKeys::onCreate() {
    for (const std::string& list : actions) {
        // A bad name is only logged; onUpdate skips it, so the step's other actions keep working.
        std::istringstream words(list);
        std::string name;
        while (words >> name)
            if (!platform::actionFromName(name))
                platform::log::warning("TutorialKeys: [" + gameObject().path() +
                                       "] unknown action '" + name + "'");
    }
}

void TutorialKeys::onUpdate() {
    const platform::Input& in = engine().input();
    for (size_t i = 0; i < steps.size() && i < actions.size(); ++i) {
        platform::GameObject* bubble = steps[i].get();
        if (!bubble || !bubble->activeInHierarchy())
            continue;
        std::istringstream words(actions[i]);
        std::string name;
        // One action is enough: "throttle brake" accepts either. An empty list leaves this false.
        bool pressed = false;
        while (words >> name)
            if (std::optional<platform::Action> a = platform::actionFromName(name))
                pressed = pressed || in.actionDown(*a);
        if (!pressed)
            continue;
        if (auto* button = bubble->getComponent<platform::Button>())
            button->click();
        return;  // one step a frame: the next one is not up yet anyway
    }
}

void TutorialKeys::visit(platform::Visitor& v) {
    v.field("steps", steps);
    v.field("actions", actions);
}

}  // namespace mudlark
