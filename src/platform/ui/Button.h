// A clickable button: runs its actions when clicked while active, enabled and interactable.
//
// Actions run in order: first the scene's bindings (`onClick`, each a component operation
// checked when the scene loaded), then the listeners added from code. A click on a button that
// is inactive, disabled or not interactable does nothing. A pointer clicks a button by pressing
// and releasing inside it (see UiSystem); `defaultButton` marks the button that leads on, where
// the keyboard and pad focus starts when its screen or dialog opens (see UiFocus).
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"

namespace mudlark::platform {

class Button : public Component {
public:
    bool interactable = true;
    std::vector<ActionBinding> onClick;
    bool defaultButton = false;

    // Runs after the scene's bindings, in the order added. Listeners live as long as the button;
    // one that captures another object must outlive it or check a Ref.
    void addListener(std::function<void()> listener);
    void removeAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    // Whether a click would run now.
    bool clickable() const { return interactable && isActiveAndEnabled(); }
    // Runs the actions; false (and nothing runs) when not clickable.
    bool click();

    void visit(Visitor& v) override;

private:
    std::vector<std::function<void()>> listeners_;
};

}  // namespace mudlark::platform
