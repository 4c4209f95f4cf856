#pragma once

#include "models/Platform.h"

#include <QMap>
#include <QString>
#include <optional>

namespace zarvo {

// One person on the watchlist.
struct KeepTabsEntry {
    QString canonicalKey;
    QString handle; // as entered, trimmed
    QString displayName;
    Platform transport = Platform::IMessage;
    int targetFrequencyDays = 7; // 1 to 365
    QString addedAt; // ISO-8601
    std::optional<QString> snoozedUntil; // ISO-8601

    bool operator==(const KeepTabsEntry &) const = default;
};

// The whole watchlist file in memory.
struct KeepTabsDatabase {
    int schemaVersion = 1;
    bool autoPrioritize = true;
    QMap<QString, KeepTabsEntry> watchlist; // by canonical key
    QMap<QString, QString> dismissed; // canonical key to the ISO-8601 moment of dismissal

    bool operator==(const KeepTabsDatabase &) const = default;
};

} // namespace zarvo
