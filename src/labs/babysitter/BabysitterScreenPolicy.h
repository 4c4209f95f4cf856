#pragma once

#include "labs/babysitter/BabysitterRequest.h"
#include "models/BabysitterProfile.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace zarvo {

// The Babysitter screen's pure decisions: the quarter-hour schedule arithmetic of the new
// request form (local time), the asking order, and the texts of the request and stats panels.
namespace BabysitterScreenPolicy {

inline constexpr qint64 kDefaultLengthSeconds = 10'800;

[[nodiscard]] int minutesFromMidnight(const QDateTime &when);
// Up to the next quarter hour, seconds dropped: 09:00:40 gives 09:00, 09:01 gives 09:15, 23:46
// gives 00:00 of the next day.
[[nodiscard]] QDateTime roundedUpToQuarterHour(const QDateTime &when);
// The day of `day` at m minutes after its midnight.
[[nodiscard]] QDateTime atMinutes(const QDate &day, int minutes);

struct Window {
    QDateTime startsAt;
    QDateTime endsAt;
    friend bool operator==(const Window &, const Window &) = default;
};
// The start rounded up to the quarter hour, lasting three hours.
[[nodiscard]] Window normalized(const Window &window);
// A new start on the same day; the end follows three hours later.
[[nodiscard]] Window withStartMinutes(const Window &window, int minutes);
// A new end on the start's day, or the next day when it is not after the start.
[[nodiscard]] Window withEndMinutes(const Window &window, int minutes);
// Both times moved to another day; an end on the day after the start stays on the day after.
[[nodiscard]] Window withDay(const Window &window, const QDate &day);
[[nodiscard]] bool sameDay(const QDateTime &a, const QDateTime &b);

// The asking order after a roster change: the active sitters in roster order (reset), or the
// current order kept for those still active with newcomers appended.
[[nodiscard]] QStringList syncedOrder(const QStringList &current, const QStringList &active, bool reset);
[[nodiscard]] QStringList moved(const QStringList &order, const QString &id, int delta);

// "<rate> · <handle>", or the handle alone without a rate.
[[nodiscard]] QString rosterSubtitle(const BabysitterProfile &profile);
// The day in the locale's medium style ("Mar 8, 2025").
[[nodiscard]] QString mediumDay(const QDate &day, const QLocale &locale = QLocale());
// "Mar 8, 2025 · 6:00 PM-9:00 PM", with " next day" when the end is on another day; "Request"
// when a time cannot be read.
[[nodiscard]] QString requestWindowText(const BabysitterRequest &request, const QLocale &locale = QLocale());
// "draft", "waiting for reply", "needs user", ...
[[nodiscard]] QString paneSubtitle(BabysitterRequestStatus status);
// "Draft", "Waiting", "Needs User", ...
[[nodiscard]] QString statusLine(BabysitterRequestStatus status);
// "staged", "timed out", "needs user", ...
[[nodiscard]] QString outreachLabel(BabysitterOutreachStatus status);
// Off while a waiting request still has an ask staged or out.
[[nodiscard]] bool stageAskEnabled(const BabysitterRequest &request);
// "-" without a value, else the percentage rounded halves away from zero.
[[nodiscard]] QString rateText(std::optional<double> rate);
// "-" without a value, "<m>m" up to 59 minutes, else "<h>h" (whole hours).
[[nodiscard]] QString durationText(std::optional<double> seconds);
// Accepts over accepts, declines and time-outs; none when nothing was answered or timed out.
[[nodiscard]] std::optional<double> acceptanceRate(const BabysitterStats &stats);
// The tags typed in the editor: split at commas, empty pieces dropped, the rest as typed.
[[nodiscard]] QStringList typedTags(const QString &text);

} // namespace BabysitterScreenPolicy
} // namespace zarvo
