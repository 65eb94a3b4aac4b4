// The settings merge: any file over the shipped defaults is merged or refused, and a refused
// file changes nothing.
#include <string>

#include "FuzzTarget.h"
#include "platform/app/Settings.h"

using mudlark::platform::Settings;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Settings defaults = [] {
        Settings s;
        std::string error;
        if (!s.mergeFile(Settings::defaultPath(), error))
            __builtin_trap();
        return s;
    }();
    Settings s = defaults;
    std::string error;
    const bool merged = s.mergeText(mudlark::fuzz::text(data, size), error);
    if (merged != error.empty())
        __builtin_trap();
    if (!merged && s.getString("appIdentifier") != defaults.getString("appIdentifier"))
        __builtin_trap();
    (void)s.getBool("crossPromo.logOn");
    (void)s.getInt("http.totalTimeoutMs");
    (void)s.has("ads.admobAppId");
    return 0;
}
