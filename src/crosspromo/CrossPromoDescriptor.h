// The parsed cross-promotion descriptor: a version and the promoted apps in the order the
// document lists them. App number i (from 0) is Items[i] and owns icon file i.
//
// As a component field (the window's `_currentDesc`) a descriptor reads as null when there is
// none, else as the list [Version, AppsCount, [[AppTitle, IconUrl, Id], ...]] with absent texts
// as null, so the automation runner can reach `_currentDesc[0]` (the version) or
// `_currentDesc[2][1][2]` (the second app's identifier).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "crosspromo/AppItem.h"
#include "platform/core/Reflect.h"

namespace mudlark {

class CrossPromoDescriptor {
public:
    int AppsCount = 0;
    int Version = 0;
    std::vector<AppItem> Items;

    // Logs "Version: V, AppsCount: N".
    void Print() const;

    bool operator==(const CrossPromoDescriptor&) const = default;
};

// The field form described above, and back.
platform::Value descriptorToValue(const std::optional<CrossPromoDescriptor>& desc);
bool descriptorFromValue(std::optional<CrossPromoDescriptor>& desc, const platform::Value& v,
                         std::string& error);

}  // namespace mudlark

namespace mudlark::platform {

template <>
struct FieldTraits<std::optional<CrossPromoDescriptor>> {
    static Value get(const std::optional<CrossPromoDescriptor>& f) { return descriptorToValue(f); }
    static bool set(std::optional<CrossPromoDescriptor>& f, const Value& v, RefResolver*,
                    std::string& e) {
        return descriptorFromValue(f, v, e);
    }
};

}  // namespace mudlark::platform
