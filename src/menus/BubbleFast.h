// The pulse of a highlighted button: its scale breathes between 1 and 0.98 in 0.2-s steps (in-out
// sine, real time) for as long as the component is enabled.
//
// Enabling resets the scale to 1 and starts the pulse; disabling cancels the running step and
// leaves the scale where it was. Needs the tween service.
#pragma once

#include "platform/core/Component.h"

namespace mudlark {

class BubbleFast : public platform::Component {
public:
    int id1 = 0;  // the running shrink tween
    int id2 = 0;  // the running grow tween

    static constexpr float ShrinkFactor = 0.98f;
    static constexpr float GrowFactor = 1.0204082f;  // 1 / 0.98
    static constexpr float StepSeconds = 0.2f;

    void onEnable() override;
    void onDisable() override;
    void visit(platform::Visitor& v) override;

private:
    void shrink();
    void grow();
};

}  // namespace mudlark
