// Registers every component type of the game and the engine with the registry.
#include "app/GameRegistry.h"

namespace mudlark {

void registerAllComponents() {}

}  // namespace mudlark
