#pragma once

#include "labs/eq/EQMessage.h"
#include "labs/eq/EQPaths.h"
#include "support/Eventually.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zarvo::eqtest {

inline const QDateTime kNow(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);

inline QDateTime daysAgo(double days)
{
    return kNow.addMSecs(qint64(-days * 86400.0 * 1000.0));
}

// Runs a blocking call on a worker thread while this thread's event loop keeps the loopback
// vendor answering and the usage reports arriving.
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

// A home folder of its own with the tool's two files below it.
struct Home {
    QTemporaryDir dir;
    EQPaths paths = EQPaths::below(dir.path());

    void writeContacts(const nlohmann::json &handles) const
    {
        writeFile(paths.contactsCache, QByteArray::fromStdString(nlohmann::json({ { "handles", handles } }).dump()));
    }
};

// `count` messages with ids 1..count, a minute apart, alternating sender.
inline QList<EQMessage> thread(int count)
{
    QList<EQMessage> messages;
    for (int i = 0; i < count; ++i)
        messages.append({ i + 1, i % 2 == 0, QStringLiteral("m%1").arg(i), daysAgo(30).addSecs(60 * i) });
    return messages;
}

inline QList<qint64> idsOf(const QList<EQMessage> &messages)
{
    QList<qint64> ids;
    for (const EQMessage &m : messages)
        ids.append(m.id);
    return ids;
}

} // namespace zarvo::eqtest
