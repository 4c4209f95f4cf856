#pragma once

#include "conversations/RecentComposeThread.h"
#include "models/ContextMessage.h"
#include "workpersonal/WorkPersonalAISuggestion.h"
#include "workpersonal/WorkPersonalLabel.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace zarvo {

// The view decisions of the Work/Personal pane and its sorter: list order and search, the
// status line, the sorter's progress figures and texts. Free of state.
namespace WorkPersonalPanePolicy {

inline constexpr int kIMessageLimit = 220;
inline constexpr int kWhatsAppLimit = 120;
inline constexpr int kListedRows = 80;
inline constexpr int kAIFirstPassCap = 60;
inline constexpr int kContextLimit = 4;

// Newest first by last message date, a missing date as the most distant past; stable.
[[nodiscard]] QList<RecentComposeThread> sortedNewestFirst(QList<RecentComposeThread> threads);

// The query trimmed and lower-cased; empty: everything. Otherwise the conversations whose
// lower-cased title, subtitle or handle contains it, in order.
[[nodiscard]] QList<RecentComposeThread> filtered(const QList<RecentComposeThread> &threads, const QString &query);

// The sorting card's status line.
[[nodiscard]] QString sortingStatusLine(bool runningAIFirstPass, bool sortComplete, const QString &storeStatus);

// "FILE <n> / <total>": the smaller of index + 1 and the total.
[[nodiscard]] int fileNumber(int index, int total);
// Whole percent of min(total, index) of total, cut toward zero; 100 for an empty queue.
[[nodiscard]] int percentComplete(int index, int total);

// "You" for the user's own messages, else the sender's name, handle, or "Unknown".
[[nodiscard]] QString senderText(const ContextMessage &message);

// "Work", "Personal", ... "Unknown".
[[nodiscard]] QString labelTitle(WorkPersonalLabel label);
// The symbol shown with the label.
[[nodiscard]] QString labelSymbol(WorkPersonalLabel label);

// The suggestion as a whole percent, halves away from zero.
[[nodiscard]] int hintPercent(double confidence);
// "AI suspects Work (88%) — reason".
[[nodiscard]] QString aiHintText(const WorkPersonalAISuggestion &suggestion);
// "AI suggestion: Work, 88 percent confident".
[[nodiscard]] QString aiHintAccessibleText(const WorkPersonalAISuggestion &suggestion);

// What a schedule time field shows for a minute of the day: that time on `now`'s date in local
// time (a time that a clock change skips becomes the next one that exists); `now` itself when the
// minute is not one of the day's.
[[nodiscard]] QDateTime scheduleFieldDate(const QDateTime &now, int minutes);
// The minute of the day a chosen time stands for: hour * 60 + minute; 9:00 when there is none.
[[nodiscard]] int scheduleFieldMinutes(const QDateTime &chosen);

// The digit field's hash of one cell: the seed and the cell mixed by the SplitMix64 finaliser,
// modulo 2^31 - 1 (the digit is its last decimal place, its phase the hash modulo 628).
[[nodiscard]] qint64 digitHash(qint64 seed, qint64 row, qint64 column);
// The hashes of every cell, row by row, for rows 0..floor(height / cell) and columns
// 0..floor(width / cell), both inclusive; empty when either count is below 1 or the cell is not
// a positive finite size.
[[nodiscard]] QList<qint64> digitField(qint64 seed, double width, double height, double cell);

} // namespace WorkPersonalPanePolicy
} // namespace zarvo
