// A dynamically typed value: what the scene loader, the automation runner and debug dumps read
// from and write to component fields.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace mudlark::platform {

class GameObject;
class Component;

// A reference written in a scene file: a path of object names from the scene root.
struct PathRef {
    std::string path;
    bool operator==(const PathRef&) const = default;
};

struct Value {
    using List = std::vector<Value>;
    std::variant<std::monostate, bool, int64_t, double, std::string, List, PathRef, GameObject*,
                 Component*>
        data;

    Value() = default;
    Value(bool b) : data(b) {}
    Value(int i) : data(int64_t{i}) {}
    Value(int64_t i) : data(i) {}
    Value(float f) : data(double{f}) {}
    Value(double d) : data(d) {}
    Value(const char* s) : data(std::string(s)) {}
    Value(std::string s) : data(std::move(s)) {}
    Value(List l) : data(std::move(l)) {}
    Value(PathRef r) : data(std::move(r)) {}
    Value(GameObject* o) : data(o) {}
    Value(Component* c) : data(c) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(data); }
    bool isBool() const { return std::holds_alternative<bool>(data); }
    bool isInt() const { return std::holds_alternative<int64_t>(data); }
    bool isNumber() const { return isInt() || std::holds_alternative<double>(data); }
    bool isString() const { return std::holds_alternative<std::string>(data); }
    bool isList() const { return std::holds_alternative<List>(data); }
    bool isPath() const { return std::holds_alternative<PathRef>(data); }
    bool isObject() const { return std::holds_alternative<GameObject*>(data); }
    bool isComponent() const { return std::holds_alternative<Component*>(data); }

    bool asBool() const { return std::get<bool>(data); }
    int64_t asInt() const { return isInt() ? std::get<int64_t>(data) : int64_t(asDouble()); }
    double asDouble() const {
        return isInt() ? double(std::get<int64_t>(data)) : std::get<double>(data);
    }
    const std::string& asString() const { return std::get<std::string>(data); }
    const List& asList() const { return std::get<List>(data); }
    const PathRef& asPath() const { return std::get<PathRef>(data); }
    GameObject* asObject() const { return std::get<GameObject*>(data); }
    Component* asComponent() const { return std::get<Component*>(data); }

    // Text form for messages and the event stream: numbers in shortest form, strings quoted.
    std::string describe() const;
    // The value as JSON text (objects and components as their path).
    std::string toJson() const;
};

// Whether two values are equal for `expect`: numbers within `tolerance`, ints and floats compared
// as numbers, objects by identity.
bool valuesEqual(const Value& a, const Value& b, double tolerance = 1e-4);

}  // namespace mudlark::platform
