/*
 * Holds the settings as one JSON tree that starts as an empty object and grows by merging texts or
 * files over it, later ones winning. The typed getters share one dotted-path lookup and check the
 * stored type before converting, so a wrong type gives the fallback and does not throw.
 */
#include "platform/app/Settings.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace mudlark::platform {

struct Settings::Impl {
    nlohmann::json root = nlohmann::json::object();

    // Walks one key per dot: "a.b" finds "a" in the root, then "b" inside it. An empty path gives
    // the root itself. Array elements cannot be reached, because each step needs an object.
    const nlohmann::json* lookup(std::string_view path) const {
        const nlohmann::json* cur = &root;
        while (!path.empty()) {
            size_t dot = path.find('.');
            std::string key(path.substr(0, dot));
            path = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
            if (!cur->is_object())
                return nullptr;
            auto it = cur->find(key);
            if (it == cur->end())
                return nullptr;
            cur = &*it;
        }
        return cur;
    }
};

Settings::Settings() : impl_(std::make_unique<Impl>()) {}
Settings::~Settings() = default;
// Copies the whole tree, so later merges into one copy do not show in the other.
Settings::Settings(const Settings& o) : impl_(std::make_unique<Impl>(*o.impl_)) {}
Settings& Settings::operator=(const Settings& o) {
    *impl_ = *o.impl_;
    return *this;
}

bool Settings::mergeText(std::string_view text, std::string& error) {
    // With exceptions turned off, a syntax error comes back as a discarded value.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return false;
    }
    // Merge patch rules apply: {"a":{"c":2}} over {"a":{"b":1}} keeps both keys, an array is
    // replaced whole, and a null removes its key.
    impl_->root.merge_patch(j);
    return true;
}

bool Settings::mergeFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "settings: [" + path + "] cannot be read";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string why;
    if (!mergeText(ss.str(), why)) {
        error = "settings: [" + path + "] " + why;
        return false;
    }
    return true;
}

std::string Settings::getString(std::string_view path, std::string_view fallback) const {
    auto* j = impl_->lookup(path);
    return j && j->is_string() ? j->get<std::string>() : std::string(fallback);
}

bool Settings::getBool(std::string_view path, bool fallback) const {
    auto* j = impl_->lookup(path);
    return j && j->is_boolean() ? j->get<bool>() : fallback;
}

int64_t Settings::getInt(std::string_view path, int64_t fallback) const {
    auto* j = impl_->lookup(path);
    // A number written with a fraction, such as 2.0, is not an integer here and reads as the
    // fallback.
    return j && j->is_number_integer() ? j->get<int64_t>() : fallback;
}

double Settings::getNumber(std::string_view path, double fallback) const {
    auto* j = impl_->lookup(path);
    return j && j->is_number() ? j->get<double>() : fallback;
}

bool Settings::has(std::string_view path) const {
    return impl_->lookup(path) != nullptr;
}

std::string Settings::defaultPath() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Climbs from the executable's folder towards the root, so a binary in a nested build
        // folder still finds the nearest config above it. The root folder itself is not tried.
        for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path()) {
            if (fs::is_regular_file(dir / "config/settings.json", ec))
                return (dir / "config/settings.json").string();
        }
    }
    return std::string(MUDLARK_SOURCE_DIR) + "/config/settings.json";
}

}  // namespace mudlark::platform
