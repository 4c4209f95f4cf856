/*
 * Converts a spring's response and damping fraction into the two figures of SpringAnimation.
 */
#include "design/SpringMotion.h"

#include <cmath>
#include <numbers>

namespace zarvo::SpringMotion {

Parameters forResponse(double responseSeconds, double dampingFraction)
{
    if (!std::isfinite(responseSeconds) || responseSeconds <= 0)
        return {};
    const double fraction = std::isfinite(dampingFraction) && dampingFraction > 0 ? dampingFraction : 0;
    const double omega = 2 * std::numbers::pi / responseSeconds;
    // For 0.5 s and fraction 1, omega is about 12.57, giving spring 2.53 and damping 0.40.
    return { omega * omega * stepSeconds, 2 * fraction * omega * stepSeconds };
}

} // namespace zarvo::SpringMotion
