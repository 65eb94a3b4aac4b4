// A prop that spins about its own axes: every frame, `speed` degrees a second (scaled time)
// about x if `x` is set, then about y if `y`, then about z if `z`, each a separate rotation in
// the object's local frame. No axis set: it stands still.
#pragma once

#include "platform/core/Component.h"

namespace mudlark {

class ObjectRotation : public platform::Component {
public:
    float speed = 0;
    bool x = false;
    bool y = false;
    bool z = false;

    void onUpdate() override;
    void visit(platform::Visitor& v) override;
};

}  // namespace mudlark
