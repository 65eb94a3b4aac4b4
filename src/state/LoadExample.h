// A button script that loads a scene named in the scene, at the end of the frame.
#pragma once

#include <string>

#include "platform/core/Component.h"

namespace mudlark {

class LoadExample : public platform::Component {
public:
    void LoadExampleLevel(std::string name);

    void visit(platform::Visitor& v) override;
};

}  // namespace mudlark
