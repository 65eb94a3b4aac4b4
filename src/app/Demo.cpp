#include "app/Demo.h"

namespace mudlark {

std::string demoScript() {
    return R"(# The engine's own scenes: a counter that ticks, and a scene switch.
wait 2
expect scene "Splash"
quit
)";
}

}  // namespace mudlark
