// A float that always reads within its bounds: an image's fill amount (0..1), a slider's value
// (minValue..maxValue).
//
// Writes through code (`image.fillAmount = 1.5f`), the scene loader and the automation runner
// all clamp, and reads clamp again, so bounds that change after a write still hold. NaN reads as
// the lower bound. The bounds are either 0..1 or read through pointers to the owner's own fields,
// so the type cannot be copied (a copy would read another object's bounds); assigning one to
// another copies the value only.
#pragma once

#include <string>

#include "platform/core/Reflect.h"

namespace mudlark::platform {

class ClampedFloat {
public:
    explicit ClampedFloat(float value = 0, const float* lower = nullptr,
                          const float* upper = nullptr)
        : lower_(lower), upper_(upper) {
        value_ = clamp(value);
    }
    ClampedFloat(const ClampedFloat&) = delete;
    ClampedFloat& operator=(const ClampedFloat& other) { return *this = float(other); }
    ClampedFloat& operator=(float value) {
        value_ = clamp(value);
        return *this;
    }
    ClampedFloat& operator+=(float delta) { return *this = float(*this) + delta; }
    ClampedFloat& operator-=(float delta) { return *this = float(*this) - delta; }

    operator float() const { return clamp(value_); }
    float get() const { return clamp(value_); }

    // The bounds in force; a reversed pair (lower above upper) is read the right way round.
    float lower() const;
    float upper() const;

private:
    float clamp(float v) const;

    float value_ = 0;
    const float* lower_;
    const float* upper_;
};

template <>
struct FieldTraits<ClampedFloat> {
    static Value get(const ClampedFloat& f) { return Value(f.get()); }
    static bool set(ClampedFloat& f, const Value& v, RefResolver*, std::string& e) {
        float x = 0;
        if (!detail::setFloat(x, v, e))
            return false;
        f = x;
        return true;
    }
};

}  // namespace mudlark::platform
