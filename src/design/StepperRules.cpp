/*
 * Formats a stepper's value and moves it by one, holding the result to the bound that lies in the
 * direction of the step.
 */
#include "design/StepperRules.h"

#include <algorithm>
#include <limits>

namespace zarvo::StepperRules {

QString valueText(qint64 value, const std::optional<QString> &suffix)
{
    QString text = QString::number(value);
    if (suffix)
        text += QLatin1Char(' ') + *suffix;
    return text;
}

bool canDecrement(qint64 value, qint64 lower)
{
    return value > lower;
}

bool canIncrement(qint64 value, qint64 upper)
{
    return value < upper;
}

qint64 decremented(qint64 value, qint64 lower)
{
    // Subtracting one from the smallest qint64 would be signed overflow, which is undefined.
    if (value == std::numeric_limits<qint64>::min())
        return value;
    return std::max(lower, value - 1);
}

qint64 incremented(qint64 value, qint64 upper)
{
    if (value == std::numeric_limits<qint64>::max())
        return value;
    return std::min(upper, value + 1);
}

} // namespace zarvo::StepperRules
