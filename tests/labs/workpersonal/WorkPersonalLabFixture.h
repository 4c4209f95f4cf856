/*
 * Sets up a pane model and its store so that a test controls both time and background work. Store
 * and pane put their jobs in one shared list, and run() executes them on the calling thread,
 * processing events after each so that queued answers arrive. The loaders read the fixture's
 * thread lists and contexts when called, so a test can change these after construction.
 */
#pragma once

#include "labs/workpersonal/WorkPersonalPaneModel.h"
#include "labs/workpersonal/WorkPersonalSorterModel.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"
#include "workpersonal/WorkPersonalStore.h"

#include <QCoreApplication>
#include <QTimeZone>
#include <functional>
#include <memory>

namespace zarvo::labtest {

inline RecentComposeThread thread(const QString &id, Platform platform, const QString &handle, const QString &title,
    std::optional<QDateTime> last = std::nullopt)
{
    RecentComposeThread t;
    t.id = id;
    t.platform = platform;
    t.handle = handle;
    t.title = title;
    t.lastMessageDate = last;
    return t;
}

inline ContextMessage message(bool fromMe, const QString &body)
{
    ContextMessage m;
    m.from_me = fromMe;
    m.body = body;
    // The user's own messages carry no sender name.
    m.sender_name = fromMe ? std::nullopt : std::optional<QString>(QStringLiteral("Them"));
    return m;
}

// A pane model over a real store in a temporary home, on virtual time; background jobs are
// held until run() so a test decides when and in which order they finish.
struct LabFixture {
    TempHome home;
    VirtualScheduler scheduler { QDateTime(QDate(2026, 1, 5), QTime(10, 0), QTimeZone::utc()) };
    std::unique_ptr<WorkPersonalStore> store;
    QList<std::function<void()>> jobs;
    QList<RecentComposeThread> imessage;
    QList<RecentComposeThread> whatsapp;
    bool whatsappOn = false;
    QHash<QString, QList<ContextMessage>> contexts;
    int contextLoads = 0;
    // Declared last and so destroyed first, while the store and the clock it points to still
    // exist.
    std::unique_ptr<WorkPersonalPaneModel> pane;

    LabFixture()
    {
        WorkPersonalStore::Dependencies deps;
        deps.homeOverride = home.path();
        deps.scheduler = &scheduler;
        deps.calendar = [] { return LocalCalendar(QTimeZone::utc(), Qt::Sunday); };
        deps.runInBackground = [this](std::function<void()> job) { jobs.append(std::move(job)); };
        store = std::make_unique<WorkPersonalStore>(std::move(deps));

        WorkPersonalPaneModel::Dependencies pd;
        pd.store = store.get();
        pd.scheduler = &scheduler;
        pd.whatsappEnabled = [this] { return whatsappOn; };
        pd.hasModelKey = [] { return false; };
        pd.loadIMessage = [this](int limit) { return imessage.mid(0, limit); };
        pd.loadWhatsApp = [this](int limit) { return whatsapp.mid(0, limit); };
        pd.loadContext = [this](const RecentComposeThread &t, int limit) -> std::optional<QList<ContextMessage>> {
            ++contextLoads;
            // An id without an entry makes the load fail with nullopt, whereas an entry with an
            // empty list loads as an empty conversation.
            if (!contexts.contains(t.id))
                return std::nullopt;
            // Keeps the newest messages, taken from the end: 10 messages with a limit of 4 start
            // at index 6. A limit above the size starts at 0.
            return contexts.value(t.id).mid(std::max<qsizetype>(0, contexts.value(t.id).size() - limit));
        };
        pd.runInBackground = [this](std::function<void()> job) { jobs.append(std::move(job)); };
        pane = std::make_unique<WorkPersonalPaneModel>(std::move(pd));
    }

    // Runs every held job (in order, or the last first) and delivers their results.
    void run(bool newestFirst = false)
    {
        while (!jobs.isEmpty()) {
            // The job leaves the list before it runs, so it may append others; the loop runs those
            // too.
            auto job = newestFirst ? jobs.takeLast() : jobs.takeFirst();
            job();
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    }
};

} // namespace zarvo::labtest
