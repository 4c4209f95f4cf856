#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zarvo {

// One person's coming birthday.
struct UpcomingBirthday {
    QString name;
    // The birthday as stored ("yyyy-MM-dd", or "--MM-dd" without a year).
    QString birthday;
    // The date of the coming occurrence, "yyyy-MM-dd".
    QString nextOccurrence;
    int daysUntil = 0;
    std::optional<QString> bestHandle;
    QStringList handles;
    bool muted = false;
    bool pinned = false;
    // How many messages the user sent the person recently.
    int outCount = 0;
    // The years in which the user already wished the person a happy birthday.
    QList<int> wishedYears;

    // The best handle (empty when absent), the name and the birthday, joined by "|".
    [[nodiscard]] QString id() const;
    // One id per person and year: the id, "|" and the next occurrence.
    [[nodiscard]] QString occurrenceID() const;
    // The best handle when present, then the other handles in order.
    [[nodiscard]] QStringList allHandles() const;

    bool operator==(const UpcomingBirthday &) const = default;
};

// A loaded list of birthdays within a window of days from today.
struct BirthdayListResult {
    int windowDays = 0;
    QList<UpcomingBirthday> upcoming;

    bool operator==(const BirthdayListResult &) const = default;
};

} // namespace zarvo
