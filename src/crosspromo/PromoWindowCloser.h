// Closes the cross-promotion window: the window's OK button is bound to Close in the scene,
// which deactivates `window` (the window's root object). The window's routines keep running
// only if they live on an object outside `window`.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace mudlark {

class PromoWindowCloser : public platform::Component {
public:
    platform::Ref<platform::GameObject> window;

    void Close();

    void visit(platform::Visitor& v) override;
};

}  // namespace mudlark
