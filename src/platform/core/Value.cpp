/*
 * Renders a Value as JSON and compares two Values. Rendering visits the stored alternative and
 * recurses through lists, while object and component references become scene paths. Comparison
 * tests pairs of kinds in turn, also recursing through lists, and ends in false when no pair
 * matches.
 */
#include "platform/core/Value.h"

#include <cmath>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Text.h"
#include "platform/json/Json.h"

namespace mudlark::platform {

namespace {
// Every text written as JSON goes through one quoting, which also mends bytes that are not
// UTF-8 (a library's error text, a downloaded name), so the event stream is always valid.
std::string jsonEscape(const std::string& s) {
    return jsonQuote(s);
}
}  // namespace

std::string Value::toJson() const {
    struct V {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const {
            // JSON has no infinity or NaN, so both are written as null.
            if (!std::isfinite(d))
                return "null";
            return formatNumber(d);
        }
        std::string operator()(const std::string& s) const { return jsonEscape(s); }
        std::string operator()(const List& l) const {
            std::string out = "[";
            for (size_t i = 0; i < l.size(); ++i) {
                if (i)
                    out += ',';
                out += l[i].toJson();
            }
            out += ']';
            return out;
        }
        // Written as a plain string, so the output does not tell a path reference from text.
        std::string operator()(const PathRef& p) const { return jsonEscape(p.path); }
        std::string operator()(GameObject* o) const { return o ? jsonEscape(o->path()) : "null"; }
        // The type name after "#" tells apart components of different types on one object, as in
        // "/Canvas/Panel#Type".
        std::string operator()(Component* c) const {
            return c ? jsonEscape(c->gameObject().path() + "#" + c->typeName()) : "null";
        }
    };
    return std::visit(V{}, data);
}

std::string Value::describe() const {
    return toJson();
}

bool valuesEqual(const Value& a, const Value& b, double tolerance) {
    if (a.isNumber() && b.isNumber()) {
        // Two integers compare exactly, whatever the tolerance: with tolerance 1, 3 and 4 differ,
        // but 3 and 4.0 are equal. This also avoids the precision a double loses above 2^53.
        if (a.isInt() && b.isInt())
            return a.asInt() == b.asInt();
        return std::fabs(a.asDouble() - b.asDouble()) <= tolerance;
    }
    if (a.isBool() && b.isBool())
        return a.asBool() == b.asBool();
    if (a.isString() && b.isString())
        return a.asString() == b.asString();
    if (a.isNull() && b.isNull())
        return true;
    if (a.isList() && b.isList()) {
        const auto &la = a.asList(), &lb = b.asList();
        // Checked first because the loop indexes both lists by the length of the first.
        if (la.size() != lb.size())
            return false;
        for (size_t i = 0; i < la.size(); ++i)
            if (!valuesEqual(la[i], lb[i], tolerance))
                return false;
        return true;
    }
    // References compare by identity, so two objects with the same path still differ.
    if (a.isObject() && b.isObject())
        return a.asObject() == b.asObject();
    if (a.isComponent() && b.isComponent())
        return a.asComponent() == b.asComponent();
    // An empty reference equals null.
    if ((a.isObject() && !a.asObject() && b.isNull()) ||
        (b.isObject() && !b.asObject() && a.isNull()))
        return true;
    // An empty Ref field reads as a reference holding a null pointer, not as the null kind, so the
    // mixed pair is accepted here in either order.
    if ((a.isComponent() && !a.asComponent() && b.isNull()) ||
        (b.isComponent() && !b.asComponent() && a.isNull()))
        return true;
    return false;
}

}  // namespace mudlark::platform
