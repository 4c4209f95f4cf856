#pragma once

#include "automations/AutomationCadence.h"
#include "models/Platform.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

namespace zarvo {

// One generated run: the draft it produced and the due time it was made for.
struct AutomationRunRecord {
    QString id; // a lowercased UUID minted for the run
    QString draftID;
    QString generatedAt; // date string
    QString dueAt; // date string

    bool operator==(const AutomationRunRecord &) const = default;
};

// A recurring text message: one body, to one recipient on one platform, on a calendar cadence.
// One element of automations.json, whose keys are the field names below. Dates stay the texts
// of the file and are parsed where a date is needed.
struct MessageAutomation {
    static constexpr int kMaxRunHistory = 50;
    static constexpr int kMinInterval = 1;
    static constexpr int kMaxInterval = 52;

    QString id;
    QString title; // may be empty: displayTitle() falls back to the recipient
    Platform platform = Platform::IMessage;
    QString toHandle;
    std::optional<QString> toHandleName;
    QString body;
    AutomationCadence cadence = AutomationCadence::weekly;
    QString nextRunAt;
    std::optional<qint64> recurrenceInterval;
    std::optional<QList<qint64>> weekdays; // 1 = Sunday ... 7 = Saturday
    std::optional<QString> recurrenceAnchorAt;
    bool isEnabled = true;
    QString createdAt;
    QString updatedAt;
    std::optional<AutomationApprovalStatus> approvalStatus;
    std::optional<QString> approvalTag; // standard base64 of an HMAC-SHA256 tag
    std::optional<QString> proposedBy;
    std::optional<QString> lastGeneratedAt;
    std::optional<QString> lastGeneratedDraftID;
    std::optional<QList<AutomationRunRecord>> runHistory; // newest first
    std::optional<QString> failureNote;

    bool operator==(const MessageAutomation &) const = default;

    // A date string of the file (internet date-time, with or without a fraction, any offset).
    [[nodiscard]] static std::optional<QDateTime> parseISO(const QString &text);
    // The written form: UTC with milliseconds and "Z".
    [[nodiscard]] static QString formatISO(const QDateTime &when);

    // The title trimmed when not empty, else the stored name, else the handle.
    [[nodiscard]] QString displayTitle() const;
    // The stored weekdays within 1...7, each once, ascending.
    [[nodiscard]] QList<int> normalizedWeekdays() const;
    [[nodiscard]] static QList<int> normalizeWeekdays(const QList<qint64> &weekdays);
    // The repeat count: the stored interval clamped to 1...52; absent, 2 for biweekly, else 1.
    [[nodiscard]] int effectiveInterval() const;
    [[nodiscard]] static int effectiveInterval(std::optional<qint64> interval, AutomationCadence cadence);
    // The short day names of the locale (Sunday first) joined by ", ".
    [[nodiscard]] static QString weekdayLabel(const QList<int> &weekdays, const QLocale &locale = QLocale());
    // "Daily", "Every 3 days", "Weekly on Mon, Wed", "Every 6 months", ...
    [[nodiscard]] QString recurrenceLabel(const QLocale &locale = QLocale()) const;
};

} // namespace zarvo
