/*
 * Drives the update controller and its appcast back end together against a loopback HTTP server. A
 * test publishes a signed feed and starts a check; the back end fetches the feed and its
 * signature, and the outcome is read from the controller's published values. Timed checks run on a
 * virtual scheduler, so days pass in one call, while the HTTP exchange is real and has to be
 * waited for. Key, server and defaults live in one rig per scenario, and init() must succeed
 * before the updater is used.
 */
#include "preferences/UpdaterController.h"
#include "support/Ed25519TestKey.h"
#include "platform/InMemoryDefaults.h"
#include "shell/AppcastUpdater.h"
#include "support/Eventually.h"
#include "support/LoopbackHttpServer.h"
#include "support/VirtualScheduler.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// Builds a feed with one item per version, in the order given. The versions go in unescaped, so
// they must be plain text without XML markup.
QByteArray feed(std::initializer_list<const char *> versions)
{
    QByteArray out
        = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel><title>Zarvo</title>";
    for (const char *v : versions)
        out += QByteArray("<item><title>Zarvo ") + v + "</title><version>" + v + "</version></item>";
    return out + "</channel></rss>";
}

// The member order matters: updater is declared last and so destroyed first, while the scheduler,
// defaults and server that the back end was built on still exist.
struct UpdateRig {
    test::Ed25519TestKey key;
    LoopbackHttpServer server;
    VirtualScheduler scheduler;
    InMemoryDefaults defaults;
    // Borrowed for direct access to the back end; the rig never deletes it.
    AppcastUpdater *backend = nullptr;
    std::unique_ptr<UpdaterController> updater;

    bool init(bool withKey = true)
    {
        // The server has to be running before the config below takes its base URL.
        if (!key.isValid() || !server.start())
            return false;
        // 1.6.0 is the running version that the feeds in these tests are compared with. Without a
        // key the config gets an empty string.
        AppcastUpdater::Config config { server.baseUrl(), withKey ? key.publicKeyBase64() : QString(),
            QStringLiteral("1.6.0") };
        backend = new AppcastUpdater(scheduler, defaults, config);
        updater = std::make_unique<UpdaterController>(backend);
        return true;
    }
    void serve(const QByteArray &body, bool validSignature = true)
    {
        server.route("GET", "/appcast.xml", HttpResponse::text(body));
        test::Ed25519TestKey other;
        // The signature covers the exact bytes of the body. For an invalid one, a different key
        // signs the same body, so both downloads succeed and just the verification can fail. The
        // trailing newline means the updater has to accept one after the base64 text.
        server.route("GET", "/appcast.xml.sig",
            HttpResponse::text((validSignature ? key : other).signBase64(body) + "\n"));
    }
    bool check()
    {
        QSignalSpy done(backend, &UpdateBackend::canCheckForUpdatesChanged);
        updater->checkForUpdates();
        // The back end finishes first; the controller's copy may follow through queued events, so
        // the second wait pumps the event loop itself.
        return eventually([&] { return backend->canCheckForUpdates(); }) && eventually([&] {
            QCoreApplication::processEvents();
            return updater->canCheckForUpdates();
        });
    }
};

} // namespace

TEST(UpdaterController, OffersSignedNewerVersionsOnly)
{
    UpdateRig rig;
    ASSERT_TRUE(rig.init());
    EXPECT_FALSE(rig.updater->canCheckForUpdates()); // not started
    rig.updater->start();
    ASSERT_TRUE(eventually([&] { return rig.updater->canCheckForUpdates(); }));

    struct Case {
        QByteArray body;
        bool valid;
        bool available;
        const char *version;
    };
    // The rows share one rig, so each starts from the result of the row before. The unsigned-by-us
    // 9.0 must clear the 1.10.0 offered earlier, and 1.7.0 is then offered although a higher
    // version was seen before. Versions compare by number: 2.0 wins from the middle of its feed,
    // 1.10.0 is newer than 1.6.0 although it sorts lower as text, and 1.6 equals 1.6.0. The last
    // two feeds carry good signatures, so it is their XML that gets them refused; expanding the
    // entity would have offered 9.0.
    const Case cases[] = {
        { feed({ "1.7.0", "2.0", "1.10" }), true, true, "2.0" },
        { feed({ "1.6" }), true, false, "" },
        { feed({ "1.10.0" }), true, true, "1.10.0" },
        { feed({ "9.0" }), false, false, "" }, // signed by someone else
        { feed({ "1.7.0" }), true, true, "1.7.0" },
        { "<rss><channel><item><version>2.0</item></rss>", true, false, "" }, // not well formed
        { "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY v "
          "\"9.0\">]><rss><item><version>&v;</version></item></rss>",
            true, false, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.constData());
        rig.serve(c.body, c.valid);
        QSignalSpy changed(rig.updater.get(), &UpdaterController::updateAvailableChanged);
        ASSERT_TRUE(rig.check());
        QCoreApplication::processEvents();
        EXPECT_EQ(rig.updater->updateAvailable(), c.available);
        // A missing version becomes an empty string, which matches the "" of the rows without an
        // offer.
        EXPECT_EQ(rig.updater->availableUpdateVersion().value_or(QString()), QString::fromLatin1(c.version));
    }
    const auto requests = rig.server.requests();
    ASSERT_GE(requests.size(), 2);
    // The feed is fetched before its signature, which makes two requests for a completed check.
    EXPECT_EQ(requests[0].path, "/appcast.xml");
    EXPECT_EQ(requests[1].path, "/appcast.xml.sig");
}

// Each check the user starts ends in a sentence on screen: the version found, up to date, or why
// it failed; while it runs, that it is checking.
TEST(UpdaterController, ACheckSaysWhatItFound)
{
    UpdateRig rig;
    ASSERT_TRUE(rig.init());
    rig.updater->start();
    ASSERT_TRUE(eventually([&] { return rig.updater->canCheckForUpdates(); }));
    EXPECT_TRUE(rig.updater->configured());
    EXPECT_EQ(rig.updater->checkStatus(), QString());

    struct Case {
        QByteArray body;
        bool valid;
        QString status;
    };
    // These are prefixes. The failure row leaves its reason open, and the size comparison below
    // checks that one was added.
    const Case cases[] = {
        { feed({ "2.0" }), true, "A new version is available: Zarvo 2.0." },
        { feed({ "1.6" }), true, "Zarvo is up to date." },
        { feed({ "9.0" }), false, "Couldn't check for updates: " },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        rig.serve(c.body, c.valid);
        QSignalSpy status(rig.updater.get(), &UpdaterController::checkStatusChanged);
        rig.updater->checkForUpdates();
        // Read straight after the call, with no events run between, so the checking state must be
        // set synchronously.
        EXPECT_TRUE(rig.updater->checking());
        EXPECT_EQ(rig.updater->checkStatus(), UpdaterController::kCheckingText);
        ASSERT_TRUE(eventually([&] { return !rig.updater->checking(); }));
        EXPECT_TRUE(rig.updater->checkStatus().startsWith(c.status)) << rig.updater->checkStatus().toStdString();
        if (!c.valid) {
            EXPECT_GT(rig.updater->checkStatus().size(), c.status.size()) << "the reason follows";
        }
        // One change to the checking text and one to the result.
        EXPECT_EQ(status.count(), 2);
    }
}

// Without a key the build cannot check: Settings says that updates are not set up, and a check
// asks nothing and says it again.
TEST(UpdaterController, WithoutAKeyItSaysUpdatesAreNotSetUp)
{
    UpdateRig rig;
    ASSERT_TRUE(rig.init(false));
    rig.updater->start();
    EXPECT_FALSE(rig.updater->configured());
    EXPECT_EQ(rig.updater->checkStatus(), UpdaterController::kNotConfiguredText);
    // Attached after start(), so it counts just the signals of the check itself.
    QSignalSpy status(rig.updater.get(), &UpdaterController::checkStatusChanged);
    rig.updater->checkForUpdates();
    // The text is the same before and after, so the signal announces a repeated answer rather than
    // a new value.
    EXPECT_EQ(status.count(), 1);
    EXPECT_FALSE(rig.updater->checking());
    EXPECT_EQ(rig.updater->checkStatus(), UpdaterController::kNotConfiguredText);
    EXPECT_TRUE(rig.server.requests().isEmpty());
}

TEST(UpdaterController, InertWithoutKey)
{
    UpdateRig rig;
    ASSERT_TRUE(rig.init(false));
    // A newer version is on offer, so staying quiet cannot be put down to an empty feed.
    rig.serve(feed({ "9.0" }));
    rig.updater->start();
    rig.updater->checkForUpdates();
    // Two days reach past both the first automatic check and the daily one after it.
    rig.scheduler.advance(2LL * 24 * 60 * 60 * 1000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(rig.updater->canCheckForUpdates());
    EXPECT_FALSE(rig.updater->updateAvailable());
    EXPECT_TRUE(rig.server.requests().isEmpty());
}

TEST(UpdaterController, AutomaticCheckSwitch)
{
    {
        // Never chosen: switched on at start, and a first check a minute later, then daily.
        UpdateRig rig;
        ASSERT_TRUE(rig.init());
        rig.serve(feed({ "2.0" }));
        rig.updater->start();
        EXPECT_TRUE(rig.updater->automaticallyChecksForUpdates());
        // The default is written to the store, not just assumed while the key is absent.
        EXPECT_EQ(rig.defaults.boolValue(AppcastUpdater::kAutomaticChecksKey), std::optional(true));
        // 59 s must bring no request; the further 1 s reaches the full minute and starts the first
        // check.
        rig.scheduler.advance(59'000);
        EXPECT_TRUE(rig.server.requests().isEmpty());
        rig.scheduler.advance(1'000);
        ASSERT_TRUE(eventually([&] {
            QCoreApplication::processEvents();
            return rig.updater->updateAvailable();
        }));
        rig.scheduler.advance(AppcastUpdater::kAutomaticCheckIntervalMs);
        // Two checks with two requests each, feed and signature.
        ASSERT_TRUE(eventually([&] { return rig.server.requests().size() == 4; }));

        // The Settings switch drives the back end; turned off, no more automatic checks.
        rig.updater->setAutomaticallyChecksForUpdates(false);
        EXPECT_EQ(rig.defaults.boolValue(AppcastUpdater::kAutomaticChecksKey), std::optional(false));
        // The fourth request may still be in progress when it is counted. Waiting for the check to
        // end keeps it apart from the idle time tested next.
        ASSERT_TRUE(eventually([&] { return rig.backend->canCheckForUpdates(); }));
        rig.scheduler.advance(3 * AppcastUpdater::kAutomaticCheckIntervalMs);
        QCoreApplication::processEvents();
        EXPECT_EQ(rig.server.requests().size(), 4);

        // A change made in the back end shows up in the published value.
        QSignalSpy spy(rig.updater.get(), &UpdaterController::automaticallyChecksForUpdatesChanged);
        rig.backend->setAutomaticallyChecksForUpdates(true);
        ASSERT_TRUE(eventually([&] { return rig.updater->automaticallyChecksForUpdates(); }));
        // A single signal: taking over the back end's value must not bounce back as a second
        // change.
        EXPECT_EQ(spy.count(), 1);
    }
    {
        // Turned off in an earlier run: stays off.
        UpdateRig rig;
        // Stored before init(), so the back end finds the choice already there when it is built.
        rig.defaults.setValue(AppcastUpdater::kAutomaticChecksKey, false);
        ASSERT_TRUE(rig.init());
        rig.updater->start();
        EXPECT_FALSE(rig.updater->automaticallyChecksForUpdates());
        rig.scheduler.advance(2 * AppcastUpdater::kAutomaticCheckIntervalMs);
        QCoreApplication::processEvents();
        EXPECT_TRUE(rig.server.requests().isEmpty());
    }
}

TEST(UpdaterController, TheLastCheckIsKeptAcrossRunsAndToldRelativeToNow)
{
    UpdateRig rig;
    ASSERT_TRUE(rig.init());
    EXPECT_FALSE(rig.updater->lastUpdateCheckDate());
    EXPECT_TRUE(rig.updater->lastCheckText().isEmpty()); // never checked: no "Last checked"
    rig.updater->start();
    ASSERT_TRUE(eventually([&] { return rig.updater->canCheckForUpdates(); }));
    rig.serve(feed({ "1.6" }));
    // One second of slack keeps the comparison below true if the recorded date is cut to whole
    // seconds.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    ASSERT_TRUE(rig.check());
    const std::optional<QDateTime> checked = rig.updater->lastUpdateCheckDate();
    ASSERT_TRUE(checked);
    EXPECT_GE(*checked, before);
    EXPECT_FALSE(rig.updater->lastCheckText().isEmpty());

    // A new run over the same defaults shows the same date.
    AppcastUpdater::Config config { rig.server.baseUrl(), rig.key.publicKeyBase64(), QStringLiteral("1.6.0") };
    // This second updater is never started and makes no check, so its date can come just from the
    // shared defaults.
    UpdaterController next(new AppcastUpdater(rig.scheduler, rig.defaults, config));
    EXPECT_EQ(next.lastUpdateCheckDate(), checked);
}
