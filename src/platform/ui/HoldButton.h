// An on-screen button that is held rather than clicked: the pedals, steering and nitro.
//
// `pressing` goes true on a pointer press inside the button, a key press of one of `keys`, or
// the automation runner's `press`, and false on the matching release. It is edge-driven, so game
// code may set it and it stays set until the next release.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace mudlark::platform {

class HoldButton : public Component {
public:
    bool interactable = true;
    bool pressing = false;
    // Key names that hold the button as well ("up", "w"); see input/Input.h.
    std::vector<std::string> keys;

    void press();
    void release();

    void onEnable() override;
    void onDisable() override;
    void visit(Visitor& v) override;
};

}  // namespace mudlark::platform
