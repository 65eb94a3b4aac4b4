/*
 * Turns a press on a row into a one-shot wait for a key. Rebind stores the action in waiting_, and
 * onUpdate, idle while that is empty, takes the next key down as the answer, binds it, saves and
 * redraws the labels. Opening, closing, resetting or disabling the page drops a pending wait, so a
 * later key cannot land on a forgotten row.
 */
#include "menus/ControlsPage.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"

namespace mudlark {

using platform::Action;
using platform::Key;

void ControlsPage::Open() {
    waiting_.reset();
    if (platform::GameObject* p = page.get())
        p->setActive(true);
    say("Choose an action, then press its new key");
    show();
}

void ControlsPage::Close() {
    waiting_.reset();
    if (platform::GameObject* p = page.get())
        p->setActive(false);
}

void ControlsPage::Rebind(int action) {
    if (action < 0 || action >= int(Action::Count))
        return;
    waiting_ = Action(action);
    say("Press the new key for " + std::string(platform::actionTitle(*waiting_)) +
        " (Esc: keep it)");
    // An action without a label can still be rebound: with 5 labels, action 6 passes the range
    // check above, skips this step and waits with the prompt alone.
    if (auto* label = action < int(keyLabels.size()) ? keyLabels[size_t(action)].get() : nullptr)
        label->text = "...";
}

void ControlsPage::ResetKeys() {
    waiting_.reset();
    engine().input().bindings().resetToDefaults();
    save();
    say("The default keys are back");
    show();
}

void ControlsPage::onUpdate() {
    if (!waiting_)
        return;
    const std::optional<Key> key = engine().input().firstKeyDown();
    // The Enter that chose the row goes down in the frame of the click: it is not the answer.
    if (!key || *key == Key::Enter)
        return;
    const Action action = *waiting_;
    waiting_.reset();
    // waiting_ is already empty here, so without this stamp holdsBackKey would disown the back key
    // that ended the wait, and a check later in the same frame would act on it as well.
    answeredFrame_ = engine().time().frameCount();
    if (*key == Key::Back) {
        say("Kept");
    } else if (engine().input().bindings().bind(action, *key)) {
        save();
        say(std::string(platform::actionTitle(action)) + ": " + platform::keyLabel(*key));
    } else {
        say(platform::keyLabel(*key) + " cannot be bound; it keeps its own work");
    }
    // Needed for a kept or refused key too, because the row still shows the dots Rebind put there.
    show();
}

bool ControlsPage::holdsBackKey() const {
    return waiting_ || answeredFrame_ == engine().time().frameCount();
}

void ControlsPage::onDisable() {
    Close();
}

void ControlsPage::show() {
    const platform::KeyBindings& keys = engine().input().bindings();
    for (size_t i = 0; i < keyLabels.size() && i < size_t(Action::Count); ++i)
        if (platform::Text* label = keyLabels[i].get())
            label->text = platform::keyLabel(keys.key(Action(i)));
}

void ControlsPage::save() {
    std::string error;
    const std::string path = platform::KeyBindings::fileIn(engine().app().dataDirectory());
    // A failed write is only logged; the binding in memory stays changed.
    if (!engine().input().bindings().save(path, error))
        platform::log::error("controls: " + error);
}

void ControlsPage::say(const std::string& text) {
    if (platform::Text* p = prompt.get())
        p->text = text;
}

void ControlsPage::visit(platform::Visitor& v) {
    v.field("page", page);
    v.field("keyLabels", keyLabels);
    v.field("prompt", prompt);
    v.operation("Open", [this] { Open(); });
    v.operation("Close", [this] { Close(); });
    v.operation("Rebind", [this](int i) { Rebind(i); });
    v.operation("ResetKeys", [this] { ResetKeys(); });
}

}  // namespace mudlark
