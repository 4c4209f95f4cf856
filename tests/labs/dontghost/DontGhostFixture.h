#pragma once

#include "labs/dontghost/DontGhostPaths.h"
#include "labs/dontghost/DontGhostScanner.h"
#include "support/Eventually.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zarvo::dgtest {

inline const QDateTime kNow(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);

inline QDateTime daysAgo(double days)
{
    return kNow.addMSecs(qint64(-days * 86400.0 * 1000.0));
}

// Runs a blocking call on a worker thread while this thread's event loop keeps the fakes
// (the WhatsApp service, the loopback vendor) answering.
template <typename F> auto offMainThread(F work) -> decltype(work())
{
    auto future = std::async(std::launch::async, std::move(work));
    const bool finished = eventually(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000);
    if (!finished)
        ADD_FAILURE() << "the blocking call did not return";
    return future.get();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A home folder of its own with the paths of the tool below it.
struct Home {
    QTemporaryDir dir;
    DontGhostPaths paths { dir.path() };

    void writeContacts(const nlohmann::json &handles) const
    {
        writeFile(paths.contactsCache(), QByteArray::fromStdString(nlohmann::json({ { "handles", handles } }).dump()));
    }

    DontGhostScanner::Environment environment(const QString &socketPath = {}) const
    {
        DontGhostScanner::Environment env { paths, {}, kNow };
        env.whatsApp.socketPath = socketPath.isEmpty() ? dir.filePath("no-service.sock") : socketPath;
        env.whatsApp.timeoutMs = 3000;
        return env;
    }
};

} // namespace zarvo::dgtest
