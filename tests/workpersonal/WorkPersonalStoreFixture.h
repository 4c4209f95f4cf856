/*
 * Gives store tests a throwaway home, a clock they move by hand and raw access to the saved JSON,
 * so a test can plant a file, build a store over it and compare what was written. The fixture has
 * to outlive the stores made from it, because they are handed a pointer to its scheduler.
 */
#pragma once

#include "support/TempHome.h"
#include "support/VirtualScheduler.h"
#include "workpersonal/WorkPersonalStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <memory>
#include <nlohmann/json.hpp>

namespace zarvo::wptest {

// A store below a fresh home on virtual time, read in UTC; the file helpers reach its file.
struct WorkPersonalStoreFixture {
    QString path() const { return home.file(QStringLiteral(".orrin-mcp/work-personal.json")); }
    QString folder() const { return QFileInfo(path()).path(); }

    void writeFile(const QByteArray &bytes) const
    {
        // The folder is made first, since opening a file for writing does not create missing
        // parents.
        QDir().mkpath(folder());
        QFile file(path());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
    void writeJson(const nlohmann::json &json) const { writeFile(QByteArray::fromStdString(json.dump(2))); }
    QByteArray fileBytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    nlohmann::json fileJson() const
    {
        // With exceptions off, missing or broken text parses to a discarded value, so a comparison
        // fails in the test instead of throwing.
        return nlohmann::json::parse(fileBytes().toStdString(), nullptr, false);
    }
    QStringList folderEntries() const
    {
        // Hidden and system entries are listed too, so a leftover temporary file or a dangling
        // link shows up.
        return QDir(folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    }

    WorkPersonalStore::Dependencies dependencies()
    {
        WorkPersonalStore::Dependencies deps;
        deps.homeOverride = home.path();
        deps.scheduler = &scheduler;
        // Zone and first weekday are fixed so that results do not follow the machine's settings.
        deps.calendar = [] { return LocalCalendar(QTimeZone::utc(), Qt::Sunday); };
        return deps;
    }
    std::unique_ptr<WorkPersonalStore> makeStore() { return std::make_unique<WorkPersonalStore>(dependencies()); }

    TempHome home;
    // 2026-01-05 is a Monday.
    VirtualScheduler scheduler { QDateTime(QDate(2026, 1, 5), QTime(8, 59, 0), QTimeZone::utc()) };
};

inline RecentComposeThread thread(const QString &id, Platform platform, const QString &handle, const QString &title = {})
{
    RecentComposeThread t;
    t.id = id;
    t.platform = platform;
    t.handle = handle;
    // Without a title the handle stands in, so a thread for 22222 is also titled 22222.
    t.title = title.isEmpty() ? handle : title;
    return t;
}

} // namespace zarvo::wptest
