// Settings as a flat map from dotted paths to leaf values, plus the set of paths that are
// objects. Merging walks the new document (its depth bounded by the JSON reader) and checks
// every key against the value it replaces before changing anything.
#include "platform/app/Settings.h"

#include <filesystem>
#include <map>
#include <set>

#include "platform/files/Files.h"
#include "platform/json/Json.h"

namespace mudlark::platform {

namespace {

// A settings file is a few hundred bytes; anything near this is not one.
constexpr size_t MaxSettingsBytes = 1 << 20;

// The phrases are written to fit "must be X, not Y" in the messages check builds.
const char* kindName(const JsonValue& v) {
    if (v.isObject())
        return "an object";
    if (v.isArray())
        return "a list";
    if (v.isString())
        return "a text";
    if (v.isNumber())
        return "a number";
    if (v.isBool())
        return "true or false";
    return "null";
}

// Objects and null are left out on purpose: check deals with both before it gets here. Whole and
// fractional numbers are the same kind, so 2.5 may replace 1.
bool sameKind(const JsonValue& a, const JsonValue& b) {
    return (a.isString() && b.isString()) || (a.isNumber() && b.isNumber()) ||
           (a.isBool() && b.isBool()) || (a.isArray() && b.isArray());
}

}  // namespace

// Merging {"ads": {"standIn": "off"}} stores the object path "ads" and the leaf "ads.standIn". The
// transparent comparators let the getters look up a string_view without building a string.
struct Settings::Impl {
    std::map<std::string, JsonValue, std::less<>> leaves;
    std::set<std::string, std::less<>> objects;

    static std::string join(const std::string& prefix, std::string_view key) {
        return prefix.empty() ? std::string(key) : prefix + "." + std::string(key);
    }

    // The first key of `patch` whose value has another type than the value it replaces.
    bool check(const JsonValue& patch, const std::string& prefix, std::string& error) const {
        // Compares the patch with what is stored and changes nothing. A path not stored yet may
        // take any kind. With "ads.standIn" holding a text, a patch setting it to true fails with
        // "'ads.standIn' must be a text, not true or false".
        for (const auto& [key, value] : patch.members()) {
            const std::string path = join(prefix, key);
            // Since null passes for any kind, a setting can change its type in two merges: one
            // that removes it, then one that sets it anew.
            if (value.isNull())
                continue;  // removes the key
            const bool wasObject = objects.count(path) > 0;
            const auto leaf = leaves.find(path);
            if (value.isObject()) {
                if (leaf != leaves.end()) {
                    error = "'" + path + "' must be " + kindName(leaf->second) + ", not an object";
                    return false;
                }
                if (!check(value, path, error))
                    return false;
            } else if (wasObject) {
                error = "'" + path + "' must be an object, not " + kindName(value);
                return false;
            } else if (leaf != leaves.end() && !sameKind(leaf->second, value)) {
                error =
                    "'" + path + "' must be " + kindName(leaf->second) + ", not " + kindName(value);
                return false;
            }
        }
        return true;
    }

    void erase(const std::string& path) {
        leaves.erase(path);
        objects.erase(path);
        // The trailing dot limits the sweep to real descendants: erasing "ads" takes "ads.standIn"
        // with it but leaves "adsExtra". Erasing a path that is not stored does nothing.
        const std::string below = path + ".";
        std::erase_if(leaves, [&](const auto& e) { return e.first.starts_with(below); });
        std::erase_if(objects, [&](const std::string& o) { return o.starts_with(below); });
    }

    // Relies on check having accepted the same patch, as it does no type tests of its own. Keys
    // the patch does not mention keep their values, and a list is replaced whole, not joined with
    // the old one.
    void apply(const JsonValue& patch, const std::string& prefix) {
        for (const auto& [key, value] : patch.members()) {
            const std::string path = join(prefix, key);
            if (value.isNull()) {
                erase(path);
            } else if (value.isObject()) {
                // Recorded even when it has no members, so has() finds an empty object.
                objects.insert(path);
                apply(value, path);
            } else {
                leaves[path] = value;
            }
        }
    }
};

Settings::Settings() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the implementation needs its complete type.
Settings::~Settings() = default;
// Copies are deep: merging into one Settings leaves the other as it was.
Settings::Settings(const Settings& o) : impl_(std::make_unique<Impl>(*o.impl_)) {}
Settings& Settings::operator=(const Settings& o) {
    *impl_ = *o.impl_;
    return *this;
}

// All or nothing: every refusal returns before apply, so a failed merge leaves the settings
// untouched and `error` says why.
bool Settings::mergeText(std::string_view text, std::string& error) {
    if (text.size() > MaxSettingsBytes) {
        error = "larger than " + std::to_string(MaxSettingsBytes) + " bytes";
        return false;
    }
    const JsonParseResult parsed = JsonValue::parse(text);
    if (!parsed.value) {
        error = "not JSON: " + parsed.error;
        return false;
    }
    if (!parsed.value->isObject()) {
        error = "not a JSON object";
        return false;
    }
    if (!impl_->check(*parsed.value, "", error))
        return false;
    impl_->apply(*parsed.value, "");
    return true;
}

// Adds the file's path to whatever reason the reader or mergeText gives; the size limit is passed
// on so that the reader can enforce it too.
bool Settings::mergeFile(const std::string& path, std::string& error) {
    std::string why;
    const std::optional<std::string> text = readWholeFile(path, MaxSettingsBytes, why);
    if (!text) {
        error = "settings: [" + path + "] " + why;
        return false;
    }
    if (!mergeText(*text, why)) {
        error = "settings: [" + path + "] " + why;
        return false;
    }
    return true;
}

// The fallback covers a missing path, a path that is an object and a leaf of another type, so a
// caller cannot tell these apart; has() tells whether the path exists.
std::string Settings::getString(std::string_view path, std::string_view fallback) const {
    const auto it = impl_->leaves.find(path);
    return it != impl_->leaves.end() ? it->second.asString().value_or(std::string(fallback))
                                     : std::string(fallback);
}

bool Settings::getBool(std::string_view path, bool fallback) const {
    const auto it = impl_->leaves.find(path);
    return it != impl_->leaves.end() ? it->second.asBool().value_or(fallback) : fallback;
}

int64_t Settings::getInt(std::string_view path, int64_t fallback) const {
    const auto it = impl_->leaves.find(path);
    // The isInteger test guards the dereference, and a value such as 2.5 gives the fallback
    // instead of being truncated.
    return it != impl_->leaves.end() && it->second.isInteger() ? *it->second.asInt() : fallback;
}

double Settings::getNumber(std::string_view path, double fallback) const {
    const auto it = impl_->leaves.find(path);
    return it != impl_->leaves.end() ? it->second.asNumber().value_or(fallback) : fallback;
}

bool Settings::has(std::string_view path) const {
    // The empty path stands for the root object, which exists even before any merge.
    return path.empty() || impl_->leaves.count(path) > 0 || impl_->objects.count(path) > 0;
}

std::string Settings::defaultPath() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Climbs from the executable's folder and takes the nearest match: for /opt/game/bin/app
        // it tries /opt/game/bin, /opt/game, then /opt, but not the root itself. The error code
        // keeps an unreadable folder from throwing.
        for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path()) {
            if (fs::is_regular_file(dir / "config/settings.json", ec))
                return (dir / "config/settings.json").string();
        }
    }
    // Falls back to the source tree without testing that the file exists, so the caller finds out
    // when it reads it.
    return std::string(MUDLARK_SOURCE_DIR) + "/config/settings.json";
}

}  // namespace mudlark::platform
