#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

class EngineReplyReader;

// One person with a known birthday, as the birthday engine lists it. Dates travel as text.
struct UpcomingBirthday {
    QString name;
    // The birthday as the engine stores it ("MM-dd" or "yyyy-MM-dd"); sent back unchanged.
    QString birthday;
    // The date of the coming occurrence, "yyyy-MM-dd".
    QString nextOccurrence;
    qint64 daysUntil = 0;
    QString weekday;
    std::optional<qint64> ageTurning;
    std::optional<QString> relationship;
    std::optional<QString> notes;
    std::optional<QString> bestHandle;
    QStringList handles;
    QString source;
    // On the user's birthday-text list.
    bool pinned = false;
    // Dismissed by the user.
    bool muted = false;
    // How many messages the user sent the person recently.
    qint64 outCount = 0;
    std::optional<qint64> textRank;
    qint64 callCount = 0;
    std::optional<qint64> callRank;
    bool wishedBefore = false;
    // The years in which the user already wished the person a happy birthday.
    QList<qint64> wishedYears;
    // The engine proposes the person for the list.
    bool suggested = false;
    QStringList reasons;
    QString suggestedMessage;

    // The best handle (empty when absent), the name and the birthday, joined by "|".
    [[nodiscard]] QString id() const;
    // One id per person and year: the id, "|" and the next occurrence.
    [[nodiscard]] QString occurrenceID() const;
    // The best handle when present, then the other handles in order.
    [[nodiscard]] QStringList allHandles() const;

    bool operator==(const UpcomingBirthday &) const = default;
    [[nodiscard]] static UpcomingBirthday fromJson(const nlohmann::json &json, EngineReplyReader &reader);
};

// The engine's answer to "--list": the birthdays within a window of days from today.
struct BirthdayListResult {
    BirthdayListResult() = default;
    // A list as the Messages pane's callers build it: the window and its rows.
    BirthdayListResult(qint64 windowDays, QList<UpcomingBirthday> upcoming)
        : windowDays(windowDays)
        , upcoming(std::move(upcoming))
    {
    }

    qint64 windowDays = 0;
    QList<UpcomingBirthday> upcoming;
    QString today;
    qint64 topN = 0;
    bool signalsAvailable = true;
    qint64 count = 0;

    bool operator==(const BirthdayListResult &) const = default;
    [[nodiscard]] static BirthdayListResult fromJson(const nlohmann::json &json, EngineReplyReader &reader);
};

// A close contact without a saved birthday.
struct GapContact {
    QString name;
    std::optional<QString> bestHandle;
    qint64 outCount = 0;
    qint64 callCount = 0;
    QStringList reasons;

    // The best handle (empty when absent), "|" and the name.
    [[nodiscard]] QString id() const;

    bool operator==(const GapContact &) const = default;
    [[nodiscard]] static GapContact fromJson(const nlohmann::json &json, EngineReplyReader &reader);
};

// The engine's answer to "--gaps".
struct GapsResult {
    bool contactsAvailable = false;
    qint64 count = 0;
    QList<GapContact> gaps;

    bool operator==(const GapsResult &) const = default;
    [[nodiscard]] static GapsResult fromJson(const nlohmann::json &json, EngineReplyReader &reader);
};

} // namespace zarvo
