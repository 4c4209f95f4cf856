#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// The figures of the analytics dashboard as text. Pure; every call makes its own formatter.
namespace PrecogFormat {

// The value as a whole number when it lies within 0.05 of one (halves away from zero, never
// "-0"), else with one decimal and "." whatever the locale. NaN and the infinities print as
// "nan", "inf" and "-inf"; a value too large for 64 bits prints in the one-decimal form.
[[nodiscard]] QString trim(double value);
// Below 10,000 (negatives included) the locale's grouped digits; then "12.3K"; from a million
// "1.2M" (999,999 gives "1000K").
[[nodiscard]] QString compactNumber(qint64 value);
// The hour (clamped to 0...23, none as 0) as a short 12-hour clock text, lower-cased: "9pm".
[[nodiscard]] QString hourText(std::optional<qint64> hour);

} // namespace PrecogFormat
} // namespace zarvo
