#pragma once

#include "models/Draft.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace zarvo {

class Formatters;

// The pure decisions and texts of a staged draft's review bubble: its conditions, hold
// duration, face texts and accessibility texts. Each is worked out from the draft as given and,
// where a schedule is concerned, from `approved`: whether the user's approval of it verifies for
// the draft as it stands (its flag and tag, checked by the caller). The flag alone, as any
// process may write it into the file, never makes a schedule read as approved.
namespace ReviewBubblePolicy {

inline constexpr qint64 kHoldMs = 1000;
inline constexpr qint64 kInducedHoldMs = 2000;
inline constexpr qint64 kDisarmMs = 4000;
inline constexpr qint64 kToastMs = 1350;
inline constexpr qint64 kDiscardUndoMs = 3000;
inline constexpr int kConstrainChars = 48;
inline constexpr const char *kDraftChanged = "The draft changed. Review it again.";

[[nodiscard]] bool isScheduled(const Draft &draft);
[[nodiscard]] bool isSent(const Draft &draft);
// Scheduled, not sent, approval not given.
[[nodiscard]] bool needsScheduleApproval(const Draft &draft, bool approved);
// Scheduled, not sent, approved.
[[nodiscard]] bool isQueued(const Draft &draft, bool approved);
// Scheduled and not sent (either of the two above).
[[nodiscard]] bool hasPendingSchedule(const Draft &draft);
[[nodiscard]] bool hasText(const Draft &draft);
// 2 s for a draft induced by an unknown contact, else 1 s.
[[nodiscard]] qint64 holdDurationMs(const Draft &draft);

// Whether a newer version of a draft must be reviewed again before a hold or a confirmation
// begun on `seen` may act: anything that reaches the recipient differs (the delivery payload:
// recipient, body, attachments, quoted message and send time), the recipient reads otherwise, or
// the review would end otherwise (a schedule approval instead of a send, or the draft already
// sent). Bookkeeping the send itself writes (delivery progress, staging details) does not count.
[[nodiscard]] bool needsReviewAgain(const Draft &seen, const Draft &fresh);

// More than 48 characters, or a line break anywhere.
[[nodiscard]] bool shouldConstrainBubbleWidth(const QString &body);
// The body, or "1 staged attachment" / "<n> staged attachments" when it has no text.
[[nodiscard]] QString reviewBubbleText(const Draft &draft);
[[nodiscard]] QString attachmentAccessibilityLabel(const Draft &draft);
[[nodiscard]] QString accessibilitySendLabel(const Draft &draft, bool approved);
// A text longer than this many characters is read as its start and its length.
inline constexpr int kSpokenTextChars = 280;
inline constexpr int kSpokenStartChars = 200;
// What the bubble would send, as a reader speaks it: the recipient, the text (whole, or its start
// and its length in characters when long), each attachment in sending order, when it was drafted
// and when it is to go out (`approved`: whether the schedule's approval verifies).
[[nodiscard]] QString accessibilityContent(const Draft &draft, bool approved, const Formatters &formatters);
// "Approve" for a draft that needs schedule approval, else "Send".
[[nodiscard]] QString accessibilityActionName(const Draft &draft, bool approved);
[[nodiscard]] QString holdLabel(const QString &reason);
// The labels of every reason that holds the draft back, joined by " \u00B7 "; empty for none.
[[nodiscard]] QString holdLabels(const QStringList &reasons);

struct StatusInput {
    bool sending = false;
    bool holding = false;
    bool approved = false; // the schedule's approval verifies
};
// The metadata line's status text; empty while sending (a spinner stands there). A hold that
// has not reached its end has sent or approved nothing yet, and says what keeping it up will do.
[[nodiscard]] QString statusText(const Draft &draft, StatusInput state, const Formatters &formatters);
// "Sending on <date>" for an approved schedule, else "Press to approve to send on <date>".
[[nodiscard]] QString scheduleStatus(bool approved, const QDateTime &date, const Formatters &formatters);
// The toast at the start of a hold.
[[nodiscard]] QString holdPrompt(const Draft &draft, bool approved);
[[nodiscard]] QString relativeStagedAt(const Draft &draft, const Formatters &formatters);
// The metadata line's tooltip: `staged_at` as its day and time, "Today", "Yesterday" or
// "Tomorrow" standing for the date on those days; the raw text when it does not parse.
[[nodiscard]] QString absoluteStagedAt(const Draft &draft, const Formatters &formatters);

// The quoted author of the reply callout: "You", the sender's name (even empty), or "Unknown".
[[nodiscard]] QString quotedAuthor(const QuotedPreview &preview);
[[nodiscard]] QString attachmentEntryLabel(const Draft &draft, int index);

// The file to open for attachment `index`: only for a draft without a review issue, and only
// its managed snapshot, a regular file directly in the draft's own attachment folder reached
// without any symbolic link. None otherwise.
[[nodiscard]] std::optional<QString> openableAttachmentPath(const Draft &draft, int index);

} // namespace ReviewBubblePolicy
} // namespace zarvo
