#pragma once

#include "labs/keeptabs/KeepTabsEntry.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

// Why add() refused a person.
enum class KeepTabsStoreError { missingHandle, invalidHandle, duplicateContact, notFound };
[[nodiscard]] QString describe(KeepTabsStoreError error);

// The watchlist ("Didov"): the people the user wants to stay in touch with, each with a cadence
// and an optional snooze, the auto-prioritize switch and the dismissed recommendations. It holds
// the whole file `<storage home>/.orrin-mcp/keep-tabs.json` in memory and rewrites it after every
// change; the file is read once, at creation. Main thread only.
//
// An entry of the file without "canon_handle" or "handle" cannot be read: it is skipped, the
// others are kept, and lastError names it (so a later save, which drops it, was announced). A
// file that cannot be read at all is moved aside and a fresh Didov is started; when it cannot be
// moved, the store never writes over it until the application is started again.
class KeepTabsStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList watchlist READ watchlistForView NOTIFY databaseChanged)
    Q_PROPERTY(bool autoPrioritize READ autoPrioritize NOTIFY databaseChanged)
    Q_PROPERTY(int count READ count NOTIFY databaseChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
public:
    // Empty means the default location.
    explicit KeepTabsStore(const QString &filePath = {}, QObject *parent = nullptr);

    [[nodiscard]] static QString defaultFilePath();
    [[nodiscard]] const QString &filePath() const { return m_filePath; }

    [[nodiscard]] const KeepTabsDatabase &database() const { return m_database; }
    // Other parts change the auto-prioritize switch and the dismissed map here, then persist().
    KeepTabsDatabase &mutableDatabase() { return m_database; }
    [[nodiscard]] const std::optional<QString> &lastError() const { return m_lastError; }
    [[nodiscard]] QString lastErrorText() const { return m_lastError.value_or(QString()); }

    void load();
    void persist();

    // Every entry, by display name (case-insensitive, localized).
    [[nodiscard]] QList<KeepTabsEntry> watchlist() const;
    [[nodiscard]] bool isWatched(const QString &canon) const { return m_database.watchlist.contains(canon); }
    [[nodiscard]] bool autoPrioritize() const { return m_database.autoPrioritize; }
    [[nodiscard]] int count() const { return int(m_database.watchlist.size()); }

    struct AddResult {
        std::optional<KeepTabsEntry> entry;
        std::optional<KeepTabsStoreError> error;
    };
    AddResult add(const QString &name, const QString &handle, Platform transport, int frequencyDays,
        const QDateTime &now);
    void remove(const QString &canon);
    void setFrequency(const QString &canon, int days);
    void snooze(const QString &canon, const QDateTime &until);
    void clearSnooze(const QString &canon);

    // The file's JSON form and its reader; the reader names every entry it had to skip.
    [[nodiscard]] static nlohmann::json encode(const KeepTabsDatabase &database);
    [[nodiscard]] static KeepTabsDatabase decode(const nlohmann::json &root, QStringList *skipped);

    // The name a bad file is moved to: "<name>.corrupt-yyyyMMddTHHmmss" (UTC), with "-" and 8
    // characters of a fresh UUID when that name is taken.
    [[nodiscard]] static QString quarantineName(const QString &fileName, const QDateTime &now, bool taken);

signals:
    void databaseChanged();
    void lastErrorChanged();

private:
    [[nodiscard]] QVariantList watchlistForView() const;
    void setLastError(std::optional<QString> error);
    std::optional<QString> quarantineCorruptFile(const QDateTime &now);

    QString m_filePath;
    KeepTabsDatabase m_database;
    std::optional<QString> m_lastError;
    // The unreadable file could not be moved aside: saving would destroy it.
    bool m_writeBlocked = false;
};

} // namespace zarvo
