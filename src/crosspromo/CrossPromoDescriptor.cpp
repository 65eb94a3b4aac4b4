/*
 * Converts a descriptor to the nested list form used by component fields, and back. Reading the
 * field applies no checks. Writing checks the shape, the number ranges and the text types while
 * filling a local descriptor, and replaces the target only once the whole list has passed, so a
 * refused value leaves the old descriptor in place.
 */
#include "crosspromo/CrossPromoDescriptor.h"

#include <limits>

#include "platform/log/Log.h"

namespace mudlark {

using platform::Value;

void CrossPromoDescriptor::Print() const {
    platform::log::info("Version: " + std::to_string(Version) +
                        ", AppsCount: " + std::to_string(AppsCount));
}

namespace {

Value optionalText(const std::optional<std::string>& s) {
    return s ? Value(*s) : Value();
}

// Keeps absent apart from empty: null clears the text, while "" stores an empty one.
bool readOptionalText(std::optional<std::string>& out, const Value& v) {
    if (v.isNull()) {
        out.reset();
        return true;
    }
    if (!v.isString())
        return false;
    out = v.asString();
    return true;
}

// The range is tested in 64 bits before narrowing, so 2147483648 is refused rather than turned
// into another number.
bool readInt32(int& out, const Value& v) {
    if (!v.isInt())
        return false;
    const int64_t i = v.asInt();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
        return false;
    out = int(i);
    return true;
}

}  // namespace

Value descriptorToValue(const std::optional<CrossPromoDescriptor>& desc) {
    if (!desc)
        return {};
    Value::List items;
    items.reserve(desc->Items.size());
    for (const AppItem& item : desc->Items)
        items.push_back(Value(Value::List{optionalText(item.AppTitle), optionalText(item.IconUrl),
                                          optionalText(item.Id)}));
    return Value(
        Value::List{Value(desc->Version), Value(desc->AppsCount), Value(std::move(items))});
}

bool descriptorFromValue(std::optional<CrossPromoDescriptor>& desc, const Value& v,
                         std::string& error) {
    if (v.isNull()) {
        desc.reset();
        return true;
    }
    static constexpr const char* Expected =
        "expected null or [Version, AppsCount, [[AppTitle, IconUrl, Id], ...]]";
    CrossPromoDescriptor d;
    // The size test must stay ahead of the indexing. AppsCount is not compared with the list: [1,
    // 5, []] is accepted with AppsCount 5 and no items, so code that indexes Items must check its
    // size too.
    if (!v.isList() || v.asList().size() != 3 || !readInt32(d.Version, v.asList()[0]) ||
        !readInt32(d.AppsCount, v.asList()[1]) || !v.asList()[2].isList()) {
        error = Expected;
        return false;
    }
    for (const Value& iv : v.asList()[2].asList()) {
        AppItem item;
        if (!iv.isList() || iv.asList().size() != 3 ||
            !readOptionalText(item.AppTitle, iv.asList()[0]) ||
            !readOptionalText(item.IconUrl, iv.asList()[1]) ||
            !readOptionalText(item.Id, iv.asList()[2])) {
            error = Expected;
            return false;
        }
        d.Items.push_back(std::move(item));
    }
    desc = std::move(d);
    return true;
}

}  // namespace mudlark
