// A marker component on vehicle cameras; it has no fields and does nothing.
#pragma once

#include "platform/core/Component.h"

namespace mudlark {

class VehicleCamera : public platform::Component {};

}  // namespace mudlark
