// Easing curves: map linear progress v in 0..1 to eased progress.
//
// Plain stateless functions, usable on their own or by the tween engine. Every curve maps
// 0 to exactly 0 and 1 to exactly 1, and clamps v to 0..1 first (NaN reads as 0). The
// results may leave 0..1 in between (spring and elastic curves overshoot).
#pragma once

namespace mudlark::platform {

using EaseFunction = float (*)(float v);

float easeLinear(float v);

// -(cos(pi v) - 1) / 2: slow start, slow end.
float easeInOutSine(float v);

// Rises past 1 (a peak of about 1.084 at v = 0.58), then wobbles and settles on 1:
// (sin(v pi (0.2 + 2.5 v^3)) (1 - v)^2.2 + v) (1 + 1.2 (1 - v)).
float easeSpring(float v);

// Penner's elastic curves with period 0.3: the out curve springs past 1 right away and rings
// down to 1; the in curve is its mirror image, ringing around 0 before shooting to 1.
float easeInElastic(float v);
float easeOutElastic(float v);

}  // namespace mudlark::platform
