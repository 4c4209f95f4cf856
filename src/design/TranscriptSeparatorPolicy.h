#pragma once

#include "models/ContextMessage.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace zarvo {

// Where a transcript puts a date separator, which bubbles continue the one before them, and how
// a separator is worded. A message's time is its `sent_at` read as ISO-8601; a message whose
// time cannot be read has none.
class TranscriptSeparatorPolicy {
public:
    // The gap the conversation transcript uses for follow-on bubbles.
    static constexpr qint64 kFollowOnGapSeconds = 60;
    // Messages further apart than this get a separator between them.
    static constexpr qint64 kSeparatorGapSeconds = 3600;

    struct Label {
        QString day; // "Today", "Yesterday", "Tuesday", "Tue, Mar 3" or "Mar 3, 2025"
        QString time; // the short time of the locale
        bool operator==(const Label &) const = default;
    };

    // A message without a time never gets one; the first timed message after an untimed one or
    // at the start always does; otherwise only after a gap of more than an hour.
    [[nodiscard]] static bool shouldInsertSeparator(
        const ContextMessage *previous, const ContextMessage &message);

    // Same side, same sender handle, both timed, and no more than maxGapSeconds later (a message
    // older than the one before it counts too).
    [[nodiscard]] static bool isFollowOn(
        const ContextMessage *previous, const ContextMessage &message, qint64 maxGapSeconds);

    // The words of a separator for `date`, seen from `now`, with days counted in `zone`.
    [[nodiscard]] static Label label(const QDateTime &date, const QDateTime &now,
        const QTimeZone &zone = QTimeZone::systemTimeZone(), const QLocale &locale = QLocale());

    [[nodiscard]] static std::optional<QDateTime> messageDate(const ContextMessage &message);
};

} // namespace zarvo
