/*
 * Tests the drafts page from the files on disk to what its views read. Most tests write draft
 * files into a temporary home, let a DraftStore load them with reload(), and put a DraftsPaneModel
 * on top; changes then come from further files, store calls or the virtual clock. Signal spies
 * count what the page publishes, so the tests hold it to saying only what changed as well as to
 * being right. Store, model and ticker share one scheduler, whose time moves only when a test
 * advances it.
 */
#include "review/DraftsPaneModel.h"

#include "core/RelativeTimeTicker.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DraftStore.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemorySecretStore.h"
#include "support/DraftFileBuilder.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QAbstractItemModel>
#include <QSignalSpy>
#include <QThreadPool>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zarvo;

namespace {

// Noon, so the seven days of sent drafts reach back to noon on June 3.
const QDateTime kPaneNow(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC);

// The platform is left unset; such a draft is grouped under an id that starts with "imessage|".
Draft stagedDraft(const QString &id, const QString &handle, const QString &stagedAt)
{
    Draft d;
    d.id = id;
    d.to_handle = handle;
    d.body = QStringLiteral("hi");
    d.staged_at = stagedAt;
    return d;
}

// Six drafts to four handles, of which only +1555 has a draft that is plainly waiting, so one
// conversation is left.
TEST(DraftsPaneModelTest, QueueLeavesOutScheduledAutosaveAndSentOnlyThreads)
{
    Draft waiting
        = stagedDraft(QStringLiteral("w"), QStringLiteral("+1555"), QStringLiteral("2026-06-09T10:00:00Z"));
    Draft sent2
        = stagedDraft(QStringLiteral("s2"), QStringLiteral("+1555"), QStringLiteral("2026-06-01T10:00:00Z"));
    sent2.sent_at = QStringLiteral("2026-06-08T10:00:00Z");
    // Sent on June 2 at 10:00, more than eight days before the pane's time, so it drops out of a
    // conversation that is itself listed.
    Draft sent8 = sent2;
    sent8.id = QStringLiteral("s8");
    sent8.sent_at = QStringLiteral("2026-06-02T10:00:00Z");
    Draft scheduled
        = stagedDraft(QStringLiteral("sc"), QStringLiteral("+1666"), QStringLiteral("2026-06-09T10:00:00Z"));
    scheduled.scheduled_send_at = QStringLiteral("2026-06-11T10:00:00Z");
    Draft autosave
        = stagedDraft(QStringLiteral("a"), QStringLiteral("+1777"), QStringLiteral("2026-06-09T10:00:00Z"));
    autosave.source = QStringLiteral("Zarvo composer");
    // Sent recently enough to show, but alone under its handle: a sent draft joins a conversation
    // with a waiting one and does not make one by itself.
    Draft sentOnly = sent2;
    sentOnly.id = QStringLiteral("so");
    sentOnly.to_handle = QStringLiteral("+1888");

    const auto threads
        = DraftsPaneModel::queueThreads({ waiting, sent2, sent8, scheduled, autosave, sentOnly }, kPaneNow);
    // Stops the test here on a wrong count, since the lines below index the first conversation.
    ASSERT_EQ(threads.size(), 1);
    EXPECT_EQ(threads[0].id, QStringLiteral("imessage|+1555"));
    EXPECT_EQ(threads[0].drafts.size(), 2) << "the waiting draft and the one sent within 7 days";
    // The accessible name counts waiting and sent drafts apart, while the label on the next line
    // counts the waiting one only.
    EXPECT_EQ(DraftsPaneModel::rowAccessibleName(threads[0]), QStringLiteral("+1555, 1 draft, 1 sent"));
    EXPECT_EQ(DraftsPaneModel::threadLabel(threads[0]), QStringLiteral("1 draft"));
    EXPECT_EQ(DraftsPaneModel::contextEmptyReason(threads[0]),
        QStringLiteral("No prior thread context is attached to these drafts."));
}

TEST(DraftsPaneModelTest, Monograms)
{
    // Only the first two words count, so "Smith" adds nothing, and a lone word gives a single
    // capital. The first character of a word is taken even when it is no letter: "+1 555 0100"
    // gives "+5". A name of three blanks gives two blanks, not an empty text.
    const std::pair<QString, QString> cases[] = {
        { QStringLiteral("Jane Doe Smith"), QStringLiteral("JD") },
        { QStringLiteral("alice"), QStringLiteral("A") },
        { QStringLiteral("+1 555 0100"), QStringLiteral("+5") },
        { QStringLiteral("   "), QStringLiteral("  ") },
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(DraftsPaneModel::monogram(name), expected) << name.toStdString();
}

// Takes one selection through its life: chosen by the page, chosen by the user, lost because its
// conversation was sent, and lost because nothing is left.
TEST(DraftsPaneModelTest, SelectionStaysOnAListedThreadAndMovesWhenItLeaves)
{
    TempHome home;
    VirtualScheduler scheduler { kPaneNow };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    processes.add(::getpid(), {});
    DraftStore store(scheduler, approvals, processes, home.path());
    DraftFileBuilder files { home.path() };
    // The older draft is written first, so the order of writing would not put the newest
    // conversation on top.
    files.write(DraftFileBuilder::minimal(QStringLiteral("old"), QStringLiteral("+1555"), QStringLiteral("a"),
        QStringLiteral("2026-06-08T10:00:00Z")));
    files.write(DraftFileBuilder::minimal(QStringLiteral("new"), QStringLiteral("+1666"), QStringLiteral("b"),
        QStringLiteral("2026-06-09T10:00:00Z")));
    store.reload();
    DraftsPaneModel model(store, scheduler, nullptr);
    EXPECT_EQ(model.selectedThreadId(), QStringLiteral("imessage|+1666")) << "the newest thread first";
    // Picks the conversation that is not on top, so that a reload falling back to the first row
    // would show.
    model.select(QStringLiteral("imessage|+1555"));
    store.reload();
    EXPECT_EQ(model.selectedThreadId(), QStringLiteral("imessage|+1555"));
    // This was the only waiting draft for +1555. Once it is sent the conversation leaves the
    // queue, and the selection has to move to one still listed.
    ASSERT_TRUE(store.markSent(QStringLiteral("old"), kPaneNow, QStringLiteral("iMessage")));
    store.reload();
    EXPECT_EQ(model.selectedThreadId(), QStringLiteral("imessage|+1666"));
    ASSERT_TRUE(store.discard(QStringLiteral("new")));
    store.reload();
    // With no conversation left the selection is an empty id and the detail an empty map, not the
    // last one shown.
    EXPECT_EQ(model.selectedThreadId(), QString());
    EXPECT_TRUE(model.detail().isEmpty());
}

// A draft staged from the compose sheet selects its conversation: an existing one or a new one,
// listed at once because the store publishes the staged draft before the sheet reports it.
TEST(DraftsPaneModelTest, ADraftCreatedInTheSheetSelectsItsConversation)
{
    TempHome home;
    VirtualScheduler scheduler { kPaneNow };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    processes.add(::getpid(), {});
    DraftStore store(scheduler, approvals, processes, home.path());
    DraftFileBuilder files { home.path() };
    files.write(DraftFileBuilder::minimal(QStringLiteral("old"), QStringLiteral("+1555"), QStringLiteral("a"),
        QStringLiteral("2026-06-08T10:00:00Z")));
    files.write(DraftFileBuilder::minimal(QStringLiteral("new"), QStringLiteral("+1666"), QStringLiteral("b"),
        QStringLiteral("2026-06-09T10:00:00Z")));
    store.reload();
    DraftsPaneModel model(store, scheduler, nullptr);
    ASSERT_EQ(model.selectedThreadId(), QStringLiteral("imessage|+1666"));
    // Both cases run on the same page, so the second starts with +1777 selected and has to move
    // away from it.
    const struct {
        const char *handle;
        const char *thread;
    } cases[] = {
        { "+1777", "imessage|+1777" }, // a conversation the page did not list
        { "+1555", "imessage|+1555" }, // one it listed, not selected
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.handle);
        const auto created = store.createIMessageDraft(QString::fromLatin1(c.handle), std::nullopt, std::nullopt,
            QStringLiteral("From the sheet"));
        // The result is tested before its value is read, as the lines below use the created
        // draft's id.
        ASSERT_TRUE(created);
        model.onCreated(*created.value);
        EXPECT_EQ(model.selectedThreadId(), QString::fromLatin1(c.thread));
        // Waiting drafts are listed oldest first, so the one just made comes last; under +1555 the
        // draft "old" stands before it.
        EXPECT_EQ(model.detail().value(QStringLiteral("pendingDraftIds")).toStringList().last(), created.value->id);
        // The reload that follows keeps it.
        store.reload();
        EXPECT_EQ(model.selectedThreadId(), QString::fromLatin1(c.thread));
    }
}

// The detail hands its context to the transcript bubbles in their own form, with sender labels
// only on the first of a run of someone else's messages in a WhatsApp group.
TEST(DraftsPaneModelTest, ContextReachesTheBubblesWithTheirSenderLabels)
{
    // Two messages from Lena, one from Omar and one of the user's own. In the group this gives
    // true, false, true, false: Lena's second message continues her run, Omar starts a new one,
    // and an own message has no label.
    const auto context = nlohmann::ordered_json::array({
        DraftFileBuilder::contextMessage(false, QStringLiteral("Who brings the cake?"),
            QStringLiteral("2026-06-09T09:00:00Z"), std::nullopt, QStringLiteral("4915550001@s.whatsapp.net"),
            QStringLiteral("Lena")),
        DraftFileBuilder::contextMessage(false, QStringLiteral("And candles?"),
            QStringLiteral("2026-06-09T09:01:00Z"), std::nullopt, QStringLiteral("4915550001@s.whatsapp.net"),
            QStringLiteral("Lena")),
        DraftFileBuilder::contextMessage(false, QStringLiteral("I can"),
            QStringLiteral("2026-06-09T09:02:00Z"), std::nullopt, QStringLiteral("4915550002@s.whatsapp.net"),
            QStringLiteral("Omar")),
        DraftFileBuilder::contextMessage(
            true, QStringLiteral("Great"), QStringLiteral("2026-06-09T09:03:00Z")),
    });
    struct Case {
        const char *name;
        const char *platform;
        const char *handle;
        QList<bool> senders;
    };
    // The first two rows differ only in the handle, whose ending tells a group from a person.
    // Under both the person and the iMessage row no message gets a label, though the same names
    // are in the context.
    const Case cases[] = {
        { "WhatsApp group", "whatsapp", "120363040000000001@g.us", { true, false, true, false } },
        { "WhatsApp person", "whatsapp", "4915550001@s.whatsapp.net", { false, false, false, false } },
        { "iMessage", "imessage", "+15550100", { false, false, false, false } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        VirtualScheduler scheduler { kPaneNow };
        InMemorySecretStore secrets;
        ApprovalAuthenticator approvals { secrets };
        FakeProcessInspector processes;
        processes.add(::getpid(), {});
        DraftFileBuilder files { home.path() };
        DraftFileFields fields = DraftFileBuilder::minimal(QStringLiteral("d1"),
            QString::fromLatin1(c.handle), QStringLiteral("On it"), QStringLiteral("2026-06-09T10:00:00Z"));
        fields.platform = QString::fromLatin1(c.platform);
        // The same messages go into every case, so a difference in the labels can come only from
        // platform and handle.
        fields.contextMessages = context;
        files.write(fields);
        // The store looks for the WhatsApp folder when it is made.
        DraftStore store(scheduler, approvals, processes, home.path());
        store.reload();
        DraftsPaneModel model(store, scheduler, nullptr);
        const QVariantMap detail = model.detail();
        EXPECT_EQ(detail.value(QStringLiteral("platform")).toString(), QString::fromLatin1(c.platform));
        const QVariantList bubbles = detail.value(QStringLiteral("context")).toList();
        // The loop reads the expected labels by the bubble's index, so the sizes have to match
        // before it starts.
        ASSERT_EQ(bubbles.size(), c.senders.size());
        for (qsizetype i = 0; i < bubbles.size(); ++i) {
            const QVariantMap m = bubbles.at(i).toMap();
            EXPECT_EQ(m.value(QStringLiteral("showSender")).toBool(), c.senders.at(i)) << i;
            // Only the presence of these keys is checked, in the spelling with underscores that
            // the context messages use.
            EXPECT_TRUE(m.contains(QStringLiteral("from_me")));
            EXPECT_TRUE(m.contains(QStringLiteral("sent_at")));
        }
        EXPECT_EQ(
            bubbles.first().toMap().value(QStringLiteral("sender_name")).toString(), QStringLiteral("Lena"));
        EXPECT_EQ(bubbles.last().toMap().value(QStringLiteral("body")).toString(), QStringLiteral("Great"));
        // The reason for an empty context is itself empty as soon as there are messages to show.
        EXPECT_TRUE(detail.value(QStringLiteral("contextEmptyReason")).toString().isEmpty());
    }
}

// A change from a view reaches the page as a change of that conversation's one row; the list is
// never reset, and the detail is handed out again only when the selected conversation changed.
TEST(DraftsPaneModelTest, AChangeReachesOnlyItsOwnRowAndTheDetailOnlyWhenSelected)
{
    // The counts below build on each other: the spies are cleared only where the code says so, and
    // a figure such as two detail changes covers the whole test so far.
    TempHome home;
    VirtualScheduler scheduler { kPaneNow };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    processes.add(::getpid(), {});
    DraftFileBuilder files { home.path() };
    files.write(DraftFileBuilder::minimal(QStringLiteral("a"), QStringLiteral("+1555"), QStringLiteral("one"),
        QStringLiteral("2026-06-09T10:00:00Z")));
    files.write(DraftFileBuilder::minimal(QStringLiteral("b"), QStringLiteral("+1666"), QStringLiteral("two"),
        QStringLiteral("2026-06-08T10:00:00Z")));
    files.write(DraftFileBuilder::minimal(QStringLiteral("c"), QStringLiteral("+1777"), QStringLiteral("three"),
        QStringLiteral("2026-06-07T10:00:00Z")));
    DraftStore store(scheduler, approvals, processes, home.path());
    store.reload();
    DraftsPaneModel page(store, scheduler, nullptr);
    // The rows are read through Qt's general model interface, as a view would read them, so the
    // row type itself is not needed here.
    auto *rows = qobject_cast<QAbstractItemModel *>(page.threadRows());
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rowCount(), 3);
    ASSERT_EQ(page.selectedThreadId(), QStringLiteral("imessage|+1555"));
    // The spies start after the page has been read once, so its first filling is not counted.
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
    QSignalSpy dataChanges(rows, &QAbstractItemModel::dataChanged);
    QSignalSpy inserts(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy details(&page, &DraftsPaneModel::detailChanged);
    // Finds a conversation's current row by the id in the row's map, or gives -1 if it is not
    // listed. It looks each time, because rows move.
    const auto rowOf = [&](const QString &id) {
        for (int r = 0; r < rows->rowCount(); ++r) {
            if (rows->data(rows->index(r, 0), Qt::UserRole + 1).toMap().value(QStringLiteral("id")) == id)
                return r;
        }
        return -1;
    };

    // A conversation that is not selected: its row changes, the detail does not.
    ASSERT_TRUE(store.markSent(QStringLiteral("b"), kPaneNow, QStringLiteral("iMessage")));
    // No reload was needed: the store publishes the change itself. b was the only draft for +1666,
    // so its row goes and two are left.
    EXPECT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(removals.count(), 1);
    // c belongs to a conversation that is not selected, so its new body is seen neither in the
    // detail nor, as the next line says, on the row.
    ASSERT_TRUE(store.updateBody(QStringLiteral("c"), QStringLiteral("three, edited")));
    ASSERT_EQ(dataChanges.count(), 0) << "the body is not on the row";
    EXPECT_EQ(details.count(), 0);

    // The selected conversation: the detail is handed out again.
    ASSERT_TRUE(store.updateBody(QStringLiteral("a"), QStringLiteral("one, edited")));
    // The body does not show on the row but does matter to the detail, so exactly one of the two
    // signals is sent.
    EXPECT_EQ(details.count(), 1);
    EXPECT_EQ(dataChanges.count(), 0);

    // A new draft in a listed conversation changes its one row (its count).
    files.write(DraftFileBuilder::minimal(QStringLiteral("c2"), QStringLiteral("+1777"), QStringLiteral("four"),
        QStringLiteral("2026-06-09T11:00:00Z")));
    // c2 was staged on June 9 at 11:00, an hour after a, so its conversation passes +1555, which
    // was on top.
    store.reload();
    ASSERT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(rowOf(QStringLiteral("imessage|+1777")), 0) << "it moved up as the newest";
    // One data change for the new count. The move itself is not reported as a fresh row, which the
    // check for no inserts at the end confirms.
    ASSERT_EQ(dataChanges.count(), 1);
    // The first argument of dataChanged is the top left index, and it has to name the row where
    // the conversation stands after the move.
    EXPECT_EQ(dataChanges.first().at(0).value<QModelIndex>().row(), 0);
    EXPECT_EQ(rows->data(rows->index(0, 0), Qt::UserRole + 1).toMap().value(QStringLiteral("draftCount")).toInt(), 2);
    EXPECT_EQ(details.count(), 1) << "the selection stayed where it was";

    // The same files read again change nothing.
    dataChanges.clear();
    // Added only now, so that it counts nothing of the earlier changes and hears just the reload
    // that follows.
    QSignalSpy pageChanges(&page, &DraftsPaneModel::changed);
    store.reload();
    EXPECT_EQ(pageChanges.count(), 0);
    EXPECT_EQ(dataChanges.count(), 0);

    // A new selection changes the two rows whose selection moved, and the detail.
    page.select(QStringLiteral("imessage|+1777"));
    // One signal each for the row that lost the selection, +1555, and the row that gained it,
    // +1777.
    EXPECT_EQ(dataChanges.count(), 2);
    // One from the edit of a and one from this selection.
    EXPECT_EQ(details.count(), 2);
    // c was staged on June 7 and c2 on June 9, so the older one comes first, the reverse of how
    // conversations are ordered.
    EXPECT_EQ(page.detail().value(QStringLiteral("pendingDraftIds")).toStringList(),
        (QStringList { QStringLiteral("c"), QStringLiteral("c2") }));
    // Both counts cover the whole test: a removal, an edit, a move and a selection went by without
    // a reset or an insert.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserts.count(), 0);
}

// The detail's transcript in order, one entry a row: the empty-context line or each context
// message, the drafts sent within the week, the divider only beside something above it, then the
// waiting drafts oldest first.
TEST(DraftsPaneModelTest, TranscriptItemsInOrder)
{
    const auto context = nlohmann::ordered_json::array({
        DraftFileBuilder::contextMessage(false, QStringLiteral("Dinner?"), QStringLiteral("2026-06-09T09:00:00Z")),
        DraftFileBuilder::contextMessage(true, QStringLiteral("Maybe"), QStringLiteral("2026-06-09T09:01:00Z")),
    });
    // The two switches give four combinations, and the table holds each of them once.
    struct Case {
        const char *name;
        bool withContext;
        bool withSent;
        QStringList keys;
    };
    // The empty-context line does not count as something above the waiting drafts, so the first
    // row has no divider. A sent draft brings the divider even while that line is shown.
    const Case cases[] = {
        { "nothing above the waiting drafts", false, false, { "empty-context", "p1", "p2" } },
        { "a draft sent yesterday", false, true, { "empty-context", "sent-s1", "divider", "p1", "p2" } },
        { "context only", true, false, { "context-0", "context-1", "divider", "p1", "p2" } },
        { "context and a sent draft", true, true, { "context-0", "context-1", "sent-s1", "divider", "p1", "p2" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        VirtualScheduler scheduler { kPaneNow };
        InMemorySecretStore secrets;
        ApprovalAuthenticator approvals { secrets };
        FakeProcessInspector processes;
        processes.add(::getpid(), {});
        DraftFileBuilder files { home.path() };
        // Written newest first: the page shows them oldest first.
        for (const auto &[id, stagedAt] : { std::pair { "p2", "2026-06-10T09:00:00Z" }, std::pair { "p1", "2026-06-10T08:00:00Z" } }) {
            DraftFileFields fields = DraftFileBuilder::minimal(QString::fromLatin1(id), QStringLiteral("+15550100"),
                QStringLiteral("Waiting"), QString::fromLatin1(stagedAt));
            // Both waiting drafts carry the same two messages, and the expected keys hold them
            // once, so the transcript must not repeat a context for each draft.
            if (c.withContext)
                fields.contextMessages = context;
            files.write(fields);
        }
        if (c.withSent) {
            DraftFileFields sent = DraftFileBuilder::minimal(QStringLiteral("s1"), QStringLiteral("+15550100"),
                QStringLiteral("Went out"), QStringLiteral("2026-06-09T08:00:00Z"));
            // Sent a little over a day before the pane's time and so within the week. The file has
            // no context of its own, even in the cases where the waiting drafts have one.
            sent.sentAt = QStringLiteral("2026-06-09T08:00:05Z");
            files.write(sent);
        }
        DraftStore store(scheduler, approvals, processes, home.path());
        store.reload();
        DraftsPaneModel model(store, scheduler, nullptr);
        const QVariantList items = model.detail().value(QStringLiteral("items")).toList();
        QStringList keys;
        for (const QVariant &item : items)
            keys.append(item.toMap().value(QStringLiteral("key")).toString());
        // Comparing the whole list checks order, number and absence of extra entries at once.
        EXPECT_EQ(keys, c.keys);
        // A second pass looks into each entry by its kind. Context messages and the divider pass
        // through unchecked, as their keys have already been compared.
        for (const QVariant &item : items) {
            const QVariantMap m = item.toMap();
            const QString kind = m.value(QStringLiteral("kind")).toString();
            if (kind == QLatin1String("sent")) {
                const QVariantMap sent = m.value(QStringLiteral("sent")).toMap();
                EXPECT_EQ(sent.value(QStringLiteral("body")).toString(), QStringLiteral("Went out"));
                // The blank after "Sent" matters: a time that did not parse would give the bare
                // word and fail here.
                EXPECT_TRUE(sent.value(QStringLiteral("sentLabel")).toString().startsWith(QStringLiteral("Sent ")));
            } else if (kind == QLatin1String("pending")) {
                // The key of a waiting entry is the draft's own id, without the prefix that sent
                // entries carry.
                EXPECT_EQ(m.value(QStringLiteral("draftId")).toString(), m.value(QStringLiteral("key")).toString());
            } else if (kind == QLatin1String("emptyContext")) {
                EXPECT_EQ(m.value(QStringLiteral("text")).toString(),
                    QStringLiteral("No prior thread context is attached to these drafts."));
            }
        }
    }
}

// A page left open keeps its sent bubbles' "Sent … ago" and their day ("Today at") current on the
// beat, and publishes the detail again only when those words changed.
TEST(DraftsPaneModelTest, TheSentBubblesTimesAgeWhileThePageStaysOpen)
{
    // The draft went out at 11:55 and the clock starts at 12:00, so the label begins at five
    // minutes. The waiting draft to the same handle is needed to have the conversation listed at
    // all.
    TempHome home;
    VirtualScheduler scheduler { kPaneNow };
    // The beat runs on the virtual scheduler, so advance() is what sets it off and no real time
    // passes.
    RelativeTimeTicker ticker { scheduler };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    processes.add(::getpid(), {});
    DraftFileBuilder files { home.path() };
    files.write(DraftFileBuilder::minimal(QStringLiteral("w1"), QStringLiteral("+15550100"),
        QStringLiteral("Later"), QStringLiteral("2026-06-10T11:50:00Z")));
    DraftFileFields sent = DraftFileBuilder::minimal(QStringLiteral("s1"), QStringLiteral("+15550100"),
        QStringLiteral("Went out"), QStringLiteral("2026-06-10T11:50:00Z"));
    sent.sentAt = QStringLiteral("2026-06-10T11:55:00Z");
    files.write(sent);
    DraftStore store(scheduler, approvals, processes, home.path());
    store.reload();
    // The ticker goes in as the last argument; the other tests leave it out and get a page without
    // a beat.
    DraftsPaneModel model(store, scheduler, nullptr, {}, &ticker);
    // The sent bubble's label and its day; the time after "at" is in the locale's own form.
    const auto shown = [&] {
        // Reads the detail anew on each call. With no sent bubble it gives an empty list, so the
        // comparison fails plainly and nothing is indexed. Cutting at " at " leaves "Today" of a
        // text such as "Today at 11:55".
        const QVariantList bubbles = model.detail().value(QStringLiteral("sent")).toList();
        if (bubbles.isEmpty())
            return QStringList();
        const QVariantMap bubble = bubbles[0].toMap();
        return QStringList { bubble.value(QStringLiteral("sentLabel")).toString(),
            bubble.value(QStringLiteral("absoluteSent")).toString().section(QStringLiteral(" at "), 0, 0) };
    };
    ASSERT_EQ(shown(), (QStringList { "Sent 5 min. ago", "Today" }));
    // Connected after the first words were read, so that only later changes are counted.
    QSignalSpy detail(&model, &DraftsPaneModel::detailChanged);

    // At 12:00:30 the draft went out five and a half minutes ago, which still reads as five.
    scheduler.advance(30 * 1000);
    EXPECT_TRUE(detail.isEmpty()) << "the same words are not published again";
    // At 12:01 it is six minutes, so the words change and the detail is published, once for this
    // step.
    scheduler.advance(30 * 1000);
    EXPECT_EQ(shown(), (QStringList { "Sent 6 min. ago", "Today" }));
    EXPECT_EQ(detail.size(), 1);

    // Twelve more hours bring the clock to 00:01 on June 11, twelve hours and six minutes after
    // the send. The label turns to hours, and the day changes with the date although less than 24
    // hours have gone by.
    scheduler.advance(12 * 3600 * 1000); // past midnight
    EXPECT_EQ(shown(), (QStringList { "Sent 12 hr. ago", "Yesterday" }));
    const QVariantList items = model.detail().value(QStringLiteral("items")).toList();
    // last() on an empty list is not allowed, so the test stops here if the transcript has no
    // entries.
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.last().toMap().value(QStringLiteral("key")).toString(), QStringLiteral("w1"))
        << "the waiting draft is still shown";
}

// Nothing of the page is worked out before it is wanted, and whatever reads it first gets the
// page of the store as it is at that moment: its lists, its selection, its detail, the compose
// sheet's conversations, and a draft the sheet has just staged.
TEST(DraftsPaneModelTest, ThePageIsWorkedOutWhenFirstWantedAndIsCurrentThen)
{
    // One reader for each way into the page. The first read works the page out and would hide what
    // a second one does, so every reader gets a store and a model of its own.
    const struct {
        // A reader gives back a conversation id when all is current, or a few words such as "stale
        // detail", which then show in the failed comparison.
        const char *name;
        // What the first reader sees of the selection; the sheet's case stages its draft first.
        std::function<QString(DraftsPaneModel &, DraftStore &)> read;
        const char *selected;
    } firstReads[] = {
        { "rows",
            [](DraftsPaneModel &m, DraftStore &) {
                // value(0) on an empty list gives an empty variant, so a page without rows yields
                // an empty id and a failed comparison.
                return m.threads().value(0).toMap().value(QStringLiteral("id")).toString();
            },
            "imessage|+1666" },
        { "row model",
            [](DraftsPaneModel &m, DraftStore &) {
                // Two rows are expected, the conversation present when the model was made and the
                // one staged later. The selection is asked for only after the rows have been read.
                auto *rows = qobject_cast<QAbstractItemModel *>(m.threadRows());
                return rows && rows->rowCount() == 2 ? m.selectedThreadId() : QStringLiteral("no rows");
            },
            "imessage|+1666" },
        { "selection", [](DraftsPaneModel &m, DraftStore &) { return m.selectedThreadId(); },
            "imessage|+1666" },
        { "detail",
            [](DraftsPaneModel &m, DraftStore &) {
                // Only the late draft belongs to the newest conversation. A detail kept from
                // before it was staged would name "old" instead.
                return m.detail().value(QStringLiteral("pendingDraftIds")).toStringList()
                        == QStringList { "late" }
                    ? m.selectedThreadId()
                    : QStringLiteral("stale detail");
            },
            "imessage|+1666" },
        { "the sheet's conversations",
            [](DraftsPaneModel &m, DraftStore &) {
                // The queue itself knows no selection, so the id of its first conversation, the
                // newest, stands in for it.
                return m.queue().size() == 2 ? m.queue().first().id : QStringLiteral("stale queue");
            },
            "imessage|+1666" },
        { "a draft staged from the sheet",
            [](DraftsPaneModel &m, DraftStore &store) {
                // The new draft goes to +1555, which is not the newest conversation. Reporting it
                // to a page nobody has read yet must therefore work the page out and also move the
                // selection away from the default, +1666.
                const auto staged = store.createIMessageDraft(
                    QStringLiteral("+1555"), std::nullopt, std::nullopt, QStringLiteral("From the sheet"));
                if (!staged)
                    return QStringLiteral("not staged");
                m.onCreated(*staged.value);
                // The draft must be in the detail too; a selection set on top of an older queue
                // would pass the id check alone.
                return m.detail()
                           .value(QStringLiteral("pendingDraftIds"))
                           .toStringList()
                           .contains(staged.value->id)
                    ? m.selectedThreadId()
                    : QStringLiteral("not in the detail");
            },
            "imessage|+1555" },
    };
    for (const auto &c : firstReads) {
        SCOPED_TRACE(c.name);
        TempHome home;
        VirtualScheduler scheduler { kPaneNow };
        InMemorySecretStore secrets;
        ApprovalAuthenticator approvals { secrets };
        FakeProcessInspector processes;
        processes.add(::getpid(), {});
        DraftStore store(scheduler, approvals, processes, home.path());
        DraftFileBuilder files { home.path() };
        files.write(DraftFileBuilder::minimal(QStringLiteral("old"), QStringLiteral("+1555"),
            QStringLiteral("a"), QStringLiteral("2026-06-08T10:00:00Z")));
        // The store knows only "old" when the model is made, so a page worked out too early would
        // miss the conversation that follows.
        store.reload();
        DraftsPaneModel model(store, scheduler, nullptr);
        QSignalSpy refreshError(&model, &DraftsPaneModel::refreshErrorChanged);
        // A conversation staged while nobody looks at the page.
        files.write(DraftFileBuilder::minimal(QStringLiteral("late"), QStringLiteral("+1666"),
            QStringLiteral("b"), QStringLiteral("2026-06-09T10:00:00Z")));
        // The publication reaches a page that has not been worked out, and it must stay so, as the
        // next check shows.
        store.reload();
        EXPECT_FALSE(model.built()) << "a listener of the refresh error alone wants no page";
        EXPECT_EQ(c.read(model, store), QString::fromLatin1(c.selected));
        // Whichever reader came first, its read alone must have worked the page out.
        EXPECT_TRUE(model.built());
    }
}

// A listener of the page's changes is told only of real ones: the page it listens to is worked
// out as it connects, so the first publication after is compared with what it showed.
TEST(DraftsPaneModelTest, AListenerHearsOnlyOfChangesAfterItConnected)
{
    TempHome home;
    VirtualScheduler scheduler { kPaneNow };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    processes.add(::getpid(), {});
    DraftStore store(scheduler, approvals, processes, home.path());
    DraftFileBuilder files { home.path() };
    files.write(DraftFileBuilder::minimal(QStringLiteral("old"), QStringLiteral("+1555"), QStringLiteral("a"),
        QStringLiteral("2026-06-08T10:00:00Z")));
    store.reload();
    DraftsPaneModel model(store, scheduler, nullptr);
    // Connecting to this signal is what works the page out; nothing has been read from the model
    // before. In the test above, a spy on refreshErrorChanged did not do so.
    QSignalSpy changed(&model, &DraftsPaneModel::changed);
    QSignalSpy detail(&model, &DraftsPaneModel::detailChanged);
    EXPECT_TRUE(model.built());
    // Without a page to compare with, this first publication would look like a change from
    // nothing.
    store.reload();
    EXPECT_EQ(changed.count(), 0) << "the same drafts read again change nothing";
    EXPECT_EQ(detail.count(), 0);
    ASSERT_TRUE(store.updateBody(QStringLiteral("old"), QStringLiteral("edited")));
    // The store publishes an edit on its own, with no reload between. The only conversation is
    // also the selected one, so page and detail each report once.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(detail.count(), 1);
    store.waitForBackgroundLoads();
}

} // namespace

namespace {

// The notice of draft files left out closes on the user's word and stays closed while the same
// files stay refused; a file newly refused, or one mended and broken again, opens it again. The
// Drafts page lists them all either way.
TEST(DraftsPaneModelTest, TheNoticeOfRefusedFilesClosesUntilSomethingNewIsRefused)
{
    // Goes through the notice's states in order: open with one file, closed, still closed after a
    // reload, open again for a second file, closed, and open once more when that file comes back.
    TempHome home;
    VirtualScheduler scheduler { kPaneNow };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    processes.add(::getpid(), {});
    DraftStore store(scheduler, approvals, processes, home.path());
    DraftFileBuilder files { home.path() };
    // Text that is not JSON, so the store has to refuse the file and give a notice naming it and
    // its folder.
    files.writeRaw(DraftFileBuilder::Folder::IMessage, QStringLiteral("bad.json"), "{ not json");
    store.reload();
    DraftsPaneModel model(store, scheduler, nullptr);
    // The size is settled first because the next line reads the first notice.
    ASSERT_EQ(model.refreshNotices().size(), 1);
    EXPECT_TRUE(model.refreshNotices()[0].startsWith(QStringLiteral("\u201Cbad.json\u201D in the iMessage drafts")));

    QSignalSpy told(&model, &DraftsPaneModel::refreshErrorChanged);
    model.dismissRefreshNotices();
    // Closing the notice is itself a change, told once, so that a view showing it knows to read
    // again.
    EXPECT_EQ(told.size(), 1);
    EXPECT_TRUE(model.refreshNotices().isEmpty());
    // Closing hides the notice without forgetting the refusal: the full list still holds bad.json.
    EXPECT_EQ(model.allRefreshNotices().size(), 1);
    store.reload();
    EXPECT_TRUE(model.refreshNotices().isEmpty()) << "the same file again is no news";

    // An object cut off after its first key, refused under a name not seen before.
    files.writeRaw(DraftFileBuilder::Folder::IMessage, QStringLiteral("cut.json"), "{\"id\":");
    store.reload();
    // bad.json was closed earlier and comes back with the new one, so closing applies to the set
    // of refused files as a whole.
    EXPECT_EQ(model.refreshNotices().size(), 2) << "a new refusal opens the notice with every file in it";
    model.dismissRefreshNotices();

    // Takes the second file away, leaving bad.json, which the user has already closed. A shorter
    // list of known files is no reason to open the notice.
    ASSERT_TRUE(QFile::remove(files.draftsFolder(DraftFileBuilder::Folder::IMessage) + QStringLiteral("/cut.json")));
    store.reload();
    EXPECT_TRUE(model.refreshNotices().isEmpty());
    // The same name and the same text as the file closed before. The reload in between saw it
    // gone, so the earlier closing no longer covers it.
    files.writeRaw(DraftFileBuilder::Folder::IMessage, QStringLiteral("cut.json"), "{\"id\":");
    store.reload();
    EXPECT_EQ(model.refreshNotices().size(), 2) << "mended and broken again is news again";
}

} // namespace
