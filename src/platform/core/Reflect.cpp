/*
 * Turns loosely typed Values into typed fields and back, and checks and runs button actions. A
 * setter that returns false puts a message in its error string, or passes that string to the
 * resolver, and leaves the field as it was. Paths need a RefResolver, while direct object and
 * component values do not. The two finders are visitors that pick one field or operation by name;
 * binding an action uses one to check the operation and its argument up front, so that invoke can
 * later call it by name.
 */
#include "platform/core/Reflect.h"

#include <cmath>
#include <limits>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"

namespace mudlark::platform::detail {

namespace {
// `out` must have room for maxCount floats. Entries past the end of a shorter list keep what the
// caller put there, which is how optional components get their defaults. A bad element can leave
// `out` partly written, so callers pass a local array and copy it to the field only on success.
bool floatList(const Value& v, size_t minCount, size_t maxCount, float* out, std::string& e) {
    if (!v.isList() || v.asList().size() < minCount || v.asList().size() > maxCount) {
        e = "expected a list of " + std::to_string(minCount) +
            (maxCount != minCount ? " to " + std::to_string(maxCount) : "") + " numbers, found " +
            v.describe();
        return false;
    }
    const auto& l = v.asList();
    for (size_t i = 0; i < l.size(); ++i) {
        if (!l[i].isNumber()) {
            e = "expected numbers, found " + v.describe();
            return false;
        }
        out[i] = float(l[i].asDouble());
    }
    return true;
}
}  // namespace

bool setBool(bool& f, const Value& v, std::string& e) {
    if (v.isBool()) {
        f = v.asBool();
        return true;
    }
    // Among integers only 0 and 1 stand for a truth value; 2 is rejected rather than read as true.
    if (v.isInt() && (v.asInt() == 0 || v.asInt() == 1)) {
        f = v.asInt() == 1;
        return true;
    }
    e = "expected true or false, found " + v.describe();
    return false;
}

bool setInt(int& f, const Value& v, std::string& e) {
    if (v.isNumber()) {
        double d = v.asDouble();
        // Whole numbers pass even when stored as floating point, so 2.0 is accepted and 2.5 is
        // not. The range is tested on the double, before the cast to int could lose the value. NaN
        // fails the first comparison and infinity fails the range.
        if (d == std::floor(d) && d >= std::numeric_limits<int>::min() &&
            d <= std::numeric_limits<int>::max()) {
            f = int(v.asInt());
            return true;
        }
    }
    e = "expected an integer, found " + v.describe();
    return false;
}

bool setFloat(float& f, const Value& v, std::string& e) {
    if (v.isNumber()) {
        f = float(v.asDouble());
        return true;
    }
    e = "expected a number, found " + v.describe();
    return false;
}

bool setDouble(double& f, const Value& v, std::string& e) {
    if (v.isNumber()) {
        f = v.asDouble();
        return true;
    }
    e = "expected a number, found " + v.describe();
    return false;
}

bool setString(std::string& f, const Value& v, std::string& e) {
    if (v.isString()) {
        f = v.asString();
        return true;
    }
    e = "expected a text, found " + v.describe();
    return false;
}

bool setVec3(Vec3& f, const Value& v, std::string& e) {
    // z is optional: [3, 4] becomes (3, 4, 0).
    float xyz[3] = {0, 0, 0};
    if (!floatList(v, 2, 3, xyz, e))
        return false;
    f = {xyz[0], xyz[1], xyz[2]};
    return true;
}

bool setVec2(Vec2& f, const Value& v, std::string& e) {
    float xy[2] = {0, 0};
    if (!floatList(v, 2, 2, xy, e))
        return false;
    f = {xy[0], xy[1]};
    return true;
}

bool setColor(Color& f, const Value& v, std::string& e) {
    // Alpha starts at 1, so a list of three numbers gives an opaque colour.
    float c[4] = {1, 1, 1, 1};
    if (v.isString()) {
        // "#rrggbb" or "#rrggbbaa"
        const std::string& s = v.asString();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            unsigned long n = std::strtoul(s.c_str() + 1, nullptr, 16);
            // Six digits are moved up to make room for a full alpha byte, so both forms unpack
            // alike: "#ff8000" becomes 0xff8000ff, which is (1, 0.502, 0, 1).
            if (s.size() == 7)
                n = (n << 8) | 0xff;
            f = {float((n >> 24) & 0xff) / 255.f, float((n >> 16) & 0xff) / 255.f,
                 float((n >> 8) & 0xff) / 255.f, float(n & 0xff) / 255.f};
            return true;
        }
        e = "expected a colour \"#rrggbb[aa]\" or [r,g,b,a], found " + v.describe();
        return false;
    }
    if (!floatList(v, 3, 4, c, e))
        return false;
    // List components are stored as given, without the division by 255 that the text form gets and
    // without clamping.
    f = {c[0], c[1], c[2], c[3]};
    return true;
}

Value getVec3(const Vec3& f) {
    return Value(Value::List{Value(f.x), Value(f.y), Value(f.z)});
}
Value getVec2(const Vec2& f) {
    return Value(Value::List{Value(f.x), Value(f.y)});
}
// A colour is written as four numbers even if it was set from text or from three numbers; setColor
// accepts that list.
Value getColor(const Color& f) {
    return Value(Value::List{Value(f.r), Value(f.g), Value(f.b), Value(f.a)});
}

bool setObjectRef(Ref<GameObject>& f, const Value& v, RefResolver* r, std::string& e) {
    if (v.isNull()) {
        f.reset();
        return true;
    }
    if (v.isObject()) {
        f = Ref<GameObject>(v.asObject());
        return true;
    }
    if (v.isComponent()) {
        // A component stands for the object it sits on. An empty component value clears the field
        // and still counts as success, like null.
        f = Ref<GameObject>(v.asComponent() ? &v.asComponent()->gameObject() : nullptr);
        return true;
    }
    if (v.isPath()) {
        if (!r) {
            e = "a path can only be resolved while a scene loads";
            return false;
        }
        GameObject* o = r->resolveObject(v.asPath().path, e);
        if (!o)
            return false;
        f = Ref<GameObject>(o);
        return true;
    }
    e = "expected an object reference {\"ref\": \"path\"} or null, found " + v.describe();
    return false;
}

// A null result has two meanings, told apart by `ok`: true means the reference is deliberately
// empty, false means the value was refused. Callers must test `ok` before using the pointer.
// `matches` carries the type test for the field, so this code need not know the type.
Component* resolveComponentValue(const Value& v, RefResolver* r, bool (*matches)(Component*),
                                 const char* typeName, bool& ok, std::string& e) {
    ok = true;
    if (v.isNull())
        return nullptr;
    if (v.isComponent()) {
        Component* c = v.asComponent();
        if (!c || matches(c))
            return c;
        ok = false;
        e = "component " + c->typeName() + " is not of the field's type";
        return nullptr;
    }
    if (v.isObject()) {
        if (GameObject* o = v.asObject()) {
            // An object value picks its first matching component in the order they are held, so
            // with two of the same type the second can only be reached by passing the component
            // itself.
            for (auto& c : o->components())
                if (matches(c.get()))
                    return c.get();
            ok = false;
            e = "object " + o->path() + " has no component of the field's type";
            return nullptr;
        }
        return nullptr;
    }
    if (v.isPath()) {
        if (!r) {
            ok = false;
            e = "a path can only be resolved while a scene loads";
            return nullptr;
        }
        Component* c = r->resolveComponent(v.asPath().path, matches, typeName, e);
        // Unlike a null value, a path that finds nothing is an error and not an empty reference.
        ok = c != nullptr;
        return c;
    }
    ok = false;
    e = "expected a component reference {\"ref\": \"path\"} or null, found " + v.describe();
    return nullptr;
}

}  // namespace mudlark::platform::detail

namespace mudlark::platform {

// A code callback takes precedence, and the target is then not looked at. Otherwise the target is
// read through its Ref, so a component destroyed since binding shows up as null and gives a
// warning and false instead of a call through a dangling pointer.
bool ActionBinding::invoke() const {
    if (code) {
        code();
        return true;
    }
    Component* c = target.get();
    if (!c) {
        log::warning("ui: a button action's target '" + operation + "' is gone");
        return false;
    }
    return c->callOperation(operation, argument);
}

Value FieldTraits<ActionBinding>::get(const ActionBinding& f) {
    Value::List l;
    l.push_back(Value(static_cast<Component*>(f.target.get())));
    l.push_back(Value(f.operation));
    l.push_back(f.argument);
    return Value(std::move(l));
}

bool FieldTraits<ActionBinding>::set(ActionBinding& f, const Value& v, RefResolver* r,
                                     std::string& e) {
    // The loader hands a binding over as [target path, component type, operation, argument].
    if (!v.isList() || v.asList().size() != 4 || !v.asList()[1].isString() ||
        !v.asList()[2].isString()) {
        e = "expected an action {\"target\", \"component\", \"operation\", \"arg\"}";
        return false;
    }
    const auto& l = v.asList();
    Component* c = nullptr;
    // A component given directly skips the lookup; the type name in the second element then serves
    // only the error messages.
    if (l[0].isComponent()) {
        c = l[0].asComponent();
    } else if (l[0].isPath()) {
        if (!r) {
            e = "a path can only be resolved while a scene loads";
            return false;
        }
        GameObject* o = r->resolveObject(l[0].asPath().path, e);
        if (!o)
            return false;
        c = r->componentByTypeName(o, l[1].asString());
        if (!c) {
            e = "object " + l[0].asPath().path + " has no component " + l[1].asString();
            return false;
        }
    } else {
        e = "an action's target must be a path";
        return false;
    }
    // Reached with null only when the value was an empty component, since a failed path lookup has
    // already returned.
    if (!c) {
        e = "an action needs a target";
        return false;
    }
    // The component reports its operations to the finder, which keeps the one with the wanted
    // name. A misspelt operation therefore fails at binding time and not at the first click.
    OperationFinder finder(l[2].asString());
    c->visit(finder);
    if (!finder.found) {
        e = "unknown operation '" + l[2].asString() + "' on " + l[1].asString();
        return false;
    }
    // The argument must fit the declared kind: 2.5 suits a Float operation but not an Int one, and
    // an operation without an argument accepts only null.
    bool argOk = (finder.op.arg == ArgKind::None && l[3].isNull()) ||
                 (finder.op.arg == ArgKind::Int && l[3].isInt()) ||
                 (finder.op.arg == ArgKind::Float && l[3].isNumber()) ||
                 (finder.op.arg == ArgKind::String && l[3].isString());
    if (!argOk) {
        e = "operation '" + l[2].asString() + "' takes " +
            (finder.op.arg == ArgKind::None    ? std::string("no argument")
             : finder.op.arg == ArgKind::Int   ? std::string("an integer")
             : finder.op.arg == ArgKind::Float ? std::string("a number")
                                               : std::string("a text")) +
            ", found " + l[3].describe();
        return false;
    }
    // Nothing is stored until every check has passed, so a refused value leaves the old binding
    // working.
    f.target = Ref<Component>(c);
    f.operation = l[2].asString();
    f.argument = l[3];
    // invoke prefers `code`, so a callback left here would hide the new target.
    f.code = nullptr;
    return true;
}

// The first field with the name wins, and later ones are ignored. Any assignment happens before
// the read, so `value` shows the field as it stands afterwards; whether the write was accepted is
// told by `assignOk`, not by `found`.
void FieldFinder::onField(const char* name, FieldAccess& access, FieldKind k) {
    if (found || name_ != name)
        return;
    found = true;
    kind = k;
    if (assign) {
        assignOk = access.set(*assign, resolver, error);
    }
    value = access.get();
}

void OperationFinder::onOperation(const char* name, const Operation& o) {
    if (found || name_ != name)
        return;
    found = true;
    // The operation is copied, so the finder's result can be read after the visit has ended.
    op = o;
}

}  // namespace mudlark::platform
