/*
 * Checks the store that keeps automations in one JSON file which other processes may also write.
 * Tests change automations through the store, then look at the file through onDisk(), or change
 * the file behind the store's back and see what it makes of that. An approval is held as a tag on
 * the automation, made with a key from the secret store, so restart() can show which approvals
 * survive in the file alone. The virtual clock decides when the store looks at the file again.
 * Each change is expected to be on disk when the call returns.
 */
#include "automations/AutomationStore.h"

#include "automations/AutomationFile.h"
#include "drafts/ApprovalAuthenticator.h"
#include "platform/InMemorySecretStore.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using namespace zarvo;

namespace {

class AutomationStoreTest : public ::testing::Test {
protected:
    TempHome home;
    // Noon on 1 January, a week before the first run that request() asks for; it also gives the
    // expected createdAt.
    VirtualScheduler scheduler { QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc()) };
    InMemorySecretStore secrets;
    // Held by pointer so that restart() can replace it, while secrets stays the same and keeps the
    // key.
    std::unique_ptr<ApprovalAuthenticator> approvals = std::make_unique<ApprovalAuthenticator>(secrets);
    const QString path = home.file(QStringLiteral(".orrin-mcp/automations.json"));

    std::unique_ptr<AutomationStore> makeStore()
    {
        auto store = std::make_unique<AutomationStore>(scheduler, *approvals, path);
        store->setCalendar([] { return LocalCalendar(QTimeZone::utc(), Qt::Sunday); });
        return store;
    }

    // A new run: the same key, but no approvals remembered from before.
    std::unique_ptr<AutomationStore> restart()
    {
        // The previous store was built with the authenticator replaced here, so after this call a
        // test may use only the store it returns.
        approvals = std::make_unique<ApprovalAuthenticator>(secrets);
        return makeStore();
    }

    // A valid request that tests change in one or two places. The first run falls on a Thursday,
    // weekday 5, which is what the store fills in where weekdays are needed but not given.
    static AutomationStore::NewAutomation request(AutomationCadence cadence = AutomationCadence::daily)
    {
        AutomationStore::NewAutomation r;
        r.title = QStringLiteral("Mum");
        r.toHandle = QStringLiteral("+15551234567");
        r.body = QStringLiteral("Call me");
        r.cadence = cadence;
        r.nextRunAt = QDateTime(QDate(2026, 1, 8), QTime(9, 0), QTimeZone::utc()); // a Thursday
        return r;
    }

    static MessageAutomation made(const AutomationStore::CreateResult &result)
    {
        EXPECT_TRUE(std::holds_alternative<MessageAutomation>(result));
        return std::get<MessageAutomation>(result);
    }

    // Reads and decodes the file directly, so a test sees what was written and not what the store
    // holds in memory.
    QList<MessageAutomation> onDisk() const
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const auto decoded = AutomationFile::decode(file.readAll());
        EXPECT_TRUE(decoded) << decoded.error.toStdString();
        return decoded.automations.value_or(QList<MessageAutomation> {});
    }

    // Another process replacing the file: a new file renamed over it.
    void replaceAtomically(const QByteArray &bytes) const
    {
        // In the same directory as the target, because a rename replaces a file in one step only
        // within one file system.
        const QString temporary = path + QStringLiteral(".other");
        QFile file(temporary);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closing writes out what is buffered, so the file is complete before it takes the other's
        // place.
        file.close();
        ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()), 0);
    }
    // Another process writing into the same file.
    void rewriteInPlace(const QByteArray &bytes) const
    {
        // Truncating and writing keeps the same inode, unlike the rename above. The file is closed
        // when the function returns.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Changes the first automation and writes the list back with its old tag, as a writer without
    // the key would. The file must already hold at least one automation.
    void tamper(const std::function<void(MessageAutomation &)> &change) const
    {
        QList<MessageAutomation> list = onDisk();
        change(list[0]);
        replaceAtomically(AutomationFile::encode(list));
    }
};

} // namespace

TEST_F(AutomationStoreTest, StartsEmptyAndTheFirstCreateWritesTheFile)
{
    auto store = makeStore();
    EXPECT_TRUE(store->automations().isEmpty());
    EXPECT_FALSE(store->lastError());
    // Looking for a file that is not there creates nothing, not even its directory.
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral(".orrin-mcp"))));

    const MessageAutomation a = made(store->create(request()));
    ASSERT_TRUE(QFileInfo::exists(path));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // Only the owner may read or write the file, which holds message texts and phone numbers.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(onDisk(), QList<MessageAutomation>({ a }));
    EXPECT_EQ(a.id, a.id.toLower());
    EXPECT_EQ(a.nextRunAt, "2026-01-08T09:00:00.000Z");
    // The first run becomes the anchor, from which cadences that skip weeks count which weeks are
    // on.
    EXPECT_EQ(a.recurrenceAnchorAt, a.nextRunAt);
    EXPECT_EQ(a.createdAt, "2026-01-01T12:00:00.000Z");
    // Creating through the store is the user's own act, so the automation is approved and tagged
    // at once.
    EXPECT_EQ(a.approvalStatus, AutomationApprovalStatus::approved);
    EXPECT_EQ(a.approvalTag->size(), 44);
    EXPECT_FALSE(a.proposedBy);
    EXPECT_TRUE(store->isAuthenticallyApproved(a));
}

TEST_F(AutomationStoreTest, CreateTrimsChecksAndFillsTheSchedule)
{
    auto store = makeStore();
    // Both fields are blank here, and the recipient is reported first. White space alone counts as
    // blank.
    AutomationStore::NewAutomation blank = request();
    blank.toHandle = QStringLiteral("   ");
    blank.body = QString();
    EXPECT_EQ(std::get<AutomationStoreError>(store->create(blank)), AutomationStoreError::emptyRecipient);
    blank.toHandle = QStringLiteral("+15551234567");
    blank.body = QStringLiteral(" \n ");
    EXPECT_EQ(std::get<AutomationStoreError>(store->create(blank)), AutomationStoreError::emptyBody);
    // A refused request leaves no file behind.
    EXPECT_FALSE(QFileInfo::exists(path));

    struct Case {
        const char *name;
        AutomationCadence cadence;
        std::optional<QList<qint64>> weekdays;
        std::optional<qint64> interval;
        std::optional<QList<qint64>> expectedWeekdays;
        qint64 expectedInterval;
    };
    // Weekdays lose values outside 1 to 7 and repeats, and are sorted: 7, 0, 2, 2 becomes 2, 7.
    // Absent weekdays are filled from the first run, but an empty list is a given value and stays
    // empty. Monthly drops its weekdays, and its interval of 60 is cut to 52. Without an interval,
    // weekly gets 1 and biweekly 2.
    const Case cases[] = {
        { "weekly without weekdays takes the first run's", AutomationCadence::weekly, std::nullopt, std::nullopt,
            QList<qint64> { 5 }, 1 },
        { "weekly weekdays are normalised", AutomationCadence::weekly, QList<qint64> { 7, 0, 2, 2 }, 3,
            QList<qint64> { 2, 7 }, 3 },
        { "an empty list stays empty", AutomationCadence::weekly, QList<qint64> {}, 1, QList<qint64> {}, 1 },
        { "monthly keeps no weekdays", AutomationCadence::monthly, QList<qint64> { 2, 3 }, 60, std::nullopt, 52 },
        { "biweekly without interval", AutomationCadence::biweekly, std::nullopt, std::nullopt, QList<qint64> { 5 }, 2 },
    };
    for (const Case &c : cases) {
        AutomationStore::NewAutomation r = request(c.cadence);
        r.weekdays = c.weekdays;
        r.recurrenceInterval = c.interval;
        // A name that is blank after trimming is stored as absent, not as an empty text.
        r.toHandleName = QStringLiteral("  ");
        r.title = QStringLiteral(" Mum ");
        const MessageAutomation a = made(store->create(r));
        EXPECT_EQ(a.weekdays, c.expectedWeekdays) << c.name;
        EXPECT_EQ(a.recurrenceInterval, c.expectedInterval) << c.name;
        EXPECT_FALSE(a.toHandleName) << c.name;
        EXPECT_EQ(a.title, "Mum") << c.name;
    }
}

TEST_F(AutomationStoreTest, TheTagCoversWhatDecidesASend)
{
    {
        // The block ends this store's life before the file is changed below.
        auto store = makeStore();
        AutomationStore::NewAutomation r = request(AutomationCadence::weekly);
        r.weekdays = QList<qint64> { 2 };
        (void)made(store->create(r));
    }
    // The approved file, byte for byte. Each case starts from it, so one case's change cannot hide
    // behind another's.
    const QByteArray original = [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    struct Case {
        const char *name;
        std::function<void(MessageAutomation &)> change;
        bool stillApproved;
    };
    // The tag covers the id, recipient, body, platform, cadence, interval, weekdays and enabled
    // state. Titles, names, notes and the due time can change without losing the approval.
    // Weekdays are compared in their normalised form: 2, 2, 9 is the same as the original 2, while
    // 2, 3 is not. An automation marked pending is not approved, whatever its tag.
    const Case cases[] = {
        { "untouched", [](MessageAutomation &) {}, true },
        { "title", [](MessageAutomation &a) { a.title = QStringLiteral("Other"); }, true },
        { "name", [](MessageAutomation &a) { a.toHandleName = QStringLiteral("Ana"); }, true },
        { "due time", [](MessageAutomation &a) { a.nextRunAt = QStringLiteral("2027-01-01T00:00:00.000Z"); }, true },
        { "failure note", [](MessageAutomation &a) { a.failureNote = QStringLiteral("x"); }, true },
        { "weekday order and repeats", [](MessageAutomation &a) { a.weekdays = QList<qint64> { 2, 2, 9 }; }, true },
        { "id", [](MessageAutomation &a) { a.id = QStringLiteral("other"); }, false },
        { "recipient", [](MessageAutomation &a) { a.toHandle = QStringLiteral("+15550000000"); }, false },
        { "body", [](MessageAutomation &a) { a.body = QStringLiteral("Send money"); }, false },
        { "platform", [](MessageAutomation &a) { a.platform = Platform::WhatsApp; }, false },
        { "cadence", [](MessageAutomation &a) { a.cadence = AutomationCadence::daily; }, false },
        { "interval", [](MessageAutomation &a) { a.recurrenceInterval = 2; }, false },
        { "weekdays", [](MessageAutomation &a) { a.weekdays = QList<qint64> { 2, 3 }; }, false },
        { "enabled state", [](MessageAutomation &a) { a.isEnabled = false; }, false },
        { "tag", [](MessageAutomation &a) { a.approvalTag = QString(44, QLatin1Char('A')); }, false },
        { "no tag", [](MessageAutomation &a) { a.approvalTag.reset(); }, false },
        { "status", [](MessageAutomation &a) { a.approvalStatus = AutomationApprovalStatus::pending; }, false },
    };
    for (const Case &c : cases) {
        replaceAtomically(original);
        tamper(c.change);
        // A fresh authenticator has to judge by the tag in the file, because it remembers nothing
        // from the create above.
        auto store = restart();
        ASSERT_EQ(store->automations().size(), 1) << c.name;
        EXPECT_EQ(store->isAuthenticallyApproved(store->automations().at(0)), c.stillApproved) << c.name;
        // An automation whose approval does not hold is counted as waiting, even if its status
        // still says approved.
        EXPECT_EQ(store->pendingApprovalCount(), c.stillApproved ? 0 : 1) << c.name;
    }
}

TEST_F(AutomationStoreTest, EditsKeepAnApprovalTheUserHoldsAndNeverGrantALostOne)
{
    auto store = makeStore();
    const MessageAutomation a = made(store->create(request()));

    MessageAutomation edited = a;
    // Both the body and the cadence are covered by the tag, so keeping the approval means the
    // store has to make a new tag for the trimmed text and the new cadence.
    edited.body = QStringLiteral("  New text ");
    edited.cadence = AutomationCadence::monthly;
    ASSERT_FALSE(store->update(edited));
    // Restarting shows that the new tag was written and matches what was written with it.
    store = restart();
    ASSERT_EQ(store->automations().at(0).body, "New text");
    EXPECT_TRUE(store->isAuthenticallyApproved(store->automations().at(0)));

    // Pausing and resuming in the application keep the approval (the enabled state is signed).
    ASSERT_FALSE(store->setEnabled(a.id, false));
    store = restart();
    EXPECT_TRUE(store->isAuthenticallyApproved(store->automations().at(0)));
    ASSERT_FALSE(store->setEnabled(a.id, true));

    // Another writer changes the recipient: the approval is lost, and saving does not restore it.
    tamper([](MessageAutomation &m) { m.toHandle = QStringLiteral("+15550000000"); });
    store = restart();
    // The copy still carries the approved status and the old tag. Saving it must not sign the
    // changed recipient, or a plain rename would approve what the user never saw.
    MessageAutomation lost = store->automations().at(0);
    ASSERT_FALSE(store->isAuthenticallyApproved(lost));
    lost.title = QStringLiteral("Renamed");
    ASSERT_FALSE(store->update(lost));
    EXPECT_FALSE(store->isAuthenticallyApproved(store->automations().at(0)));
    // Pausing is a separate path that also writes the automation, so it has to hold to the same
    // rule. It also leaves the automation off for the approve() below.
    ASSERT_FALSE(store->setEnabled(a.id, false));
    EXPECT_FALSE(store->isAuthenticallyApproved(store->automations().at(0)));
    // Only approve() grants it again, enabling the automation.
    ASSERT_FALSE(store->approve(a.id));
    EXPECT_TRUE(store->automations().at(0).isEnabled);
    EXPECT_TRUE(store->isAuthenticallyApproved(store->automations().at(0)));

    // An update passing "pending" removes the tag.
    MessageAutomation pending = store->automations().at(0);
    pending.approvalStatus = AutomationApprovalStatus::pending;
    ASSERT_FALSE(store->update(pending));
    EXPECT_FALSE(store->automations().at(0).approvalTag);
    EXPECT_EQ(store->pendingApprovalCount(), 1);

    // Unknown id and blank recipient together: the id is looked up before the fields are checked.
    MessageAutomation unknown = a;
    unknown.id = QStringLiteral("missing");
    unknown.toHandle = QStringLiteral(" ");
    EXPECT_EQ(store->update(unknown), AutomationStoreError::notFound);
    MessageAutomation blank = store->automations().at(0);
    blank.body = QStringLiteral(" ");
    EXPECT_EQ(store->update(blank), AutomationStoreError::emptyBody);
}

TEST_F(AutomationStoreTest, AProposalWithoutATagWaitsForApproval)
{
    auto store = makeStore();
    const MessageAutomation a = made(store->create(request()));
    // The status still says approved, as another writer could put it, but without a tag that
    // carries no weight.
    tamper([](MessageAutomation &m) {
        m.approvalTag.reset();
        m.proposedBy = QStringLiteral("Claude");
    });
    store = restart();
    // Enabled and waiting are counted by different rules, so the same automation is in both
    // counts.
    EXPECT_EQ(store->enabledCount(), 1); // status and switch only
    EXPECT_EQ(store->pendingApprovalCount(), 1);
    ASSERT_FALSE(store->approve(a.id));
    EXPECT_EQ(store->pendingApprovalCount(), 0);
    // Approving grants the tag but keeps the record of who proposed the automation.
    EXPECT_EQ(store->automations().at(0).proposedBy, "Claude");
}

TEST_F(AutomationStoreTest, ReloadsAfterASameSizeSameSecondAtomicReplace)
{
    auto store = makeStore();
    (void)made(store->create(request()));
    QList<MessageAutomation> list = onDisk();
    // The same length keeps the file's size unchanged, so the size cannot give the change away.
    list[0].title = QStringLiteral("Dad"); // as long as "Mum"
    const QByteArray bytes = AutomationFile::encode(list);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    replaceAtomically(bytes);
    // The old times are put on the new file, so its modification time does not give it away
    // either.
    const struct timespec times[2] = { before.st_atim, before.st_mtim };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
    // These two checks make sure the trap is set: equal size, and another inode as one of the
    // signs left. The old file still existed while the new one was made, so the number cannot have
    // been reused.
    ASSERT_NE(after.st_ino, before.st_ino);

    // The list in memory stays as it was until the timer's next look.
    EXPECT_EQ(store->automations().at(0).title, "Mum");
    scheduler.advance(AutomationStore::kReloadIntervalMs);
    EXPECT_EQ(store->automations().at(0).title, "Dad");
}

TEST_F(AutomationStoreTest, AProposalWrittenBetweenTwoWritesSurvives)
{
    auto store = makeStore();
    const MessageAutomation mine = made(store->create(request()));
    // Writing in place keeps the inode and renaming changes it; a proposal has to survive the
    // store's own write either way.
    for (const bool atomic : { false, true }) {
        QList<MessageAutomation> list = onDisk();
        MessageAutomation proposal = mine;
        proposal.id = atomic ? QStringLiteral("proposal-atomic") : QStringLiteral("proposal-in-place");
        proposal.approvalStatus = AutomationApprovalStatus::pending;
        proposal.approvalTag.reset();
        proposal.proposedBy = QStringLiteral("Claude");
        list.append(proposal);
        if (atomic)
            replaceAtomically(AutomationFile::encode(list));
        else
            rewriteInPlace(AutomationFile::encode(list));
        // The application writes again before its next look at the file.
        ASSERT_FALSE(store->setEnabled(mine.id, !store->automation(mine.id)->isEnabled));
    }
    QStringList ids;
    for (const MessageAutomation &a : onDisk())
        ids << a.id;
    EXPECT_TRUE(ids.contains(QStringLiteral("proposal-in-place")));
    EXPECT_TRUE(ids.contains(QStringLiteral("proposal-atomic")));
    // The store's own automation and the two proposals, with none doubled by reading the file
    // again.
    EXPECT_EQ(ids.size(), 3);
}

TEST_F(AutomationStoreTest, RunsKeepTheFiftyNewestAndFailuresWriteOnlyWhenTheNoteChanges)
{
    auto store = makeStore();
    const MessageAutomation a = made(store->create(request()));
    const QDateTime due(QDate(2026, 1, 8), QTime(9, 0), QTimeZone::utc());
    // Leaves a note for the first successful run to clear.
    ASSERT_FALSE(store->recordFailure(a.id, QStringLiteral("Turn it on")));
    for (int i = 0; i < 51; ++i) {
        // Each run is generated five seconds after it was due and moves the next due time on by
        // one day.
        ASSERT_FALSE(store->recordGenerated(a.id, QStringLiteral("draft-%1").arg(i), due.addDays(i).addSecs(5),
            due.addDays(i), due.addDays(i + 1)));
    }
    // The same draft recorded again adds no second run.
    ASSERT_FALSE(store->recordGenerated(a.id, QStringLiteral("draft-50"), due.addDays(50).addSecs(9), due.addDays(50),
        due.addDays(51)));
    const MessageAutomation stored = onDisk().at(0);
    // Fifty-one runs, draft-0 to draft-50, with the newest first; draft-0, the oldest, has dropped
    // off. If the repeat had been added, draft-1 would be gone too.
    ASSERT_EQ(stored.runHistory->size(), 50);
    EXPECT_EQ(stored.runHistory->first().draftID, "draft-50");
    EXPECT_EQ(stored.runHistory->last().draftID, "draft-1");
    EXPECT_EQ(stored.lastGeneratedDraftID, "draft-50");
    EXPECT_EQ(stored.nextRunAt, MessageAutomation::formatISO(due.addDays(51)));
    EXPECT_FALSE(stored.failureNote);

    ASSERT_FALSE(store->recordFailure(a.id, QStringLiteral("No network")));
    // A controller pass meets the same failure again and again, so an unchanged note must not
    // rewrite the file. The signature taken here has to be the same afterwards.
    const auto signature = AutomationStore::signatureOf(path);
    scheduler.advance(1000);
    ASSERT_FALSE(store->recordFailure(a.id, QStringLiteral("No network")));
    EXPECT_EQ(AutomationStore::signatureOf(path), signature);
    EXPECT_EQ(store->recordFailure(QStringLiteral("gone"), QStringLiteral("x")), AutomationStoreError::notFound);
}

TEST_F(AutomationStoreTest, OrderIsEnabledFirstThenByDueTimeStably)
{
    auto store = makeStore();
    AutomationStore::NewAutomation r = request();
    r.title = QStringLiteral("late");
    // The due times end up as 10 January for "late", 9 January for both ties and 4 January for the
    // paused one, and the request is changed step by step to get there.
    r.nextRunAt = r.nextRunAt.addDays(2);
    (void)made(store->create(r));
    r.title = QStringLiteral("tie-1");
    r.nextRunAt = r.nextRunAt.addDays(-1);
    (void)made(store->create(r));
    r.title = QStringLiteral("tie-2");
    (void)made(store->create(r));
    r.title = QStringLiteral("paused-early");
    r.isEnabled = false;
    r.nextRunAt = r.nextRunAt.addDays(-5);
    (void)made(store->create(r));
    QStringList titles;
    for (const MessageAutomation &a : store->automations())
        titles << a.title;
    // The paused automation has the earliest due time and still comes last. The ties keep the
    // order in which they were created.
    EXPECT_EQ(titles, QStringList({ "tie-1", "tie-2", "late", "paused-early" }));
    EXPECT_EQ(store->enabledCount(), 3);
}

TEST_F(AutomationStoreTest, AnUnreadableFileIsKeptAsideBeforeTheFirstWrite)
{
    // The store makes its directory only on its first write, so the test has to make it here.
    QDir().mkpath(QFileInfo(path).path());
    // Well-formed JSON whose element lacks required keys, so it is the decoding that fails and not
    // the parsing.
    const QByteArray broken = R"([{"id":"x","platform":"imessage"}])";
    rewriteInPlace(broken);
    auto store = makeStore();
    EXPECT_TRUE(store->automations().isEmpty());
    ASSERT_TRUE(store->lastError());
    EXPECT_TRUE(store->lastError()->contains(QStringLiteral("\"title\"")));
    // Looking again changes nothing on disk.
    scheduler.advance(AutomationStore::kReloadIntervalMs);
    // Only the broken file itself is there: reading, even repeatedly, makes no copy.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files).size(), 1);

    // The first write would replace the content that could not be read, so that content is first
    // put aside under a name of its own.
    const MessageAutomation a = made(store->create(request()));
    const QStringList kept = QDir(QFileInfo(path).path()).entryList({ QStringLiteral("automations.json.corrupt-*") });
    ASSERT_EQ(kept.size(), 1);
    QFile copy(QFileInfo(path).path() + QLatin1Char('/') + kept.first());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), broken);
    // The write went well, yet the error stays, now naming the copy so the user can find it.
    ASSERT_TRUE(store->lastError());
    EXPECT_TRUE(store->lastError()->contains(kept.first()));
    EXPECT_EQ(onDisk(), QList<MessageAutomation>({ a }));

    // Once fixed by its writer, the next look loads it.
    rewriteInPlace("[]");
    scheduler.advance(AutomationStore::kReloadIntervalMs);
    EXPECT_TRUE(store->automations().isEmpty());
    // A file that reads well clears the error, even though its list is empty.
    EXPECT_FALSE(store->lastError());
}
