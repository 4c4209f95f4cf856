/*
 * Runs the D-Bus notifier against a small notification server that lives on its own bus connection
 * within the test process. A posted request travels over the session bus to the server's Notify
 * slot, which records it and answers with a numeric id; signals sent back with that id must come
 * out of the notifier under the caller's own string id. Since replies and signals arrive through
 * the event loop, the tests wait on a condition before checking results. The last test covers the
 * in-memory fake, which needs no bus.
 */
#include "platform/FakeDesktopNotifier.h"
#include "platform/FreedesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zarvo;

namespace {

// Runs the event loop until the condition holds; false if it never does.
bool waitUntil(const std::function<bool()> &condition)
{
    // Events are processed while waiting, which is what lets the server slots run and the
    // notifier's replies arrive. A plain sleep would block both sides, as they share this thread.
    // The limit is 10 seconds.
    return QTest::qWaitFor(condition, 10000);
}

// One Notify call as the server saw it. The icon and the timeout are not kept.
struct Received {
    QString app;
    uint replaces;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
};

// A notification server, owned by a connection of its own on the session bus.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList capabilities;
    QList<Received> received;
    // Incremented before use, so the first notification gets id 42 and the second 43.
    uint nextId = 41;

public Q_SLOTS:
    // Exported by name and signature, so the parameter types and their order are the wire format
    // and must stay as the D-Bus interface defines them.
    uint Notify(const QString &app, uint replaces, const QString &, const QString &summary,
        const QString &body, const QStringList &actions, const QVariantMap &hints, int)
    {
        received.append({ app, replaces, summary, body, actions, hints });
        // A nonzero id means an update in place: it is handed back unchanged and no new number is
        // used up.
        return replaces ? replaces : ++nextId;
    }
    QStringList GetCapabilities() { return capabilities; }
    // QtDBus sends the return value first and then the reference parameters in order, so the
    // caller gets "fake", "zarvo-tests", "1", "1.2".
    QString GetServerInformation(QString &vendor, QString &version, QString &spec)
    {
        vendor = "zarvo-tests";
        version = "1";
        spec = "1.2";
        return "fake";
    }
    // Accepts the call but sends no NotificationClosed signal; a test that needs one emits it
    // itself.
    void CloseNotification(uint) { }
};

class NotifierBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping returns from here before serverBus exists, yet TearDown still runs, hence its
        // null check.
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus (scripts/test.sh runs the tests inside one)";
        // A name of its own, so tests running side by side on one bus never meet.
        service = QStringLiteral("app.zarvo.test.Notifications.p%1").arg(::getpid());
        // A separate named connection gives the server its own unique bus name, so its signals can
        // be told apart from those of any other sender.
        serverBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-notification-server"));
        // The object goes up before the name is claimed, so whoever finds the service also finds
        // the object at its path.
        ASSERT_TRUE(
            serverBus->registerObject(FreedesktopNotifier::kPath, &server, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(serverBus->registerService(service));
    }
    void TearDown() override
    {
        if (serverBus) {
            serverBus->unregisterService(service);
            serverBus->unregisterObject(FreedesktopNotifier::kPath);
            QDBusConnection::disconnectFromBus("fake-notification-server");
        }
    }

    // The sender the notifier sees is the connection passed as "from", which is how a test plays
    // either the real server or an impostor. The assertion inside returns from this helper only,
    // not from the calling test.
    void emitSignal(QDBusConnection &from, const char *name, const QVariantList &args)
    {
        QDBusMessage m
            = QDBusMessage::createSignal(FreedesktopNotifier::kPath, FreedesktopNotifier::kInterface, name);
        m.setArguments(args);
        ASSERT_TRUE(from.send(m));
    }

    FakeNotificationServer server;
    QString service;
    std::unique_ptr<QDBusConnection> serverBus;
};

} // namespace

TEST_F(NotifierBus, PostsAndMapsClicksBackToOurIds)
{
    FreedesktopNotifier notifier(QDBusConnection::sessionBus(), service);
    QSignalSpy activated(&notifier, &DesktopNotifier::activated);
    QSignalSpy closed(&notifier, &DesktopNotifier::closed);
    QSignalSpy failed(&notifier, &DesktopNotifier::postFailed);

    NotificationRequest first { "message-A", "Ann", "see you", { { "conversation_id", "chat-1" } }, true };
    NotificationRequest second { "scheduled-B", "Sent", "to Bob", {}, false };
    ASSERT_TRUE(notifier.post(first).ok);
    ASSERT_TRUE(notifier.post(second).ok);
    // A successful post only means the request was sent; the server's slot runs later, from the
    // event loop.
    ASSERT_TRUE(waitUntil([&] { return server.received.size() == 2; }));
    EXPECT_EQ(server.received[0].summary, "Ann");
    EXPECT_EQ(server.received[0].actions, QStringList({ "default", "Open" }));
    // The last field of the request decides the sound hint: true for the first request names a
    // sound, false for the second asks the server to stay silent.
    EXPECT_EQ(server.received[0].hints.value("sound-name").toString(), "message-new-instant");
    EXPECT_TRUE(server.received[1].hints.value("suppress-sound").toBool());
    EXPECT_EQ(server.received[0].app, "Zarvo");
    // These follow from nextId starting at 41 and the two posts arriving in order.
    const uint idA = 42, idB = 43;

    // Replies are mapped once the server has answered; a click on our second one comes back.
    ASSERT_TRUE(
        waitUntil([&] { return notifier.isShowing("message-A") && notifier.isShowing("scheduled-B"); }));
    // The second notification is clicked first, so a notifier that matched by order rather than by
    // id would fail here.
    emitSignal(*serverBus, "ActionInvoked", { idB, QString("default") });
    ASSERT_TRUE(waitUntil([&] { return activated.size() == 1; }));
    EXPECT_EQ(activated[0][0].toString(), "scheduled-B");
    EXPECT_EQ(activated[0][1].toString(), "default");
    EXPECT_TRUE(activated[0][2].toMap().isEmpty());

    // A third party claiming the same id is not the server, and an unknown id is someone else's.
    QDBusConnection spoofer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "spoofer");
    emitSignal(spoofer, "ActionInvoked", { idA, QString("default") });
    // This blocking call uses the same connection as the forged signal. The bus handles one
    // sender's messages in order, so once the reply is back the forged signal has been passed on
    // ahead of the real one below.
    spoofer.interface()->serviceOwner("org.freedesktop.DBus"); // the spoof has been routed
    emitSignal(*serverBus, "ActionInvoked", { uint(999), QString("default") });
    emitSignal(*serverBus, "ActionInvoked", { idA, QString("default") });
    ASSERT_TRUE(waitUntil([&] { return activated.size() == 2; }));
    EXPECT_EQ(activated[1][0].toString(), "message-A");
    EXPECT_EQ(activated[1][2].toMap().value("conversation_id").toString(), "chat-1");
    QDBusConnection::disconnectFromBus("spoofer");

    emitSignal(*serverBus, "NotificationClosed", { idA, uint(2) });
    ASSERT_TRUE(waitUntil([&] { return closed.size() == 1; }));
    EXPECT_EQ(closed[0][0].toString(), "message-A");

    // Once closed, the id is no longer ours: a late click is ignored; a repost is a new one.
    emitSignal(*serverBus, "ActionInvoked", { idA, QString("default") });
    ASSERT_TRUE(notifier.post(first).ok);
    ASSERT_TRUE(waitUntil([&] { return server.received.size() == 3; }));
    // Zero asks for a new notification: closing message-A made the notifier forget id 42.
    EXPECT_EQ(server.received[2].replaces, 0u);
    ASSERT_TRUE(notifier.post(second).ok);
    ASSERT_TRUE(waitUntil([&] { return server.received.size() == 4; }));
    EXPECT_EQ(server.received[3].replaces, idB) << "an id still on screen is replaced, not duplicated";
    // Still two after all the waiting above, so neither the forged click, the unknown id 999 nor
    // the late click on the closed notification was reported. The earlier wait for two could not
    // prove that, since it would also stop at two if a wrong click had been counted.
    EXPECT_EQ(activated.size(), 2);
    EXPECT_TRUE(failed.isEmpty());
}

TEST_F(NotifierBus, BodiesShowAsWrittenWhateverTheServerRenders)
{
    // Contains tags, a bare > and an ampersand. With "body-markup" among the capabilities these
    // must be escaped so that the user sees them literally; without it they must go out untouched,
    // or the user would see the entities.
    const QString body = "<b>5 > 3</b> & <a href='x'>y</a>";
    struct Case {
        QStringList caps;
        QString sent;
    };
    const Case cases[] = {
        { { "actions", "body" }, body },
        { { "actions", "body", "body-markup" },
            "&lt;b&gt;5 &gt; 3&lt;/b&gt; &amp; &lt;a href='x'&gt;y&lt;/a&gt;" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caps.join(',').toStdString());
        server.capabilities = c.caps;
        server.received.clear();
        // Created anew after the capabilities are set, so nothing learnt from the previous case's
        // server can carry over.
        FreedesktopNotifier notifier(QDBusConnection::sessionBus(), service);
        ASSERT_TRUE(notifier.post({ "n", "<i>title</i>", body, {}, true }).ok);
        ASSERT_TRUE(waitUntil([&] { return server.received.size() == 1; }));
        EXPECT_EQ(server.received[0].body, c.sent);
    }
}

TEST_F(NotifierBus, AuthorisedOnlyWhileAServerAnswers)
{
    FreedesktopNotifier present(QDBusConnection::sessionBus(), service);
    // Nobody owns this name on the bus, so it stands for a desktop without a notification server.
    FreedesktopNotifier absent(QDBusConnection::sessionBus(), service + ".nobody");
    EXPECT_EQ(present.authorizationStatus(), NotificationAuthorization::NotDetermined);
    QSignalSpy changed(&present, &DesktopNotifier::authorizationChanged);
    present.requestAuthorization();
    absent.refreshAuthorization();
    ASSERT_TRUE(
        waitUntil([&] { return present.authorizationStatus() == NotificationAuthorization::Authorized; }));
    ASSERT_TRUE(waitUntil([&] { return absent.authorizationStatus() == NotificationAuthorization::Denied; }));
    // Going from NotDetermined to Authorized is one change and must be announced once.
    EXPECT_EQ(changed.size(), 1);

    QSignalSpy failed(&absent, &DesktopNotifier::postFailed);
    // The post is accepted although no server exists; the failure turns up later as postFailed,
    // carrying the request's id. A caller must therefore watch the signal as well as the result.
    ASSERT_TRUE(absent.post({ "x", "t", "b", {}, true }).ok);
    ASSERT_TRUE(waitUntil([&] { return failed.size() == 1; }));
    EXPECT_EQ(failed[0][0].toString(), "x");
    // Refused at once in the result, unlike the missing server above.
    EXPECT_FALSE(absent.post({ "", "t", "b", {}, true }).ok) << "an id is required";
}

TEST(FakeDesktopNotifier, RecordsAndPlaysClicks)
{
    FakeDesktopNotifier fake;
    QSignalSpy activated(&fake, &DesktopNotifier::activated);
    ASSERT_TRUE(fake.post({ "a", "t", "b", { { "conversation_id", "c1" } }, true }).ok);
    EXPECT_EQ(fake.posts().size(), 1);
    EXPECT_TRUE(fake.simulateActivation("a"));
    // An id that was not posted gives false and emits nothing, which the count of one below
    // confirms.
    EXPECT_FALSE(fake.simulateActivation("zzz"));
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated[0][2].toMap().value("conversation_id").toString(), "c1");

    // Only sets what the next request will lead to; the status is read after requestAuthorization.
    fake.setStatusAfterRequest(NotificationAuthorization::Denied);
    fake.requestAuthorization();
    EXPECT_EQ(fake.authorizationStatus(), NotificationAuthorization::Denied);
    fake.setPostError(QStringLiteral("nope"));
    EXPECT_EQ(fake.post({ "b", "t", "b", {}, true }).error, "nope");
    // The refused post is not recorded, so the count stays at one.
    EXPECT_EQ(fake.posts().size(), 1);
    EXPECT_EQ(toString(NotificationAuthorization::Provisional), "provisional");
}

#include "DesktopNotifierTest.moc"
