/*
 * Resolves text references such as "HudCameraScript.Cars[2].x" to a value and, where writing is
 * allowed, a function that assigns it. resolveRef splits the text into tokens, picks a starting
 * point from the class name (a live component or a class-wide field), then follows one token after
 * another through lists, components and objects. Fields are reached by name through FieldFinder
 * visitors, and the setters hold Ref handles, which they test before each write since the target
 * may be gone by then. Failures come back as an empty result with a message in error.
 */
#include "app/RefPath.h"

#include <cctype>
#include <cstdlib>

#include "platform/render/Animation.h"
#include "platform/scene/Registry.h"

namespace mudlark {

using namespace platform;

// Finds the component a class name stands for. The class's registered instance comes first, then
// the first enabled component on an active object, then any component of the class, even a
// disabled one. The result is null when the class is unknown or nothing matches.
Component* findLiveComponent(Engine& engine, const std::string& className) {
    const Registry::Entry* entry = Registry::global().find(className);
    if (!entry)
        return nullptr;
    if (entry->instance) {
        // The registry is global, so the instance counts only if it belongs to the engine asked
        // about.
        if (Component* c = entry->instance(); c && c->gameObject().engine() == &engine)
            return c;
    }
    Component* active = nullptr;
    Component* any = nullptr;
    engine.forEachObject([&](GameObject& o) {
        // The walk is not stopped from here, so once an active match is found the remaining
        // objects are passed over quickly.
        if (active)
            return;
        for (auto& c : o.components()) {
            if (c->typeName() != className)
                continue;
            if (!any)
                any = c.get();
            if (!active && o.activeInHierarchy() && c->enabled())
                active = c.get();
        }
    });
    return active ? active : any;
}

namespace {

// One step of a reference: a name, or a list index with name left empty.
struct Token {
    enum Kind { Name, Index } kind;
    std::string name;
    long index = 0;
};

// Splits a reference into tokens: "HudCameraScript.Cars[2]" becomes the names HudCameraScript and
// Cars and the index 2. On success the first token is a name, which resolveRef relies on when it
// reads tokens[0].
bool tokenize(const std::string& ref, std::vector<Token>& out, std::string& error) {
    size_t i = 0;
    auto readName = [&]() {
        std::string n;
        // isalnum is undefined for negative values, which a plain char can hold for bytes outside
        // ASCII; hence the cast.
        while (i < ref.size() && (std::isalnum((unsigned char)ref[i]) || ref[i] == '_'))
            n += ref[i++];
        return n;
    };
    std::string first = readName();
    if (first.empty()) {
        error = "a reference starts with a class name";
        return false;
    }
    out.push_back({Token::Name, first});
    while (i < ref.size()) {
        if (ref[i] == '.') {
            ++i;
            std::string n = readName();
            if (n.empty()) {
                error = "expected a name after '.' at " + std::to_string(i);
                return false;
            }
            out.push_back({Token::Name, n});
        } else if (ref[i] == '[') {
            ++i;
            size_t close = ref.find(']', i);
            if (close == std::string::npos) {
                error = "a '[' is not closed";
                return false;
            }
            std::string num = ref.substr(i, close - i);
            char* end = nullptr;
            long idx = std::strtol(num.c_str(), &end, 10);
            // Refuses "[]", "[2x]" and "[-1]". As no negative index gets through, resolveRef can
            // cast to size_t.
            if (num.empty() || *end || idx < 0) {
                error = "expected an index in [" + num + "]";
                return false;
            }
            out.push_back({Token::Index, "", idx});
            i = close + 1;
        } else {
            error = std::string("unexpected '") + ref[i] + "'";
            return false;
        }
    }
    return true;
}

// Reads a field by letting the component show its fields to a FieldFinder. When found is false the
// returned value means nothing, so callers test the flag first.
Value fieldOf(Component& c, const std::string& name, bool& found, FieldKind* kind = nullptr) {
    FieldFinder f(name);
    c.visit(f);
    found = f.found;
    if (kind)
        *kind = f.kind;
    return f.value;
}

// Returns a setter that looks the field up again by name on each call instead of keeping a pointer
// into the component. The visitor carries the new value and reports through assignOk whether it
// was taken.
std::function<bool(const Value&, std::string&)> fieldSetter(Component* c, std::string name) {
    Ref<Component> ref(c);
    return [ref, name](const Value& v, std::string& error) {
        Component* comp = ref.get();
        if (!comp) {
            error = "the component is gone";
            return false;
        }
        FieldFinder f(name);
        f.assign = &v;
        comp->visit(f);
        if (!f.assignOk)
            error = f.error;
        return f.assignOk;
    };
}

// A field of any component on the object, in component order.
bool componentField(GameObject& o, const std::string& field, ResolvedRef& out) {
    // The first component with such a field wins. A private field can be read but gets no setter,
    // so the reference is read-only.
    for (auto& c : o.components()) {
        bool found = false;
        FieldKind kind;
        Value v = fieldOf(*c, field, found, &kind);
        if (found) {
            out.value = v;
            if (kind != FieldKind::Private)
                out.assign = fieldSetter(c.get(), field);
            return true;
        }
    }
    return false;
}

// Looks a name up on an object in a fixed order: built-in properties, then component fields, then
// a component's type name. A built-in name such as "x" or "tag" therefore hides a field of the
// same name. Properties that leave out.assign unset are read-only.
bool objectProperty(GameObject& o, const std::string& name, ResolvedRef& out, std::string& error) {
    Ref<GameObject> ref(&o);
    Vec3 p = o.transform().position();
    Vec3 s = o.transform().localScale();
    auto axisSetter = [ref](int axis, bool scale) {
        return [ref, axis, scale](const Value& v, std::string& e) {
            if (!ref) {
                e = "the object is gone";
                return false;
            }
            if (!v.isNumber()) {
                e = "expected a number";
                return false;
            }
            // Reads the vector afresh when the setter runs and changes one axis, so setting x and
            // then y keeps both changes.
            Transform& t = ref->transform();
            Vec3 cur = scale ? t.localScale() : t.position();
            float f = float(v.asDouble());
            (axis == 0 ? cur.x : axis == 1 ? cur.y : cur.z) = f;
            if (scale)
                t.setLocalScale(cur);
            else
                t.setPosition(cur);
            return true;
        };
    };
    if (name == "active") {
        out.value = Value(o.activeInHierarchy());
        out.assign = [ref](const Value& v, std::string& e) {
            if (!ref)
                return e = "the object is gone", false;
            if (!v.isBool())
                return e = "expected true or false", false;
            ref->setActive(v.asBool());
            return true;
        };
        return true;
    }
    if (name == "name")
        return out.value = Value(o.name()), true;
    if (name == "tag")
        return out.value = Value(o.tag()), true;
    if (name == "x")
        return out.value = Value(p.x), out.assign = axisSetter(0, false), true;
    if (name == "y")
        return out.value = Value(p.y), out.assign = axisSetter(1, false), true;
    if (name == "z")
        return out.value = Value(p.z), out.assign = axisSetter(2, false), true;
    // The angles can be read but not set.
    if (name == "rx" || name == "ry" || name == "rz") {
        const Vec3 e = o.transform().eulerAngles();
        return out.value = Value(name == "rx" ? e.x : name == "ry" ? e.y : e.z), true;
    }
    // With no Animation on the object, the name falls through to the field search below.
    if (name == "clip") {
        // The animation's clip, before any other component's field of that name (a sound's).
        if (auto* animation = o.getComponent<Animation>())
            return out.value = Value(animation->clip), true;
    }
    if (name == "sx")
        return out.value = Value(s.x), out.assign = axisSetter(0, true), true;
    if (name == "sy")
        return out.value = Value(s.y), out.assign = axisSetter(1, true), true;
    if (name == "sz")
        return out.value = Value(s.z), out.assign = axisSetter(2, true), true;
    // Picks one coordinate out of the anchoredPosition list. No setter is passed on, because the
    // field's own would assign the whole list.
    if (name == "ax" || name == "ay") {
        ResolvedRef anchored;
        if (!componentField(o, "anchoredPosition", anchored) || !anchored.value.isList() ||
            anchored.value.asList().size() < 2) {
            error = o.path() + " has no anchored position";
            return false;
        }
        out.value = anchored.value.asList()[name == "ax" ? 0 : 1];
        return true;
    }
    if (name == "count")
        return out.value = Value(int(o.children().size())), true;
    // Short names for scripts: "fov" reads fieldOfView. Entries with the same word on both sides
    // leave the name as it is.
    static const std::pair<const char*, const char*> aliases[] = {
        {"fov", "fieldOfView"}, {"kinematic", "isKinematic"},
        {"fill", "fill"},       {"value", "value"},
        {"text", "text"},       {"interactable", "interactable"}};
    std::string field = name;
    for (auto& [a, f] : aliases)
        if (name == a)
            field = f;
    if (componentField(o, field, out))
        return true;
    // If the alias led nowhere, the name is tried as written, for a component whose field really
    // is called "fov".
    if (field != name && componentField(o, name, out))
        return true;
    // Lets a path step across to another component on the same object by its type name.
    if (Component* c = o.componentByTypeName(name))
        return out.value = Value(c), true;
    error = o.path() + " has no property or field '" + name + "'";
    return false;
}

// A class-wide field that the live component's own visit does not list.
bool classWideOnly(Component& live, const Registry::Entry& entry, const std::string& field) {
    // The answer is true only if the class lists the field and the live component does not;
    // resolveRef then reads it from the class even though a component exists.
    if (!entry.visitClass)
        return false;
    bool found = false;
    fieldOf(live, field, found);
    if (found)
        return false;
    FieldFinder f(field);
    entry.visitClass(f);
    return f.found;
}

}  // namespace

std::optional<ResolvedRef> resolveRef(Engine& engine, const std::string& ref, std::string& error) {
    std::vector<Token> tokens;
    if (!tokenize(ref, tokens, error))
        return std::nullopt;
    const std::string& className = tokens[0].name;
    const Registry::Entry* entry = Registry::global().find(className);
    if (!entry) {
        error = "no component class '" + className + "'";
        return std::nullopt;
    }
    ResolvedRef cur;
    Component* live = findLiveComponent(engine, className);
    size_t i = 1;
    // A bare class name, or one followed directly by an index, stands for the component itself and
    // so needs a live one.
    if (tokens.size() < 2 || tokens[1].kind != Token::Name) {
        if (!live) {
            error = "no live " + className + " in the scene '" + engine.activeSceneName() + "'";
            return std::nullopt;
        }
        cur.value = Value(live);
    } else if (live && !classWideOnly(*live, *entry, tokens[1].name)) {
        cur.value = Value(live);
    } else if (entry->visitClass) {
        // Class-wide fields need no live component.
        FieldFinder f(tokens[1].name);
        entry->visitClass(f);
        // Happens only without a live component, since classWideOnly has otherwise just found the
        // field; that is why the message speaks of the missing component.
        if (!f.found) {
            error = "no live " + className + " in the scene '" + engine.activeSceneName() + "'";
            return std::nullopt;
        }
        cur.value = f.value;
        std::string fieldName = tokens[1].name;
        auto visitClass = entry->visitClass;
        cur.assign = [visitClass, fieldName](const Value& v, std::string& e) {
            FieldFinder s(fieldName);
            s.assign = &v;
            visitClass(s);
            if (!s.assignOk)
                e = s.error;
            return s.assignOk;
        };
        // The field name is already used up, so the walk starts at the token after it.
        i = 2;
    } else {
        error = "no live " + className + " in the scene '" + engine.activeSceneName() + "'";
        return std::nullopt;
    }

    // Each step builds next from nothing and replaces cur with it, so a setter from an earlier
    // step never carries over. After "Cars[2]", for example, the list's setter is gone and the
    // element is read-only.
    for (; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        const Value v = cur.value;
        ResolvedRef next;
        if (t.kind == Token::Index) {
            if (!v.isList()) {
                error = "[" + std::to_string(t.index) + "] needs a list, found " + v.describe();
                return std::nullopt;
            }
            if (size_t(t.index) >= v.asList().size()) {
                error = "index " + std::to_string(t.index) + " is past the end of a list of " +
                        std::to_string(v.asList().size());
                return std::nullopt;
            }
            next.value = v.asList()[size_t(t.index)];
            cur = next;
            continue;
        }
        // Tested before the kinds of value, so "child" is never looked up as a field. It takes two
        // tokens, the word and its index.
        if (t.name == "child") {
            if (i + 1 >= tokens.size() || tokens[i + 1].kind != Token::Index) {
                error = ".child needs an index: .child[I]";
                return std::nullopt;
            }
            GameObject* o = v.isObject()                         ? v.asObject()
                            : v.isComponent() && v.asComponent() ? &v.asComponent()->gameObject()
                                                                 : nullptr;
            if (!o) {
                error = ".child needs an object, found " + v.describe();
                return std::nullopt;
            }
            long idx = tokens[i + 1].index;
            GameObject* ch = o->child(size_t(idx));
            if (!ch) {
                error = o->path() + " has no child " + std::to_string(idx) + " (it has " +
                        std::to_string(o->children().size()) + ")";
                return std::nullopt;
            }
            next.value = Value(ch);
            cur = next;
            // Steps over the index token, which was read above.
            ++i;
            continue;
        }
        if (v.isList()) {
            if (t.name != "count") {
                error = "a list has only .count, not ." + t.name;
                return std::nullopt;
            }
            next.value = Value(int(v.asList().size()));
            cur = next;
            continue;
        }
        // The component's own fields come first, then its enabled flag, then the properties of its
        // object. A component with a field "x" thus hides the object's position x.
        if (v.isComponent()) {
            Component* c = v.asComponent();
            if (!c) {
                error = "the reference before ." + t.name + " is empty";
                return std::nullopt;
            }
            bool found = false;
            FieldKind kind;
            Value fv = fieldOf(*c, t.name, found, &kind);
            if (found) {
                next.value = fv;
                if (kind != FieldKind::Private)
                    next.assign = fieldSetter(c, t.name);
            } else if (t.name == "enabled") {
                next.value = Value(c->enabled());
                Ref<Component> r(c);
                next.assign = [r](const Value& nv, std::string& e) {
                    if (!r)
                        return e = "the component is gone", false;
                    if (!nv.isBool())
                        return e = "expected true or false", false;
                    r->setEnabled(nv.asBool());
                    return true;
                };
            } else if (!objectProperty(c->gameObject(), t.name, next, error)) {
                // objectProperty has already put its reason in error, which is kept in brackets
                // inside the new message.
                error = c->typeName() + " has no field '" + t.name + "' (" + error + ")";
                return std::nullopt;
            }
            cur = next;
            continue;
        }
        if (v.isObject()) {
            GameObject* o = v.asObject();
            if (!o) {
                error = "the reference before ." + t.name + " is empty";
                return std::nullopt;
            }
            if (!objectProperty(*o, t.name, next, error))
                return std::nullopt;
            cur = next;
            continue;
        }
        error = "." + t.name + " needs an object or a component, found " + v.describe();
        return std::nullopt;
    }
    return cur;
}

// Gives a script word its type by trying the narrowest reading first: "12" is an integer, "1.5"
// stops strtoll at the point and becomes a double, and "Crash" stays text. Quotes switch this off,
// so a quoted 1 or true remains text.
Value parseScriptValue(const std::string& text, bool quoted) {
    if (quoted)
        return Value(text);
    if (text == "true")
        return Value(true);
    if (text == "false")
        return Value(false);
    if (text == "null")
        return {};
    char* end = nullptr;
    long long i = std::strtoll(text.c_str(), &end, 10);
    // For an empty word strtoll also stops at the terminator, so without the first test it would
    // turn into 0.
    if (!text.empty() && *end == 0)
        return Value(int64_t(i));
    double d = std::strtod(text.c_str(), &end);
    if (!text.empty() && *end == 0)
        return Value(d);
    return Value(text);
}

}  // namespace mudlark
