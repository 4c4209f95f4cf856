#pragma once

#include "conversations/MessageConversation.h"
#include "models/ContextMessage.h"
#include "viewstate/ConversationDataLoaders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace zarvo::testing {

inline QDateTime startTime()
{
    return QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
}

inline MessageConversation conversation(const QString &id,
    std::optional<QDateTime> lastMessageDate = startTime(), Platform platform = Platform::IMessage)
{
    MessageConversation row;
    row.recent.id = id;
    row.recent.platform = platform;
    row.recent.handle = id + QStringLiteral("@example.com");
    row.recent.title = id;
    row.recent.lastMessageDate = lastMessageDate;
    return row;
}

inline QList<ContextMessage> messages(int count, const QString &prefix = QStringLiteral("m"))
{
    QList<ContextMessage> list;
    for (int i = 0; i < count; ++i) {
        ContextMessage message;
        message.guid = prefix + QString::number(i);
        message.body = QStringLiteral("text %1").arg(i);
        list.append(message);
    }
    return list;
}

// Background jobs held until the test runs them, on the test's own thread.
class ManualRunner {
public:
    BackgroundRunner runner()
    {
        return [this](BackgroundPriority priority, std::function<void()> job) {
            priorities.push_back(priority);
            jobs.push_back(std::move(job));
        };
    }

    // Runs the oldest held job, then delivers what it posted to the main thread.
    bool runOne()
    {
        if (jobs.empty())
            return false;
        std::function<void()> job = std::move(jobs.front());
        jobs.pop_front();
        job();
        QCoreApplication::processEvents();
        return true;
    }

    // Runs jobs, and the jobs they lead to, until none is left.
    void drain()
    {
        QCoreApplication::processEvents();
        while (runOne()) { }
    }

    std::deque<std::function<void()>> jobs;
    std::vector<BackgroundPriority> priorities;
};

// A transcript loader that answers from a table and records every call. An id with no answer
// fails to load.
struct FakeTranscripts {
    struct Call {
        QString id;
        int limit = 0;
        std::optional<qint64> before;
    };
    std::map<QString, QList<ContextMessage>> answers;
    // Whether the database had older rows; without an entry, a full page says so.
    std::map<QString, bool> hasMore;
    // Conversations whose read met a busy database and returned only part of its rows.
    std::set<QString> partial;
    std::vector<Call> calls;

    QStringList calledIDs() const
    {
        QStringList ids;
        for (const Call &call : calls)
            ids.append(call.id);
        return ids;
    }
};

inline ConversationDataLoaders transcriptLoaders(const std::shared_ptr<FakeTranscripts> &fake)
{
    ConversationDataLoaders loaders;
    loaders.loadConsolidatedContext
        = [fake](const RecentComposeThread &thread, int limit,
              std::optional<qint64> before) -> std::optional<TranscriptContextPage> {
        fake->calls.push_back({ thread.id, limit, before });
        const auto found = fake->answers.find(thread.id);
        if (found == fake->answers.end())
            return std::nullopt;
        const auto more = fake->hasMore.find(thread.id);
        TranscriptContextPage page { found->second,
            more != fake->hasMore.end() ? more->second : found->second.size() >= limit };
        page.partial = fake->partial.count(thread.id) > 0;
        return page;
    };
    return loaders;
}

} // namespace zarvo::testing
