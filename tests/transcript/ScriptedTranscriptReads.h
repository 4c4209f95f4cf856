#pragma once

#include "core/Scheduler.h"
#include "transcript/MessageConversationDetail.h"

#include <QCoreApplication>
#include <QList>
#include <deque>
#include <functional>
#include <optional>

namespace zarvo {

// A scripted database for a transcript: each read takes the next answer (none when the script
// has run out) and records what it was asked; the background jobs wait until runAll().
struct ScriptedTranscriptReads {
    struct Read {
        QString conversationID;
        int limit = 0;
        std::optional<qint64> before;
    };

    std::deque<std::optional<TranscriptContextPage>> answers;
    QList<Read> calls;
    std::deque<std::function<void()>> jobs;

    TranscriptServices services(Scheduler &scheduler)
    {
        TranscriptServices s;
        s.scheduler = &scheduler;
        s.loadContext = [this](const RecentComposeThread &thread, int limit, std::optional<qint64> before) {
            calls.append({ thread.id, limit, before });
            std::optional<TranscriptContextPage> next;
            if (!answers.empty()) {
                next.swap(answers.front());
                answers.pop_front();
            }
            return next;
        };
        s.runner = [this](BackgroundPriority, std::function<void()> job) { jobs.push_back(std::move(job)); };
        return s;
    }

    // Runs the waiting jobs, and the jobs they start, delivering each result.
    void runAll()
    {
        while (!jobs.empty()) {
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
            QCoreApplication::processEvents();
        }
    }
};

} // namespace zarvo
