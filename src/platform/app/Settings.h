// Build settings: config/settings.json, with --settings FILE merged over it. Nothing that a
// setting holds is built into code.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace mudlark::platform {

class Settings {
public:
    Settings();
    ~Settings();
    Settings(const Settings&);
    Settings& operator=(const Settings&);

    // Reads a JSON object from `path` and merges its keys over the current ones (objects merge
    // key by key). False, with `error`, when the file cannot be read or is not a JSON object.
    bool mergeFile(const std::string& path, std::string& error);
    bool mergeText(std::string_view json, std::string& error);

    // Dotted paths: "crossPromo.descriptorUrl". Absent or mistyped reads as the fallback.
    std::string getString(std::string_view path, std::string_view fallback = "") const;
    bool getBool(std::string_view path, bool fallback = false) const;
    int64_t getInt(std::string_view path, int64_t fallback = 0) const;
    double getNumber(std::string_view path, double fallback = 0) const;
    bool has(std::string_view path) const;

    // The default settings file of this checkout or install.
    static std::string defaultPath();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace mudlark::platform
