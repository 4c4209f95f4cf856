/*
 * Declares the status sets of a babysitter request and of a single ask, with their text
 * conversions and open checks. The arrays feed the string readers, which can find only what is
 * listed there. Enum, array and toString() therefore have to change together.
 */
#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// Where a request stands. Open: draft, waiting, needsUser. Written in snake_case.
enum class BabysitterRequestStatus { draft, waiting, needsUser, confirmed, exhausted, cancelled };
// Where one ask stands. Open: staged, waiting, needsUser. Written in snake_case.
enum class BabysitterOutreachStatus { staged, waiting, accepted, declined, timedOut, needsUser, cancelled };

// The size is written by hand. One that is too small fails to compile, but one that is too large
// compiles and fills the spare places with the zero value, draft.
inline constexpr std::array<BabysitterRequestStatus, 6> kAllBabysitterRequestStatuses {
    BabysitterRequestStatus::draft, BabysitterRequestStatus::waiting, BabysitterRequestStatus::needsUser,
    BabysitterRequestStatus::confirmed, BabysitterRequestStatus::exhausted, BabysitterRequestStatus::cancelled
};
inline constexpr std::array<BabysitterOutreachStatus, 7> kAllBabysitterOutreachStatuses {
    BabysitterOutreachStatus::staged, BabysitterOutreachStatus::waiting, BabysitterOutreachStatus::accepted,
    BabysitterOutreachStatus::declined, BabysitterOutreachStatus::timedOut, BabysitterOutreachStatus::needsUser,
    BabysitterOutreachStatus::cancelled
};

[[nodiscard]] QString toString(BabysitterRequestStatus status);
[[nodiscard]] QString toString(BabysitterOutreachStatus status);
[[nodiscard]] std::optional<BabysitterRequestStatus> babysitterRequestStatusFromString(const QString &text);
[[nodiscard]] std::optional<BabysitterOutreachStatus> babysitterOutreachStatusFromString(const QString &text);
[[nodiscard]] bool isOpen(BabysitterRequestStatus status);
[[nodiscard]] bool isOpen(BabysitterOutreachStatus status);

} // namespace zarvo
