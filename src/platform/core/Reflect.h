// Fields and operations of components, visited by name.
//
// Each component type describes itself once, in `visit(Visitor&)`: its fields (public and
// private, in declaration order) and its operations. The scene loader, the automation runner,
// `instantiate` and debug dumps are all visitors, so adding a component is one registration.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Value.h"

namespace mudlark::platform {

class GameObject;
class Component;

// Resolves scene paths while a scene is being built.
class RefResolver {
public:
    virtual ~RefResolver() = default;
    virtual GameObject* resolveObject(const std::string& path, std::string& error) = 0;
    // The component of `typeName` (or derived) on the object at `path`; empty typeName = any.
    virtual Component* resolveComponent(const std::string& path, bool (*matches)(Component*),
                                        const char* typeName, std::string& error) = 0;
    // Finds a component by registered type name on an object, for bindings.
    virtual Component* componentByTypeName(GameObject* object, const std::string& typeName) = 0;
};

// Reads and writes one field through Values.
class FieldAccess {
public:
    virtual ~FieldAccess() = default;
    virtual Value get() const = 0;
    // Writes the field; false with `error` set when the value does not fit. `resolver` may be
    // null outside scene loading (then paths cannot be resolved).
    virtual bool set(const Value& value, RefResolver* resolver, std::string& error) = 0;
    // The field itself when it is a list of floats, so that a scene's long lists of numbers (a
    // terrain's heights) are written without a Value per element; null for any other field.
    virtual std::vector<float>* floatList() { return nullptr; }
    // The member read and written, telling two names of one member apart from two members.
    virtual const void* target() const { return nullptr; }
};

namespace detail {
template <class T>
struct CallableArg;
template <class C, class R, class A>
struct CallableArg<R (C::*)(A) const> {
    using type = A;
};
template <class C, class R, class A>
struct CallableArg<R (C::*)(A)> {
    using type = A;
};
bool setBool(bool& f, const Value& v, std::string& error);
bool setInt(int& f, const Value& v, std::string& error);
bool setFloat(float& f, const Value& v, std::string& error);
bool setDouble(double& f, const Value& v, std::string& error);
bool setString(std::string& f, const Value& v, std::string& error);
bool setVec3(Vec3& f, const Value& v, std::string& error);
bool setVec2(Vec2& f, const Value& v, std::string& error);
bool setColor(Color& f, const Value& v, std::string& error);
Value getVec3(const Vec3& f);
Value getVec2(const Vec2& f);
Value getColor(const Color& f);
bool setObjectRef(Ref<GameObject>& f, const Value& v, RefResolver* r, std::string& error);
Component* resolveComponentValue(const Value& v, RefResolver* r, bool (*matches)(Component*),
                                 const char* typeName, bool& ok, std::string& error);
// "[i]: error", for an element of a list field. Built by appending: g++ 12 at -O3 reports a
// false -Wrestrict inside `"[" + std::to_string(i) + ...`.
inline std::string atIndex(size_t i, const std::string& error) {
    std::string out = "[";
    out += std::to_string(i);
    out += "]: ";
    out += error;
    return out;
}

}  // namespace detail

template <class T>
struct FieldTraits;  // specialised below for every supported field type

template <class T>
class FieldAccessOf final : public FieldAccess {
public:
    explicit FieldAccessOf(T& f) : field_(f) {}
    Value get() const override { return FieldTraits<T>::get(field_); }
    bool set(const Value& v, RefResolver* r, std::string& error) override {
        return FieldTraits<T>::set(field_, v, r, error);
    }
    const void* target() const override { return &field_; }
    std::vector<float>* floatList() override {
        if constexpr (std::is_same_v<T, std::vector<float>>)
            return &field_;
        else
            return nullptr;
    }

private:
    T& field_;
};

template <>
struct FieldTraits<bool> {
    static Value get(const bool& f) { return Value(f); }
    static bool set(bool& f, const Value& v, RefResolver*, std::string& e) {
        return detail::setBool(f, v, e);
    }
};
template <>
struct FieldTraits<int> {
    static Value get(const int& f) { return Value(f); }
    static bool set(int& f, const Value& v, RefResolver*, std::string& e) {
        return detail::setInt(f, v, e);
    }
};
template <>
struct FieldTraits<float> {
    static Value get(const float& f) { return Value(f); }
    static bool set(float& f, const Value& v, RefResolver*, std::string& e) {
        return detail::setFloat(f, v, e);
    }
};
template <>
struct FieldTraits<double> {
    static Value get(const double& f) { return Value(f); }
    static bool set(double& f, const Value& v, RefResolver*, std::string& e) {
        return detail::setDouble(f, v, e);
    }
};
template <>
struct FieldTraits<std::string> {
    static Value get(const std::string& f) { return Value(f); }
    static bool set(std::string& f, const Value& v, RefResolver*, std::string& e) {
        return detail::setString(f, v, e);
    }
};
template <>
struct FieldTraits<Vec3> {
    static Value get(const Vec3& f) { return detail::getVec3(f); }
    static bool set(Vec3& f, const Value& v, RefResolver*, std::string& e) {
        return detail::setVec3(f, v, e);
    }
};
template <>
struct FieldTraits<Vec2> {
    static Value get(const Vec2& f) { return detail::getVec2(f); }
    static bool set(Vec2& f, const Value& v, RefResolver*, std::string& e) {
        return detail::setVec2(f, v, e);
    }
};
template <>
struct FieldTraits<Color> {
    static Value get(const Color& f) { return detail::getColor(f); }
    static bool set(Color& f, const Value& v, RefResolver*, std::string& e) {
        return detail::setColor(f, v, e);
    }
};
template <class E>
requires std::is_enum_v<E>
struct FieldTraits<E> {
    static Value get(const E& f) { return Value(int(f)); }
    static bool set(E& f, const Value& v, RefResolver*, std::string& e) {
        int i = 0;
        if (!detail::setInt(i, v, e))
            return false;
        f = E(i);
        return true;
    }
};
template <>
struct FieldTraits<Ref<GameObject>> {
    static Value get(const Ref<GameObject>& f) { return Value(f.get()); }
    static bool set(Ref<GameObject>& f, const Value& v, RefResolver* r, std::string& e) {
        return detail::setObjectRef(f, v, r, e);
    }
};
template <class C>
requires std::is_base_of_v<Component, C>
struct FieldTraits<Ref<C>> {
    static bool matches(Component* c) { return dynamic_cast<C*>(c) != nullptr; }
    static Value get(const Ref<C>& f) { return Value(static_cast<Component*>(f.get())); }
    static bool set(Ref<C>& f, const Value& v, RefResolver* r, std::string& e) {
        bool ok = true;
        Component* c = detail::resolveComponentValue(v, r, &matches, typeid(C).name(), ok, e);
        if (!ok)
            return false;
        f = Ref<C>(c ? dynamic_cast<C*>(c) : nullptr);
        return true;
    }
};
template <class T>
struct FieldTraits<std::vector<T>> {
    static Value get(const std::vector<T>& f) {
        Value::List l;
        l.reserve(f.size());
        for (const T& x : f)
            l.push_back(FieldTraits<T>::get(x));
        return Value(std::move(l));
    }
    static bool set(std::vector<T>& f, const Value& v, RefResolver* r, std::string& e) {
        if (!v.isList()) {
            e = "expected a list, found " + v.describe();
            return false;
        }
        std::vector<T> out(v.asList().size());
        for (size_t i = 0; i < out.size(); ++i) {
            if (!FieldTraits<T>::set(out[i], v.asList()[i], r, e)) {
                e = detail::atIndex(i, e);
                return false;
            }
        }
        f = std::move(out);
        return true;
    }
};

// What an operation takes: nothing, one integer, or one text.
enum class ArgKind { None, Int, String, Float };

struct Operation {
    ArgKind arg = ArgKind::None;
    std::function<void(const Value&)> call;
};

// A button's click action as a scene binds it: an operation of a component, with an optional
// argument. Bound by name; checked when the scene loads.
struct ActionBinding {
    Ref<Component> target;
    std::string operation;
    Value argument;
    // Set when the binding was made in code rather than in the scene.
    std::function<void()> code;

    // Runs the action; logs and returns false when the target is gone or has no such operation.
    bool invoke() const;
};

template <>
struct FieldTraits<ActionBinding> {
    static Value get(const ActionBinding& f);
    static bool set(ActionBinding& f, const Value& v, RefResolver* r, std::string& e);
};

enum class FieldKind { Public, Private, ClassWide };

class Visitor {
public:
    virtual ~Visitor() = default;

    template <class T>
    void field(const char* name, T& member, FieldKind kind = FieldKind::Public) {
        FieldAccessOf<T> access(member);
        onField(name, access, kind);
    }
    template <class T>
    void privateField(const char* name, T& member) {
        field(name, member, FieldKind::Private);
    }
    template <class T>
    void classField(const char* name, T& member) {
        field(name, member, FieldKind::ClassWide);
    }

    // An operation taking nothing, an int, a float or a text; the kind comes from the callable's
    // parameter, so `[this](int level) { ... }` registers an integer operation.
    template <class F>
    void operation(const char* name, F&& fn) {
        using Fn = std::decay_t<F>;
        if constexpr (std::is_invocable_v<Fn&>) {
            onOperation(name, Operation{ArgKind::None, [f = Fn(std::forward<F>(fn))](
                                                           const Value&) mutable { f(); }});
        } else {
            using Arg = std::decay_t<typename detail::CallableArg<decltype(&Fn::operator())>::type>;
            if constexpr (std::is_same_v<Arg, int>) {
                onOperation(name, Operation{ArgKind::Int,
                                            [f = Fn(std::forward<F>(fn))](const Value& v) mutable {
                                                f(int(v.asInt()));
                                            }});
            } else if constexpr (std::is_same_v<Arg, float>) {
                onOperation(name, Operation{ArgKind::Float,
                                            [f = Fn(std::forward<F>(fn))](const Value& v) mutable {
                                                f(float(v.asDouble()));
                                            }});
            } else {
                static_assert(std::is_same_v<Arg, std::string>,
                              "an operation takes nothing, an int, a float or a std::string");
                onOperation(name, Operation{ArgKind::String,
                                            [f = Fn(std::forward<F>(fn))](const Value& v) mutable {
                                                f(v.asString());
                                            }});
            }
        }
    }

protected:
    virtual void onField(const char* name, FieldAccess& access, FieldKind kind) {
        (void)name, (void)access, (void)kind;
    }
    virtual void onOperation(const char* name, const Operation& op) { (void)name, (void)op; }
};

// Convenience visitors.
// Finds one field by name; `found` false when there is none.
class FieldFinder : public Visitor {
public:
    explicit FieldFinder(std::string_view name) : name_(name) {}
    bool found = false;
    FieldKind kind = FieldKind::Public;
    Value value;
    // When set, the field found is written with it.
    const Value* assign = nullptr;
    RefResolver* resolver = nullptr;
    bool assignOk = false;
    std::string error;

protected:
    void onField(const char* name, FieldAccess& access, FieldKind k) override;

private:
    std::string_view name_;
};

class OperationFinder : public Visitor {
public:
    explicit OperationFinder(std::string_view name) : name_(name) {}
    bool found = false;
    Operation op;

protected:
    void onOperation(const char* name, const Operation& o) override;

private:
    std::string_view name_;
};

}  // namespace mudlark::platform
