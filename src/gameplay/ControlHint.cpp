/*
 * Chooses the label's text on each enable: the phone string goes in untouched, while the desktop
 * string passes through one left-to-right scan that swaps brace tokens for key descriptions.
 */
#include "gameplay/ControlHint.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

namespace mudlark {

std::string ControlHint::withKeys(const std::string& text, const platform::KeyBindings& keys) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('{', i);
        // A missing '{' is carried into `close`, so the single test below covers both that and an
        // unclosed brace, and the rest of the text is copied as it stands.
        const size_t close = open == std::string::npos ? open : text.find('}', open);
        if (close == std::string::npos) {
            out += text.substr(i);
            break;
        }
        out += text.substr(i, open - i);
        const std::string name = text.substr(open + 1, close - open - 1);
        if (std::optional<platform::Action> a = platform::actionFromName(name))
            out += keys.describe(*a);
        else
            out += text.substr(open, close - open + 1);
        // Resuming after the '}' keeps inserted key text from being scanned for braces itself.
        i = close + 1;
    }
    return out;
}

void ControlHint::onEnable() {
    auto* label = gameObject().getComponent<platform::Text>();
    if (!label)
        return;
    const bool phone = engine().app().platform() == platform::PlatformKind::Android;
    label->text = phone ? touch : withKeys(desktop, engine().input().bindings());
}

void ControlHint::visit(platform::Visitor& v) {
    v.field("desktop", desktop);
    v.field("touch", touch);
}

}  // namespace mudlark
