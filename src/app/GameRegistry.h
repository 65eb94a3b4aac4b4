// Registers every component type of the engine and the game, once, before any scene loads.
#pragma once

namespace mudlark {

void registerAllComponents();

}  // namespace mudlark
