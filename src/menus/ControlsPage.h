// The Controls page of the settings panel: the key of each race action, rebindable.
//
// Rebind(i) waits for the next key and binds it to action i (in the order of input/KeyBindings.h:
// throttle, brake, steer left, steer right, nitro, pause, reset); Escape cancels; a key that
// cannot be bound (Enter, the arrows, F12) is refused with a word on the page. Every change is
// written at once to the bindings file in the data folder (a setting of this game, kept beside
// the preference database, not a preference key), so it holds in the next run. ResetKeys puts
// the defaults back. The page (`page`) opens over the settings panel and closes with Close.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/input/KeyBindings.h"
#include "platform/ui/Text.h"

namespace mudlark {

class ControlsPage : public platform::Component {
public:
    platform::Ref<platform::GameObject> page;
    // One label per action, showing its key.
    std::vector<platform::Ref<platform::Text>> keyLabels;
    platform::Ref<platform::Text> prompt;

    void Open();
    void Close();
    void Rebind(int action);
    void ResetKeys();

    // Whether this frame's back key is the page's own: it is awaiting a key, or took one (the
    // back key that keeps the old key) this frame. The settings panel must not close on it.
    bool holdsBackKey() const;

    void onUpdate() override;
    // The settings panel closing (its back key, say) closes the page too, so the panel opens
    // on its own rows next time.
    void onDisable() override;
    void visit(platform::Visitor& v) override;

private:
    void show();
    void save();
    void say(const std::string& text);

    std::optional<platform::Action> waiting_;
    int64_t answeredFrame_ = -1;  // the frame whose key answered the last wait
};

}  // namespace mudlark
