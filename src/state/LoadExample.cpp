/*
 * Hands the scene name given to its one operation straight to the engine, with no check of its
 * own.
 */
#include "state/LoadExample.h"

#include "platform/core/Engine.h"

namespace mudlark {

void LoadExample::LoadExampleLevel(std::string name) {
    engine().loadScene(name);
}

void LoadExample::visit(platform::Visitor& v) {
    v.operation("LoadExampleLevel",
                [this](std::string name) { LoadExampleLevel(std::move(name)); });
}

}  // namespace mudlark
