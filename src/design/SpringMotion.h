#pragma once

namespace zarvo {

// A spring as the design gives it (the response: the period of one undamped swing, in seconds,
// and the damping fraction: the share of critical damping) turned into the two figures of Qt
// Quick's SpringAnimation. That animation advances in steps of 16 ms:
//   velocity += spring * (target - value) - damping * velocity;  value += velocity * 0.016
// so a stiffness k and a damping coefficient c (unit mass) become spring = k * 0.016 and
// damping = c * 0.016, with k = (2 pi / response)^2 and c = 2 * fraction * 2 pi / response.
namespace SpringMotion {

struct Parameters {
    double spring = 0;
    double damping = 0;
};

// The step length SpringAnimation integrates with, in seconds.
inline constexpr double stepSeconds = 0.016;

// A response that is not a positive finite number gives no spring at all (spring 0: the value
// jumps to its target). A damping fraction below 0 (or not finite) counts as 0, and a fraction
// over 1 is kept (an overdamped spring).
[[nodiscard]] Parameters forResponse(double responseSeconds, double dampingFraction);

} // namespace SpringMotion
} // namespace zarvo
