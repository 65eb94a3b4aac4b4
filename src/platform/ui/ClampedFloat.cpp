/*
 * Looks the bounds up afresh on each call, a null pointer standing for 0 (lower) or 1 (upper), and
 * clamps values between them.
 */
#include "platform/ui/ClampedFloat.h"

#include <algorithm>

namespace mudlark::platform {

float ClampedFloat::lower() const {
    float lo = lower_ ? *lower_ : 0.f;
    float hi = upper_ ? *upper_ : 1.f;
    // Bounds given as 5 and 2 read as 2..5.
    return std::min(lo, hi);
}

float ClampedFloat::upper() const {
    float lo = lower_ ? *lower_ : 0.f;
    float hi = upper_ ? *upper_ : 1.f;
    return std::max(lo, hi);
}

float ClampedFloat::clamp(float v) const {
    const float lo = lower();
    const float hi = upper();
    if (!(v > lo))
        return lo;  // NaN fails every comparison
    return v < hi ? v : hi;
}

}  // namespace mudlark::platform
