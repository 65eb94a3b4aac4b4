/*
 * Converts a scene value to an enumerator index for NamedEnumTraits, by exact name or by a number
 * in range.
 */
#include "platform/render/NamedEnum.h"

namespace mudlark::platform::detail {

bool setNamedEnum(int& index, const Value& v, std::span<const std::string_view> names,
                  std::string& error) {
    if (v.isString()) {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == v.asString()) {
                index = int(i);
                return true;
            }
    } else if (v.isInt() && v.asInt() >= 0 && size_t(v.asInt()) < names.size()) {
        index = int(v.asInt());
        return true;
    }
    // index is left untouched on failure. For two names the text reads: expected one of "sky",
    // "color"; found, then the value.
    error = "expected one of";
    for (size_t i = 0; i < names.size(); ++i)
        error += (i ? ", \"" : " \"") + std::string(names[i]) + "\"";
    error += "; found " + v.describe();
    return false;
}

}  // namespace mudlark::platform::detail
