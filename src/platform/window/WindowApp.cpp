#include "platform/window/WindowApp.h"

#include <cstdio>
#include <cstdlib>

namespace mudlark::platform {

bool displayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

int runWindowed(Engine&, const WindowOptions&) {
    std::fprintf(stderr, "mudlark: this build has no window backend yet; use --headless or --demo\n");
    return 1;
}

}  // namespace mudlark::platform
