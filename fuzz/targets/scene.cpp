// The scene reader and validator over any file, with every game component registered.
#include <string>

#include "FuzzTarget.h"
#include "app/GameRegistry.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (mudlark::registerAllComponents(), true);
    (void)registered;
    const mudlark::fuzz::QuietLog quiet;
    const auto result =
        mudlark::platform::buildScene(std::string(mudlark::fuzz::text(data, size)), "fuzz.json",
                                      mudlark::platform::Registry::global());
    if (!result.scene && result.errors.empty())
        __builtin_trap();  // a refusal always says why
    return 0;
}
