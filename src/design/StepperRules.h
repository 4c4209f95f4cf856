#pragma once

#include <QString>

#include <optional>

namespace zarvo {

// The rules of a stepper field: a whole number stepped by one within a closed range.
namespace StepperRules {

// The value in plain decimal digits (no grouping, a minus sign when negative), then one space and
// the suffix when there is one.
[[nodiscard]] QString valueText(qint64 value, const std::optional<QString> &suffix);

// Minus is possible while the value is above the lower bound, plus while it is below the upper
// bound. A value outside the range moves back towards it by one per step.
[[nodiscard]] bool canDecrement(qint64 value, qint64 lower);
[[nodiscard]] bool canIncrement(qint64 value, qint64 upper);
[[nodiscard]] qint64 decremented(qint64 value, qint64 lower);
[[nodiscard]] qint64 incremented(qint64 value, qint64 upper);

} // namespace StepperRules
} // namespace zarvo
