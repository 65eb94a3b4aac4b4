// A label that names the controls the way this machine's player uses them: `desktop` on a
// desktop, `touch` on a phone. In the desktop text "{throttle}" and the other action names
// (see input/KeyBindings.h) become the keys bound now ("Up or W"); the text is set each time
// the label is enabled, so a pause screen shows the keys in use.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/input/KeyBindings.h"

namespace mudlark {

class ControlHint : public platform::Component {
public:
    std::string desktop;
    std::string touch;

    void onEnable() override;
    void visit(platform::Visitor& v) override;

    // `text` with each "{action}" replaced by that action's keys; unknown names stay.
    static std::string withKeys(const std::string& text, const platform::KeyBindings& keys);
};

}  // namespace mudlark
