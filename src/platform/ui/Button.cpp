#include "platform/ui/Button.h"

#include <utility>

#include "platform/core/GameObject.h"
#include "platform/ui/UiSystem.h"

namespace mudlark::platform {

void Button::addListener(std::function<void()> listener) {
    if (listener)
        listeners_.push_back(std::move(listener));
}

bool Button::click() {
    if (!clickable())
        return false;
    // Copies: an action may rebind this button, add listeners or destroy its object (removed
    // at the frame's end), and every action of this click still runs.
    const std::vector<ActionBinding> bindings = onClick;
    const std::vector<std::function<void()>> listeners = listeners_;
    for (const ActionBinding& b : bindings)
        b.invoke();
    for (const auto& l : listeners)
        l();
    if (Engine* e = gameObject().engine())
        if (auto* ui = e->service<UiSystem>())
            ui->noteClick(*this);
    return true;
}

void Button::visit(Visitor& v) {
    v.field("interactable", interactable);
    v.field("onClick", onClick);
    v.field("defaultButton", defaultButton);
    v.operation("click", [this] { click(); });
}

}  // namespace mudlark::platform
