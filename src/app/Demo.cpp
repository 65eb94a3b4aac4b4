#include "app/Demo.h"

namespace mudlark {

std::string demoScript() {
    return R"(# From the splash, through the loading screen, to the main menu.
until scene "Main Menu" 10
wait 2
quit
)";
}

}  // namespace mudlark
