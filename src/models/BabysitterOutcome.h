#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// How an ask to a sitter stands (`asked`) or how it ended. Written as "asked", "accepted",
// "declined", "timed_out", "cancelled", "needs_user".
enum class BabysitterOutcome { asked, accepted, declined, timedOut, cancelled, needsUser };

inline constexpr std::array<BabysitterOutcome, 6> kAllBabysitterOutcomes { BabysitterOutcome::asked,
    BabysitterOutcome::accepted, BabysitterOutcome::declined, BabysitterOutcome::timedOut,
    BabysitterOutcome::cancelled, BabysitterOutcome::needsUser };

[[nodiscard]] QString toString(BabysitterOutcome outcome);
// Only the written forms read; a case name such as "timedOut" does not.
[[nodiscard]] std::optional<BabysitterOutcome> babysitterOutcomeFromString(const QString &text);

} // namespace zarvo
