/*
 * Shared helpers for the deep read tests: a fixed present time, builders for messages and
 * insights, small file helpers, and a way to run a blocking call while the test's event loop goes
 * on.
 */
#pragma once

#include "labs/deepread/DeepReadInsights.h"
#include "labs/deepread/DeepReadRawMessage.h"
#include "support/Eventually.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <future>
#include <gtest/gtest.h>

namespace zarvo::drtest {

// In UTC, so results do not depend on the machine's time zone.
inline const QDateTime kNow(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);

// Fractions count: 1.5 minutes becomes 90,000 milliseconds before kNow.
inline QDateTime minutesAgo(double minutes)
{
    return kNow.addMSecs(qint64(-minutes * 60'000.0));
}

inline DeepReadRawMessage message(qint64 chat, const QDateTime &at, bool fromMe, int chars = 5)
{
    DeepReadRawMessage m;
    m.chatID = chat;
    m.sentAt = at;
    m.fromMe = fromMe;
    m.bodyChars = chars;
    return m;
}

// Tests compare these values literally, such as the score 62 and the model name, so change both
// together.
inline DeepReadInsights sampleInsights()
{
    DeepReadInsights i;
    i.voice = { { "lowercase loyalist", "double-texter" }, "Short bursts." };
    i.ghosting = { "Replies in 14 minutes", "Three threads wait." };
    i.vibe = { "Midnight Minimalist", "Most texts after 9 pm." };
    i.rorivazir = { 62, "Work-you writes sentences." };
    i.generatedAt = QDateTime(QDate(2026, 4, 30), QTime(8, 15, 30), Qt::UTC);
    i.modelID = "claude-test";
    return i;
}

// Returns void because ASSERT_TRUE needs it; a failed open leaves this helper but not the calling
// test.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file that cannot be opened reads the same as an empty one.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a blocking call on a worker thread while this thread's event loop keeps the loopback
// server answering.
template <typename F> auto offMainThread(F work) -> decltype(work())
{
    // The async policy matters: a deferred task would run on this thread inside get() and keep the
    // server from answering.
    auto future = std::async(std::launch::async, std::move(work));
    const bool finished = eventually(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000);
    if (!finished)
        ADD_FAILURE() << "the blocking call did not return";
    // Still blocks until the call returns, even after the timeout was reported.
    return future.get();
}

} // namespace zarvo::drtest
