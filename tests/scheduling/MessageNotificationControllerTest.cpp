/*
 * Drives the notification controller through its baseline, polls, activation changes and clicks,
 * using in-memory conversations and a fake desktop. A test usually takes a baseline, which records
 * a last-seen mark per conversation, then adds messages and polls. It then looks at the posts, the
 * marks and the reads that the fake databases logged. Baselines and polls may finish after the
 * call that began them, so the helpers wait for their signals. The last two tests cover the gate
 * that holds notifications back while the application is in front, and the adapter that builds the
 * controller's sources from data loaders.
 */
#include "scheduling/MessageNotificationController.h"

#include "core/IsoDate.h"
#include "platform/FakeDesktopNotifier.h"
#include "scheduling/NotificationPresentationGate.h"
#include "preferences/SettingsStore.h"
#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"
#include "viewstate/MessagesViewState.h"
#include "workpersonal/WorkPersonalStore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>

using namespace zarvo;

namespace {

// Virtual time starts here and moves only when a test moves it, so message ages written as offsets
// are exact to the second.
const QDateTime kNow(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC);

ContextMessage message(bool fromMe, const QString &body, const QDateTime &sentAt)
{
    ContextMessage m;
    m.from_me = fromMe;
    m.body = body;
    // The time is stored as text, so whoever uses it has to parse it, and a test can replace it
    // with something unparsable.
    m.sent_at = IsoDate::format(sentAt);
    return m;
}

// The databases as the notifications see them: a conversation list, newest first, and a page
// of messages per conversation.
struct FakeDatabases {
    QList<RecentComposeThread> threads;
    QHash<QString, QList<ContextMessage>> pages;
    // Ids in this set make the page read return no value, which is different from a conversation
    // whose page is empty.
    QSet<QString> unreadable;
    QList<bool> listCalls; // includeWhatsApp of each list read
    // Conversation ids in the order their pages were requested, failed reads included. An empty
    // list proves that a poll decided from the conversation list alone.
    QStringList pageLoads;

    // The reference points into the list, so it must not be kept across another add.
    RecentComposeThread &add(const QString &id, Platform platform, const QString &handle,
        const QString &title, const QDateTime &last)
    {
        RecentComposeThread thread;
        thread.id = id;
        thread.platform = platform;
        thread.handle = handle;
        thread.title = title;
        thread.lastMessageDate = last;
        threads.append(thread);
        return threads.last();
    }
    // An unknown id yields the first conversation, so pass only ids that were added, and never
    // call this on an empty list.
    RecentComposeThread &thread(const QString &id)
    {
        for (RecentComposeThread &t : threads) {
            if (t.id == id)
                return t;
        }
        return threads.first();
    }
    // New messages in a conversation: appended to its page, and its last date moves.
    void arrive(const QString &id, const QList<ContextMessage> &messages)
    {
        pages[id].append(messages);
        // The date is taken from the last element, not from the latest time, so messages must be
        // passed oldest first, with at least one element and a readable time on the last. For
        // example, messages at 30 and 40 seconds move the date to 40.
        thread(id).lastMessageDate = *IsoDate::parse(*messages.last().sent_at);
    }

    // The functions capture this object and read its fields on each call. Changes made between two
    // polls are therefore seen by the next one, and the object must stay in place for as long as
    // the sources are used.
    MessageNotificationSources sources()
    {
        MessageNotificationSources s;
        // The lookback is ignored here: conversations are returned whatever their age. Cutting by
        // lookback belongs to the loaders adapter, which has its own test below.
        s.loadConversations = [this](MessageLookback, bool includeWhatsApp) {
            listCalls.append(includeWhatsApp);
            QList<MessageConversation> rows;
            for (const RecentComposeThread &t : threads) {
                if (t.platform == Platform::WhatsApp && !includeWhatsApp)
                    continue;
                rows.append(MessageConversation { t, std::nullopt });
            }
            return rows;
        };
        s.loadLatestMessages
            = [this](const RecentComposeThread &t, int limit) -> std::optional<QList<ContextMessage>> {
            pageLoads.append(t.id);
            if (unreadable.contains(t.id))
                return std::nullopt;
            const QList<ContextMessage> all = pages.value(t.id);
            // Keeps the newest messages, which are at the end. With 10 stored and a limit of 8 the
            // slice starts at index 2; with 3 stored the start would be -5, so it is clamped to 0
            // and the whole page is returned.
            return all.mid(std::max<qsizetype>(0, all.size() - limit));
        };
        return s;
    }
};

// Fixture with three conversations and an authorized notifier. The controller is not built in
// SetUp, so a test can first write files, change settings or alter the authorization that the
// controller will find at its start.
class MessageNotificationControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings = std::make_unique<SettingsStore>(home.path());
        // The view state gets no loaders, so a page found in its cache cannot have been loaded by
        // the view state itself.
        viewState = std::make_unique<MessagesViewState>(scheduler, ConversationDataLoaders {},
            home.file(QStringLiteral("read-state.json")), inlineRunner());
        notifier.setAuthorizationStatus(NotificationAuthorization::Authorized);
        // The dates lie 3600, 7200 and 9000 seconds back, which keeps the list newest first. No
        // pages are stored: a conversation has a last date but no messages until a test adds some.
        db.add(QStringLiteral("imessage-1"), Platform::IMessage, QStringLiteral("+12125550143"),
            QStringLiteral("Ana"), kNow.addSecs(-3600));
        db.add(QStringLiteral("imessage-2"), Platform::IMessage, QStringLiteral("bo@example.com"),
            QStringLiteral("Bo"), kNow.addSecs(-7200));
        db.add(QStringLiteral("whatsapp-3"), Platform::WhatsApp,
            QStringLiteral("4915112345678@s.whatsapp.net"), QStringLiteral("Lena"), kNow.addSecs(-9000));
    }

    // Runs the job on the calling thread before returning, whatever its priority, so the tests
    // need no locking around the fake databases.
    static BackgroundRunner inlineRunner()
    {
        return [](BackgroundPriority, std::function<void()> job) { job(); };
    }

    void makeController()
    {
        // Created here and not in SetUp, so that a label file written at the start of a test is
        // already in place.
        workPersonal = std::make_unique<WorkPersonalStore>(home.path());
        MessageNotificationOptions options;
        // Evaluated whenever the controller asks, so a test only has to flip the flag to put the
        // application in front.
        options.applicationActive = [this] { return active; };
        // With this off, the tests report activation changes themselves by calling
        // applicationDidResignActive and applicationDidBecomeActive.
        options.followApplicationState = false;
        options.runner = inlineRunner();
        controller = std::make_unique<MessageNotificationController>(
            *settings, *viewState, *workPersonal, notifier, scheduler, db.sources(),
            [this](const QString &id) { opened.append(id); }, options);
    }

    void start()
    {
        // A test that needs to watch signals from the very beginning calls makeController first;
        // that controller is then kept.
        if (!controller)
            makeController();
        // The spy must exist before start is called, because with the inline runner the baseline
        // could finish inside that call. A failed assertion ends only this helper; the test itself
        // carries on with the failure recorded.
        QSignalSpy baseline(controller.get(), &MessageNotificationController::baselineFinished);
        controller->start();
        ASSERT_TRUE(eventually([&] { return baseline.count() == 1; }));
    }

    // One poll, waited for when it started.
    void poll()
    {
        QSignalSpy finished(controller.get(), &MessageNotificationController::pollFinished);
        controller->pollIfNeeded();
        // A poll can be declined, for instance when notifications are switched off, and then no
        // finished signal would come. Waiting only while a poll is running keeps those cases from
        // timing out.
        if (controller->isPolling()) {
            ASSERT_TRUE(eventually([&] { return finished.count() == 1; }));
        }
    }

    // Replaces the whole label file. Keys have the form person|imessage|handle and labels are
    // personal or work. Call it before the controller is made, or call reload on the store
    // afterwards.
    void writeWorkPersonal(bool enabled, const std::map<std::string, std::string> &labels)
    {
        nlohmann::json people = nlohmann::json::object();
        for (const auto &[key, label] : labels)
            people[key]
                = { { "label", label }, { "updatedAt", "2026-06-01T00:00:00.000Z" }, { "source", "manual" } };
        const nlohmann::json file = { { "schemaVersion", 1 }, { "enabled", enabled }, { "mode", "basic" },
            { "workDescription", "" }, { "personLabels", people },
            { "messageLabels", nlohmann::json::object() } };
        // Opening a file for writing does not create its directory, so the directory has to be
        // made first.
        QDir().mkpath(home.file(QStringLiteral(".orrin-mcp")));
        QFile out(home.file(QStringLiteral(".orrin-mcp/work-personal.json")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QByteArray::fromStdString(file.dump()));
    }

    // Reads the conversation id stored with each post, in posting order. Order and repeats are
    // kept, so a conversation notified twice would show up twice.
    QStringList notifiedConversations() const
    {
        QStringList ids;
        for (const NotificationRequest &r : notifier.posts())
            ids.append(r.userInfo.value(QStringLiteral("conversation_id")).toString());
        return ids;
    }

    TempHome home;
    VirtualScheduler scheduler { kNow };
    FakeDesktopNotifier notifier;
    FakeDatabases db;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<MessagesViewState> viewState;
    std::unique_ptr<WorkPersonalStore> workPersonal;
    // Declared after the settings, stores, notifier and databases it refers to, so it is destroyed
    // before them.
    std::unique_ptr<MessageNotificationController> controller;
    bool active = false;
    // Ids handed to the controller's open callback, in the order of the clicks.
    QStringList opened;
};

TEST_F(MessageNotificationControllerTest, TheBaselineRecordsEveryConversationWithoutNotifying)
{
    db.pages[QStringLiteral("imessage-1")] = { message(false, QStringLiteral("old"), kNow.addSecs(-3600)) };
    start();
    EXPECT_EQ(controller->lastSeenByConversation().value(QStringLiteral("imessage-1")), kNow.addSecs(-3600));
    EXPECT_EQ(controller->lastSeenByConversation().value(QStringLiteral("imessage-2")), kNow.addSecs(-7200));
    // WhatsApp has not been switched on, so its conversation is missing from the list that was
    // read and gets no mark.
    EXPECT_FALSE(controller->lastSeenByConversation().contains(QStringLiteral("whatsapp-3")));
    poll();
    EXPECT_TRUE(notifier.posts().isEmpty());
    EXPECT_TRUE(db.pageLoads.isEmpty()); // no new activity, no transcript read
    EXPECT_EQ(controller->authorizationStatusText(), QStringLiteral("authorized"));
}

TEST_F(MessageNotificationControllerTest, NewIncomingMessagesNotifyOncePerConversation)
{
    start();
    // Only the wall time moves in these tests, so the poll timer stays out of the way.
    scheduler.setNow(kNow.addSecs(60));
    db.arrive(QStringLiteral("imessage-1"),
        { message(false, QStringLiteral("  Are you coming? \n"), kNow.addSecs(30)),
            message(false, QStringLiteral("Call me"), kNow.addSecs(40)) });
    db.arrive(QStringLiteral("imessage-2"), { message(false, QStringLiteral("Lunch?"), kNow.addSecs(50)) });
    poll();

    ASSERT_EQ(notifier.posts().size(), 2);
    // The posts follow the order of the conversation list, not the times of the messages.
    EXPECT_EQ(notifiedConversations(),
        (QStringList { QStringLiteral("imessage-1"), QStringLiteral("imessage-2") }));
    const NotificationRequest first = notifier.posts()[0]; // a copy: later posts move the list
    EXPECT_EQ(first.title, QStringLiteral("Ana"));
    // Two messages arrived for Ana, but there is one post, and it shows the earlier message with
    // the surrounding whitespace removed.
    EXPECT_EQ(first.body, QStringLiteral("Are you coming?"));
    EXPECT_TRUE(first.sound);
    // The identifier is the conversation id followed by an uppercase UUID without braces. The
    // random part keeps a later notification of the same conversation from sharing its identifier.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^message-imessage-1-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
            .match(first.id)
            .hasMatch())
        << first.id.toStdString();
    // The page went into the Messages pane's cache.
    ASSERT_TRUE(viewState->cachedMessages(QStringLiteral("imessage-1")));
    EXPECT_EQ(viewState->cachedMessages(QStringLiteral("imessage-1"))->messages.size(), 2);

    // Nothing new: nothing read, nothing posted.
    db.pageLoads.clear();
    // The marks have caught up with the dates in the list, so neither conversation counts as
    // active and no page is requested.
    poll();
    EXPECT_EQ(notifier.posts().size(), 2);
    EXPECT_TRUE(db.pageLoads.isEmpty());

    // A later message of the same conversation is a new delivery with its own identifier.
    db.arrive(QStringLiteral("imessage-1"), { message(false, QStringLiteral("Hello?"), kNow.addSecs(70)) });
    // The message is dated 70 seconds after the start while the clock stands at 60. A time
    // slightly ahead of the clock still counts as recent.
    poll();
    ASSERT_EQ(notifier.posts().size(), 3);
    EXPECT_EQ(notifier.posts()[2].body, QStringLiteral("Hello?"));
    EXPECT_NE(notifier.posts()[2].id, first.id);
}

// A message counts when it comes from someone else, has a readable time, is at most 300 seconds
// old and is later than the conversation's mark. The rows vary the first three conditions; the
// mark is tested at the end.
TEST_F(MessageNotificationControllerTest, OnlyRecentMessagesFromOthersNewerThanTheMarkCount)
{
    start();
    struct Sent {
        bool fromMe;
        const char *body;
        int ageSeconds;
        // When false, the time is replaced by text that is not a date, and the age given in the
        // row no longer matters.
        bool readableTime = true;
    };
    struct Row {
        const char *name;
        QList<Sent> messages;
        std::optional<QString> body; // of the notification; none = no notification
    };
    const Row rows[] = {
        { "300 seconds old", { { false, "in time", 300 } }, QStringLiteral("in time") },
        { "301 seconds old", { { false, "too old", 301 } }, std::nullopt },
        { "own message", { { true, "on my way", 5 } }, std::nullopt },
        { "own message after theirs", { { false, "where are you", 20 }, { true, "here", 5 } },
            QStringLiteral("where are you") },
        { "unreadable time", { { false, "?", 0, false } }, std::nullopt },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Well past the previous row's mark.
        scheduler.setNow(scheduler.now().addSecs(1000));
        const QDateTime now = scheduler.now();
        notifier.clearPosts();
        QList<ContextMessage> page;
        for (const Sent &sent : row.messages) {
            page.append(message(sent.fromMe, QString::fromUtf8(sent.body), now.addSecs(-sent.ageSeconds)));
            if (!sent.readableTime)
                page.last().sent_at = QStringLiteral("yesterday");
        }
        db.pages[QStringLiteral("imessage-1")] = page;
        // The list date is set to the current time in each row, even when the newest message is
        // older. It is this date being later than the mark that makes the poll read the page.
        db.thread(QStringLiteral("imessage-1")).lastMessageDate = now;
        poll();
        // The mark moves whether or not anything was notified.
        EXPECT_EQ(controller->lastSeenByConversation().value(QStringLiteral("imessage-1")), now);
        if (row.body) {
            ASSERT_EQ(notifier.posts().size(), 1);
            EXPECT_EQ(notifier.posts()[0].body, *row.body);
        } else {
            EXPECT_TRUE(notifier.posts().isEmpty());
        }
    }

    // A message not later than the old mark is not new, even in a page read for newer activity.
    notifier.clearPosts();
    const QDateTime mark = controller->lastSeenByConversation().value(QStringLiteral("imessage-1"));
    db.pages[QStringLiteral("imessage-1")] = { message(false, QStringLiteral("at the mark"), mark) };
    // One second past the mark is enough to have the page read. The message in it is 0 seconds
    // old, so only the mark can exclude it, which shows that a time equal to the mark is not new.
    db.thread(QStringLiteral("imessage-1")).lastMessageDate = mark.addSecs(1);
    poll();
    EXPECT_TRUE(notifier.posts().isEmpty());
}

TEST_F(MessageNotificationControllerTest, AConversationSeenForTheFirstTimeNotifiesItsRecentMessages)
{
    start();
    db.add(QStringLiteral("imessage-9"), Platform::IMessage, QStringLiteral("+442071234567"),
        QStringLiteral("Max"), kNow);
    db.pages[QStringLiteral("imessage-9")] = { message(false, QStringLiteral("old news"), kNow.addSecs(-400)),
        message(false, QStringLiteral("hi, new number"), kNow.addSecs(-10)) };
    // This conversation was not in the baseline and has no mark, so age alone decides: the message
    // from 400 seconds ago is dropped and the one from 10 seconds ago is posted.
    poll();
    ASSERT_EQ(notifier.posts().size(), 1);
    EXPECT_EQ(notifier.posts()[0].body, QStringLiteral("hi, new number"));
}

TEST_F(MessageNotificationControllerTest, PreviewStylesWordTheNotification)
{
    struct Row {
        NotificationPreviewStyle style;
        Platform platform;
        QList<QString> bodies;
        QString title;
        QString body;
    };
    // A blank message falls back to the generic wording, so a short preview is never empty. The
    // count style replaces the conversation's title as well, and its noun follows the number.
    const Row rows[] = {
        { NotificationPreviewStyle::ShortPreview, Platform::IMessage, { QStringLiteral(" See you ") },
            QStringLiteral("Ana"), QStringLiteral("See you") },
        { NotificationPreviewStyle::ShortPreview, Platform::IMessage, { QStringLiteral("  ") },
            QStringLiteral("Ana"), QStringLiteral("New iMessage message") },
        { NotificationPreviewStyle::ThreadOnly, Platform::IMessage, { QStringLiteral("secret") },
            QStringLiteral("Ana"), QStringLiteral("New iMessage message") },
        { NotificationPreviewStyle::ThreadOnly, Platform::WhatsApp, { QStringLiteral("secret") },
            QStringLiteral("Lena"), QStringLiteral("New WhatsApp message") },
        { NotificationPreviewStyle::CountOnly, Platform::IMessage, { QStringLiteral("a") },
            QStringLiteral("Zarvo"), QStringLiteral("1 new iMessage message") },
        { NotificationPreviewStyle::CountOnly, Platform::IMessage,
            { QStringLiteral("a"), QStringLiteral("b") }, QStringLiteral("Zarvo"),
            QStringLiteral("2 new iMessage messages") },
    };
    // Switched on before the baseline, so that the WhatsApp conversation is recorded in it like
    // the others.
    settings->setWhatsappEnabled(true);
    start();
    // Keeps rising across the rows, so that each message is later than the marks left by earlier
    // rows. The first five rows use seconds 1 to 5 and the last one uses 6 and 7.
    int second = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(toString(row.style).toStdString() + " " + row.body.toStdString());
        settings->setNewMessageNotificationPreviewStyle(row.style);
        notifier.clearPosts();
        const QString id = row.platform == Platform::WhatsApp ? QStringLiteral("whatsapp-3")
                                                              : QStringLiteral("imessage-1");
        QList<ContextMessage> incoming;
        for (const QString &body : row.bodies)
            incoming.append(message(false, body, kNow.addSecs(++second)));
        db.arrive(id, incoming);
        scheduler.setNow(kNow.addSecs(second));
        poll();
        ASSERT_EQ(notifier.posts().size(), 1);
        EXPECT_EQ(notifier.posts()[0].title, row.title);
        EXPECT_EQ(notifier.posts()[0].body, row.body);
    }
}

TEST_F(MessageNotificationControllerTest, PeopleHiddenByTheWorkPersonalFilterAreNotNotified)
{
    writeWorkPersonal(true,
        { { "person|imessage|+12125550143", "personal" }, { "person|imessage|bo@example.com", "work" } });
    // Cy has no label. The checks below show that an unlabelled person is notified on neither the
    // work nor the personal side, only once the filter is off.
    db.add(QStringLiteral("imessage-4"), Platform::IMessage, QStringLiteral("cy@example.com"),
        QStringLiteral("Cy"), kNow.addSecs(-9999));
    viewState->setWorkPersonalFilter(WorkPersonalFilter::Work);
    start();
    for (const char *id : { "imessage-1", "imessage-2", "imessage-4" })
        db.arrive(QString::fromLatin1(id), { message(false, QStringLiteral("hi"), kNow.addSecs(-1)) });
    poll();
    EXPECT_EQ(notifiedConversations(), QStringList { QStringLiteral("imessage-2") });

    // Hidden conversations are not in the displayed list, so their marks stay: after switching
    // to the personal side, Ana's message (a second old) is new there; Bo's is not new again.
    viewState->setWorkPersonalFilter(WorkPersonalFilter::Personal);
    poll();
    EXPECT_EQ(notifiedConversations(),
        (QStringList { QStringLiteral("imessage-2"), QStringLiteral("imessage-1") }));

    // With the filter switched off everyone counts.
    writeWorkPersonal(false, { { "person|imessage|+12125550143", "personal" } });
    // The running controller keeps the store it was given, so the rewritten file takes effect only
    // through this reload.
    workPersonal->reload();
    notifier.clearPosts();
    // Moves the clock on so that the next messages, dated at the new time, are later than the mark
    // left by Ana's first one.
    scheduler.setNow(kNow.addSecs(5));
    for (const char *id : { "imessage-1", "imessage-4" })
        db.arrive(QString::fromLatin1(id), { message(false, QStringLiteral("again"), scheduler.now()) });
    poll();
    EXPECT_EQ(notifiedConversations(),
        (QStringList { QStringLiteral("imessage-1"), QStringLiteral("imessage-4") }));
}

TEST_F(MessageNotificationControllerTest, NothingIsPostedOrMarkedWhileSwitchedOffDeniedOrInFront)
{
    start();
    // A copy of the marks, compared after the three blocked polls.
    const auto marksBefore = controller->lastSeenByConversation();
    db.arrive(QStringLiteral("imessage-1"), { message(false, QStringLiteral("hi"), kNow) });

    settings->setNewMessageNotificationsEnabled(false);
    poll();
    settings->setNewMessageNotificationsEnabled(true);
    notifier.setAuthorizationStatus(NotificationAuthorization::Denied, true);
    EXPECT_EQ(controller->authorizationStatus(), NotificationAuthorization::Denied);
    poll();
    notifier.setAuthorizationStatus(NotificationAuthorization::Authorized, true);
    active = true;
    poll();
    EXPECT_TRUE(notifier.posts().isEmpty());
    EXPECT_TRUE(db.pageLoads.isEmpty());
    // Because the marks did not move, the waiting message is still new and can be notified below.
    // If a blocked poll moved them, it would be lost.
    EXPECT_EQ(controller->lastSeenByConversation(), marksBefore);

    // Going to the background polls at once.
    active = false;
    QSignalSpy finished(controller.get(), &MessageNotificationController::pollFinished);
    // No explicit poll follows: the call itself has to start one, which is why the spy is set up
    // first.
    controller->applicationDidResignActive();
    ASSERT_TRUE(eventually([&] { return finished.count() == 1; }));
    EXPECT_EQ(notifiedConversations(), QStringList { QStringLiteral("imessage-1") });
}

TEST_F(MessageNotificationControllerTest, ComingToTheFrontTakesANewBaseline)
{
    start();
    db.arrive(QStringLiteral("imessage-1"), { message(false, QStringLiteral("seen in the app"), kNow) });
    active = true;
    QSignalSpy baseline(controller.get(), &MessageNotificationController::baselineFinished);
    // The new baseline moves the mark up to the message just shown in the application. The later
    // poll then finds nothing newer, although the message is recent enough to be notified.
    controller->applicationDidBecomeActive();
    ASSERT_TRUE(eventually([&] { return baseline.count() == 1; }));
    active = false;
    poll();
    EXPECT_TRUE(notifier.posts().isEmpty());
}

TEST_F(MessageNotificationControllerTest, WhatsAppConversationsTakePartOnlyWhileWhatsAppIsOn)
{
    start();
    db.arrive(QStringLiteral("whatsapp-3"), { message(false, QStringLiteral("Hallo"), kNow) });
    poll();
    EXPECT_TRUE(notifier.posts().isEmpty());
    ASSERT_FALSE(db.listCalls.isEmpty());
    // The exclusion happens in the request for the list, so WhatsApp conversations are not even
    // read while the setting is off.
    EXPECT_FALSE(db.listCalls.last());

    settings->setWhatsappEnabled(true);
    // The setting is picked up by the next poll without a restart. The conversation has no mark
    // yet, so it is treated as seen for the first time, and its message, 0 seconds old, is posted.
    poll();
    EXPECT_TRUE(db.listCalls.last());
    EXPECT_EQ(notifiedConversations(), QStringList { QStringLiteral("whatsapp-3") });
}

TEST_F(MessageNotificationControllerTest, AnUnreadablePageNotifiesNothingAndTheMarkMovesOn)
{
    start();
    db.unreadable.insert(QStringLiteral("imessage-1"));
    db.arrive(QStringLiteral("imessage-1"), { message(false, QStringLiteral("lost"), kNow) });
    poll();
    EXPECT_TRUE(notifier.posts().isEmpty());
    db.unreadable.clear();
    // The page can be read again, but the mark already covers the message, so the page is not
    // requested a second time. A failed read is not retried until there is newer activity.
    poll();
    EXPECT_TRUE(notifier.posts().isEmpty());
    EXPECT_EQ(db.pageLoads, QStringList { QStringLiteral("imessage-1") });
}

TEST_F(MessageNotificationControllerTest, TheTimerPollsEveryTwentySeconds)
{
    start();
    db.arrive(QStringLiteral("imessage-2"), { message(false, QStringLiteral("ping"), kNow) });
    // Stops one millisecond short of the interval, so that the following single step shows the
    // exact moment at which the timer fires.
    scheduler.advance(MessageNotificationController::kPollIntervalMs - 1);
    // Lets queued events run first; otherwise a poll started too early might simply not have shown
    // its result yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(notifier.posts().isEmpty());
    scheduler.advance(1);
    ASSERT_TRUE(eventually([&] { return notifier.posts().size() == 1; }));
    EXPECT_EQ(notifiedConversations(), QStringList { QStringLiteral("imessage-2") });
}

TEST_F(MessageNotificationControllerTest, ClickingANotificationOpensItsConversation)
{
    start();
    db.arrive(QStringLiteral("imessage-2"), { message(false, QStringLiteral("ping"), kNow) });
    poll();
    ASSERT_EQ(notifier.posts().size(), 1);
    // The click carries only the notification's identifier; the conversation to open comes from
    // the data posted with it.
    ASSERT_TRUE(notifier.simulateActivation(notifier.posts()[0].id));
    EXPECT_EQ(opened, QStringList { QStringLiteral("imessage-2") });

    // A notification without a conversation (a scheduled send's, say) opens nothing.
    NotificationRequest other;
    other.id = QStringLiteral("sent-d1");
    (void)notifier.post(other);
    ASSERT_TRUE(notifier.simulateActivation(QStringLiteral("sent-d1")));
    NotificationRequest wrongType;
    wrongType.id = QStringLiteral("odd");
    // A number under this key is treated like a missing one: the count of opened conversations
    // stays at 1.
    wrongType.userInfo.insert(QStringLiteral("conversation_id"), 42);
    (void)notifier.post(wrongType);
    ASSERT_TRUE(notifier.simulateActivation(QStringLiteral("odd")));
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(MessageNotificationControllerTest, AuthorizationFollowsTheDesktop)
{
    notifier.setAuthorizationStatus(NotificationAuthorization::NotDetermined);
    // Made before start so that the spy also covers the start itself. The status was changed
    // beforehand, so the controller begins undecided.
    makeController();
    QSignalSpy changed(controller.get(), &MessageNotificationController::authorizationStatusChanged);
    start();
    EXPECT_EQ(controller->authorizationStatus(), NotificationAuthorization::NotDetermined);
    // Sets the answer the fake desktop will give, so it has to come before the request.
    notifier.setStatusAfterRequest(NotificationAuthorization::Authorized);
    controller->requestAuthorization();
    EXPECT_EQ(notifier.requestCount(), 1);
    EXPECT_EQ(controller->authorizationStatusText(), QStringLiteral("authorized"));
    // One signal in total: starting with an undecided status reports no change, only the granted
    // request does.
    EXPECT_EQ(changed.count(), 1);
    controller->openSystemNotificationSettings(); // nothing to open here; must not disturb anything
    EXPECT_EQ(controller->authorizationStatus(), NotificationAuthorization::Authorized);
}

TEST(NotificationPresentationGateTest, NothingIsShownWhileTheApplicationIsInFront)
{
    FakeDesktopNotifier inner;
    bool active = true;
    // The gate asks this function at each post, so changing the flag is enough to open or close
    // it.
    NotificationPresentationGate gate(inner, [&] { return active; });
    QSignalSpy clicks(&gate, &DesktopNotifier::activated);
    NotificationRequest request;
    request.id = QStringLiteral("sent-d1");
    // Holding a notification back is reported as success, so callers do not mistake it for a
    // delivery failure.
    EXPECT_TRUE(gate.post(request).ok);
    EXPECT_TRUE(inner.posts().isEmpty());
    active = false;
    EXPECT_TRUE(gate.post(request).ok);
    // One post, not two: the notification held back earlier was dropped, not queued for later.
    ASSERT_EQ(inner.posts().size(), 1);
    ASSERT_TRUE(inner.simulateActivation(QStringLiteral("sent-d1")));
    // Clicks reported by the wrapped notifier are passed on, so listeners can connect to the gate
    // alone.
    EXPECT_EQ(clicks.count(), 1);
    inner.setPostError(QStringLiteral("no server"));
    // Once the gate is open, the wrapped notifier's error reaches the caller.
    EXPECT_FALSE(gate.post(request).ok);
    inner.setAuthorizationStatus(NotificationAuthorization::Denied);
    EXPECT_EQ(gate.authorizationStatus(), NotificationAuthorization::Denied);
}

TEST(MessageNotificationSourcesTest, TheLoadersAdapterCutsTheListAtTheLookback)
{
    VirtualScheduler clock(kNow);
    QList<std::tuple<std::optional<QDateTime>, qsizetype, bool>> pageCalls;
    ConversationDataLoaders loaders;
    loaders.loadPage = [&](std::optional<QDateTime> before, qsizetype size, bool includeWhatsApp) {
        pageCalls.append({ before, size, includeWhatsApp });
        ConversationPage page;
        // The dates sit around the three-day limit: now, exactly three days ago, one second older,
        // and no date at all. They become imessage-1 to imessage-4.
        const std::optional<QDateTime> dates[]
            = { kNow, kNow.addDays(-3), kNow.addDays(-3).addSecs(-1), std::nullopt };
        int n = 0;
        for (const auto &date : dates) {
            RecentComposeThread t;
            t.id = QStringLiteral("imessage-%1").arg(++n);
            t.lastMessageDate = date;
            page.page.append(t);
        }
        return page;
    };
    QList<int> limits;
    loaders.loadConsolidatedContext
        = [&](const RecentComposeThread &, int limit, std::optional<qint64> before) {
              limits.append(limit);
              // No position may be passed, because the latest messages are wanted and not an older
              // page.
              EXPECT_FALSE(before);
              return std::optional<TranscriptContextPage>(
                  TranscriptContextPage { { message(false, QStringLiteral("x"), kNow) }, false });
          };
    const MessageNotificationSources sources = MessageNotificationSources::fromDataLoaders(loaders, clock);

    struct Row {
        MessageLookback lookback;
        QStringList ids;
    };
    // The limit is inclusive: exactly three days old stays, one second more is cut. A conversation
    // without a date passes only when there is no limit.
    const Row rows[] = {
        { MessageLookback::ThreeDays, { QStringLiteral("imessage-1"), QStringLiteral("imessage-2") } },
        { MessageLookback::SevenDays,
            { QStringLiteral("imessage-1"), QStringLiteral("imessage-2"), QStringLiteral("imessage-3") } },
        { MessageLookback::AllTime,
            { QStringLiteral("imessage-1"), QStringLiteral("imessage-2"), QStringLiteral("imessage-3"),
                QStringLiteral("imessage-4") } },
    };
    for (const Row &row : rows) {
        QStringList ids;
        for (const MessageConversation &c : sources.loadConversations(row.lookback, true))
            ids.append(c.id());
        EXPECT_EQ(ids, row.ids) << toString(row.lookback).toStdString();
    }
    // Each list read makes a single page request, even when the lookback has no limit.
    ASSERT_EQ(pageCalls.size(), 3);
    // The request starts at the newest conversation and always has the same size, so the lookback
    // is applied to the returned page.
    EXPECT_EQ(pageCalls[0],
        std::make_tuple(std::optional<QDateTime>(), MessageNotificationSources::kListCandidates, true));
    EXPECT_EQ(sources.loadLatestMessages(RecentComposeThread {}, 8)->size(), 1);
    EXPECT_EQ(limits, QList<int> { 8 });

    // Without loaders there is nothing to read.
    const MessageNotificationSources empty = MessageNotificationSources::fromDataLoaders({}, clock);
    // A missing list loader gives an empty list, while a missing page loader gives no value, the
    // same result as for an unreadable page.
    EXPECT_TRUE(empty.loadConversations(MessageLookback::AllTime, false).isEmpty());
    EXPECT_FALSE(empty.loadLatestMessages(RecentComposeThread {}, 8));
}

} // namespace
