// Enumerations written by name in scene files ("shape": "box") rather than by number.
//
// A type opts in by declaring `std::span<const std::string_view> enumNames(E)` (the names in
// the order of the enumerators) and specialising FieldTraits as NamedEnumTraits<E>. Loading an
// unknown name is an error that lists the names allowed; a number in range is accepted too.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/core/Reflect.h"

namespace mudlark::platform {

namespace detail {
bool setNamedEnum(int& index, const Value& v, std::span<const std::string_view> names,
                  std::string& error);
}  // namespace detail

template <class E>
struct NamedEnumTraits {
    static Value get(const E& f) {
        auto names = enumNames(E{});
        const size_t i = size_t(f);
        return i < names.size() ? Value(std::string(names[i])) : Value(int(f));
    }
    static bool set(E& f, const Value& v, RefResolver*, std::string& e) {
        int i = 0;
        if (!detail::setNamedEnum(i, v, enumNames(E{}), e))
            return false;
        f = E(i);
        return true;
    }
};

// The name of an enumerator ("?" when out of range).
template <class E>
std::string_view enumName(E value) {
    auto names = enumNames(E{});
    return size_t(value) < names.size() ? names[size_t(value)] : std::string_view("?");
}

}  // namespace mudlark::platform
