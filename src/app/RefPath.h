// References the automation runner reads and writes: CLASS.FIELD, then [I], .child[I], .NAME
// and object properties (active, text, fill, x, ...), resolved through the registry.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Value.h"

namespace mudlark {

struct ResolvedRef {
    platform::Value value;
    // Writes the place the reference names; empty when it is read-only.
    std::function<bool(const platform::Value&, std::string& error)> assign;
};

// The live component of a registered class in the active scene: its instance slot, else the
// first active and enabled one, else the first one at all.
platform::Component* findLiveComponent(platform::Engine& engine, const std::string& className);

std::optional<ResolvedRef> resolveRef(platform::Engine& engine, const std::string& ref,
                                      std::string& error);

// A script value: "text" (quoted), true, false, null, or a number; other words are texts.
platform::Value parseScriptValue(const std::string& text, bool quoted);

}  // namespace mudlark
