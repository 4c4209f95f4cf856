/*
 * Checks when a draft store tells its listeners about drafts and which records it hands them.
 * Draft files are written into a temporary home, a store is opened over it, and signal spies count
 * what is published while the test thread runs or holds back its event loop. That control tells
 * apart what a change publishes before it returns from what a background load brings in later.
 * Tests that start background loads end by waiting for them, so no worker is still reading when
 * the store and its folders go away.
 */
#include "drafts/DraftStore.h"

#include "drafts/ApprovalAuthenticator.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemorySecretStore.h"
#include "support/DraftFileBuilder.h"
#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QFile>
#include <QSignalSpy>
#include <QThreadPool>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using namespace zarvo;

namespace {

// The fixed time the virtual scheduler starts at; it is also passed to markSent, so an expected
// sent time never depends on the real clock.
const QDateTime kPublishNow(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

// Returns a pointer to the draft held by the given list, or null when no id matches. With a
// temporary list it must be used within the same expression, as the checks below do.
const Draft *findDraft(const DraftList &drafts, const QString &id)
{
    for (const Draft &d : drafts) {
        if (d.id == id)
            return &d;
    }
    return nullptr;
}

class DraftStorePublicationTest : public ::testing::Test {
protected:
    void SetUp() override { processes.add(::getpid(), {}); }

    // Every store made here shares the fixture's scheduler, approvals and process inspector. Tests
    // hold it in a local variable, so it is destroyed before those members.
    std::unique_ptr<DraftStore> makeStore()
    {
        return std::make_unique<DraftStore>(scheduler, approvals, processes, home.path());
    }

    // Staging an id again rewrites its file with the same content, which the record identity test
    // relies on.
    void stage(const QString &id, const QString &stagedAt = QStringLiteral("2026-05-01T08:00:00.000Z"))
    {
        files.write(DraftFileBuilder::minimal(
            id, QStringLiteral("+12125550143"), QStringLiteral("See you at 6"), stagedAt));
    }

    // Members are built in this order: approvals needs secrets, and files needs the path of home,
    // so each must stay below what it uses.
    TempHome home;
    VirtualScheduler scheduler { kPublishNow };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    DraftFileBuilder files { home.path() };
};

// The constructor reads nothing: the list arrives with the first load, which says so once.
TEST_F(DraftStorePublicationTest, FirstLoadIsPublishedLaterAndOnce)
{
    stage(QStringLiteral("a"));
    stage(QStringLiteral("b"));
    auto store = makeStore();
    // The spy is attached before the event loop runs, so the first load cannot slip past it
    // uncounted.
    QSignalSpy loaded(store.get(), &DraftStore::loadedChanged);
    EXPECT_FALSE(store->loaded());
    EXPECT_TRUE(store->drafts().isEmpty());
    ASSERT_TRUE(eventually([&] { return store->loaded(); }));
    EXPECT_EQ(store->drafts().size(), 2);
    // One read on this thread and one in the background after the first load. Waiting for the
    // workers and then running the event loop delivers what they queued, so a second loadedChanged
    // would be in the count below.
    store->reload();
    store->refresh();
    store->waitForBackgroundLoads();
    QCoreApplication::processEvents();
    EXPECT_EQ(loaded.count(), 1);
}

// Every change shows in the list the moment it returns, without a read of the folders (a draft
// another process wrote unannounced stays out), and the background reload then brings it in.
TEST_F(DraftStorePublicationTest, ChangesArePublishedFromMemoryAndReloadedBehind)
{
    using Check = std::function<bool(const DraftList &)>;
    // Each row pairs a change with a check of the resulting list. The check runs twice, on the
    // list published from memory and on the reloaded one, so it must hold for both.
    const struct {
        const char *name;
        std::function<bool(DraftStore &)> change;
        Check published;
    } cases[] = {
        { "updateBody",
            [](DraftStore &s) {
                return bool(s.updateBody(QStringLiteral("x"), QStringLiteral("Seven then")));
            },
            [](const DraftList &l) {
                return findDraft(l, QStringLiteral("x"))->body == QStringLiteral("Seven then");
            } },
        { "updateScheduling",
            [](DraftStore &s) {
                return bool(s.updateScheduling(QStringLiteral("x"),
                    FieldChange<QString>(std::optional<QString>(QStringLiteral("2026-06-02T09:00:00.000Z"))),
                    std::nullopt, std::nullopt, std::nullopt));
            },
            [](const DraftList &l) {
                return findDraft(l, QStringLiteral("x"))->scheduled_send_at
                    == QStringLiteral("2026-06-02T09:00:00.000Z");
            } },
        { "markSent",
            [](DraftStore &s) {
                return bool(s.markSent(QStringLiteral("x"), kPublishNow, QStringLiteral("iMessage")));
            },
            [](const DraftList &l) { return findDraft(l, QStringLiteral("x"))->sent_at.has_value(); } },
        { "discard", [](DraftStore &s) { return bool(s.discard(QStringLiteral("x"))); },
            [](const DraftList &l) { return !findDraft(l, QStringLiteral("x")) && l.size() == 1; } },
        { "create",
            [](DraftStore &s) {
                return bool(s.createIMessageDraft(
                    QStringLiteral("+12125550199"), std::nullopt, std::nullopt, QStringLiteral("New")));
            },
            [](const DraftList &l) { return l.size() == 3 && l.first().body == QStringLiteral("New"); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A home of its own for each case keeps the drafts of one change out of the list sizes the
        // next one expects. It is declared before the store, so it outlives it.
        TempHome caseHome;
        DraftFileBuilder caseFiles { caseHome.path() };
        caseFiles.write(DraftFileBuilder::minimal(QStringLiteral("x"), QStringLiteral("+12125550143"),
            QStringLiteral("Six"), QStringLiteral("2026-05-01T08:00:00.000Z")));
        caseFiles.write(DraftFileBuilder::minimal(QStringLiteral("y"), QStringLiteral("+12125550144"),
            QStringLiteral("Hi"), QStringLiteral("2026-04-01T08:00:00.000Z")));
        DraftStore store(scheduler, approvals, processes, caseHome.path());
        ASSERT_TRUE(eventually([&] { return store.loaded(); }));
        // Written only after the load has finished, so this draft can reach the list solely
        // through a later read of the folder.
        caseFiles.write(
            DraftFileBuilder::minimal(QStringLiteral("unannounced"), QStringLiteral("+12125550145"),
                QStringLiteral("Later"), QStringLiteral("2026-03-01T08:00:00.000Z")));
        QSignalSpy published(&store, &DraftStore::draftsChanged);
        ASSERT_TRUE(c.change(store));
        // The event loop has not run since the change, so this one signal was sent before the
        // change returned.
        ASSERT_EQ(published.count(), 1);
        EXPECT_TRUE(c.published(store.drafts()));
        EXPECT_FALSE(findDraft(store.drafts(), QStringLiteral("unannounced")));
        // Running the event loop lets the background reload arrive; the draft showing up proves
        // the folder was read again.
        ASSERT_TRUE(
            eventually([&] { return findDraft(store.drafts(), QStringLiteral("unannounced")) != nullptr; }));
        // The unannounced draft is taken out first because some checks count drafts: after discard
        // the list must hold 1 and after create 3, while the reloaded lists hold 2 and 4.
        EXPECT_TRUE(c.published([&] {
            auto l = store.drafts();
            l.removeIf([](const Draft &d) { return d.id == QStringLiteral("unannounced"); });
            return l;
        }()));
        store.waitForBackgroundLoads();
    }
}

// The send road wrote sent_at itself: markSent has nothing to write, yet the list must lose the
// unsent draft at once, or its bubble stays up to be sent again.
TEST_F(DraftStorePublicationTest, MarkSentOfADraftAlreadyMarkedOnDiskStillPublishes)
{
    stage(QStringLiteral("x"));
    auto store = makeStore();
    ASSERT_TRUE(eventually([&] { return store->loaded(); }));
    ASSERT_FALSE(store->drafts().first().sent_at);
    // Rewrites the file behind the store's back with a sent time one minute before kPublishNow,
    // while the store's own list still shows the draft as unsent.
    auto sent = DraftFileBuilder::minimal(QStringLiteral("x"), QStringLiteral("+12125550143"),
        QStringLiteral("See you at 6"), QStringLiteral("2026-05-01T08:00:00.000Z"));
    sent.sentAt = QStringLiteral("2026-06-01T11:59:00.000Z");
    const QByteArray before = [&] {
        QFile f(files.write(sent));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QSignalSpy published(store.get(), &DraftStore::draftsChanged);
    ASSERT_TRUE(store->markSent(QStringLiteral("x"), kPublishNow, QStringLiteral("iMessage")));
    ASSERT_EQ(published.count(), 1);
    // The time found on disk, 11:59, wins over the 12:00 passed to markSent.
    EXPECT_EQ(store->drafts().first().sent_at, QStringLiteral("2026-06-01T11:59:00.000Z"));
    QFile after(home.file(QStringLiteral(".orrin-mcp/drafts/x.json")));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // Comparing the bytes shows the file was not even rewritten with equal values.
    EXPECT_EQ(after.readAll(), before);
}

// A change made before the first load has no list to change: nothing partial is published, and
// the load that follows holds every draft with the change.
TEST_F(DraftStorePublicationTest, ChangeBeforeTheFirstLoadWaitsForIt)
{
    stage(QStringLiteral("x"));
    stage(QStringLiteral("y"), QStringLiteral("2026-04-01T08:00:00.000Z"));
    auto store = makeStore();
    QSignalSpy published(store.get(), &DraftStore::draftsChanged);
    // The change itself succeeds on the file, yet no signal may follow: a list with only x in it
    // would look like a complete list without y.
    ASSERT_TRUE(store->updateBody(QStringLiteral("x"), QStringLiteral("Seven then")));
    EXPECT_EQ(published.count(), 0);
    EXPECT_FALSE(store->loaded());
    ASSERT_TRUE(eventually([&] { return store->loaded(); }));
    ASSERT_EQ(store->drafts().size(), 2);
    EXPECT_EQ(findDraft(store->drafts(), QStringLiteral("x"))->body, QStringLiteral("Seven then"));
    store->waitForBackgroundLoads();
}

// A draft read again unchanged stays the record the views already hold; a change makes a new
// record of that draft alone, and the record it replaced is held by nobody once the views let go.
TEST_F(DraftStorePublicationTest, DraftsReadAgainUnchangedStayTheSameRecords)
{
    stage(QStringLiteral("x"));
    stage(QStringLiteral("y"), QStringLiteral("2026-04-01T08:00:00.000Z"));
    auto store = makeStore();
    ASSERT_TRUE(eventually([&] { return store->loaded(); }));
    // Looks the record up afresh on each call and keeps no reference of its own, which the expiry
    // check at the end depends on. An unknown id gives an empty record.
    const auto recordOf = [&](const char *id) {
        for (qsizetype i = 0; i < store->drafts().size(); ++i) {
            if (store->drafts().at(i).id == QLatin1String(id))
                return store->drafts().record(i);
        }
        return DraftList::Record();
    };
    DraftList::Record x = recordOf("x");
    const DraftList::Record y = recordOf("y");
    ASSERT_TRUE(x && y);

    // Both reads: on this thread and on a worker, files rewritten with the same content.
    stage(QStringLiteral("x"));
    store->reload();
    // Records compare by pointer, so an equal draft in a newly made record would fail here.
    EXPECT_EQ(recordOf("x"), x);
    EXPECT_EQ(recordOf("y"), y);
    stage(QStringLiteral("y"), QStringLiteral("2026-04-01T08:00:00.000Z"));
    store->refresh();
    store->waitForBackgroundLoads();
    QCoreApplication::processEvents();
    EXPECT_EQ(recordOf("x"), x);
    EXPECT_EQ(recordOf("y"), y);

    // From here the test only watches the old record: the weak pointer does not keep it alive, and
    // the plain address is compared but never followed.
    const std::weak_ptr<const Draft> before = x;
    const Draft *beforeAt = x.get();
    x.reset();
    ASSERT_TRUE(store->updateBody(QStringLiteral("x"), QStringLiteral("Seven then")));
    const DraftList::Record edited = recordOf("x");
    EXPECT_NE(edited.get(), beforeAt);
    EXPECT_EQ(edited->body, QStringLiteral("Seven then"));
    EXPECT_EQ(recordOf("y"), y);
    store->waitForBackgroundLoads();
    QCoreApplication::processEvents();
    EXPECT_EQ(recordOf("x"), edited) << "the reload behind the change read the same draft";
    EXPECT_EQ(recordOf("y"), y);
    EXPECT_EQ(store->drafts().size(), 2);
    // Checked after the background reload has been delivered, so neither the list nor a finished
    // load may still hold the old record.
    EXPECT_TRUE(before.expired()) << "the store keeps no copy of the draft as it was";
}

} // namespace
