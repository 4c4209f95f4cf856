#include "DemoHomeApp.h"
#include "TranscriptRows.h"

#include "preferences/SettingsStore.h"
#include "support/DraftFileBuilder.h"
#include "support/Eventually.h"
#include "support/ScopedEnv.h"
#include "whatsapppairing/WhatsAppPairingModel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Noah Patel of the demonstration home, who has no staged draft of his own there.
const QString kNoah = QStringLiteral("Noah Patel");
const QString kNoahHandle = QStringLiteral("+14155550101");

QJsonObject readDraft(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The demonstration home's sends all go to stand-ins, so the launch on it runs the scheduled
// sends: a schedule approved by a hold goes out through the stand-in osascript once it is due
// (at the pass of a later launch here, which runs as soon as the drafts are read), and the
// Schedule pane does not say that scheduling is paused.
TEST(DemoStandInsEndToEnd, AnApprovedScheduleGoesOutThroughTheStandIn)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    const QString body = QStringLiteral("Saturday's hike is on, meet at the trailhead at 8");
    const QDateTime due = QDateTime::currentDateTimeUtc().addSecs(20);
    auto fields = DraftFileBuilder::minimal(QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7"),
        kNoahHandle, body, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    fields.toHandleName = kNoah;
    fields.source = QStringLiteral("claude-desktop");
    fields.platform = QStringLiteral("imessage");
    fields.schemaVersion = 1;
    fields.scheduledSendAt = due.toString(Qt::ISODateWithMs);
    const QString draftPath = DraftFileBuilder(app.home()).write(fields);

    ASSERT_TRUE(app.launch());
    // Whatever the hour the test runs at, the schedule is not held for the night.
    ASSERT_NE(app.settings(), nullptr);
    app.settings()->setQuietHoursEnabled(false);

    ASSERT_TRUE(app.openPane(QStringLiteral("scheduled")));
    ASSERT_NE(app.waitFor(QStringLiteral("scheduleRows")), nullptr);
    EXPECT_EQ(
        app.find(QStringLiteral("schedulePaused"), [](QQuickItem *i) { return i->isVisible(); }), nullptr);

    QQuickItem *transcript = app.openConversation(kNoah);
    ASSERT_NE(transcript, nullptr);
    QQuickItem *bubble
        = app.waitFor(QStringLiteral("holdableBubble"), DemoHomeApp::showing(body), transcript);
    ASSERT_NE(bubble, nullptr) << DemoHomeApp::textsUnder(transcript).join(" | ").toStdString();
    app.pressAndHold(bubble, 1300);
    ASSERT_TRUE(eventually(
        [&] { return readDraft(draftPath).value(QStringLiteral("schedule_approved")).toBool(); }, 30000));
    EXPECT_TRUE(app.sentTexts().isEmpty()) << "approving a schedule sends nothing yet";

    app.stop();
    ASSERT_TRUE(eventually([&] { return QDateTime::currentDateTimeUtc() > due.addSecs(1); }, 60000));
    ASSERT_TRUE(app.launch());
    EXPECT_TRUE(eventually([&] { return app.sentTexts().contains(body); }, 60000));
    EXPECT_TRUE(
        eventually([&] { return readDraft(draftPath).value(QStringLiteral("sent_at")).isString(); }, 30000));
    EXPECT_EQ(app.sentTexts().count(body), 1);
}

// The same home without the generator's word that its sends are stand-ins is a bare storage
// home: the launch stops early, and the Schedule and Automations panes say that nothing
// scheduled goes out.
TEST(DemoStandInsEndToEnd, ABareStorageHomeSaysSchedulingIsPaused)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    {
        QFile marker(app.home() + QStringLiteral("/.zarvo-demo-home"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly | QIODevice::Truncate));
        marker.write("{}\n");
    }
    ASSERT_TRUE(app.launch());
    ASSERT_TRUE(app.openPane(QStringLiteral("scheduled")));
    QQuickItem *paused = app.waitFor(QStringLiteral("schedulePaused"));
    ASSERT_NE(paused, nullptr);
    EXPECT_TRUE(paused->property("text").toString().contains(QStringLiteral("LUMARO_HOME")));
    ASSERT_TRUE(app.openPane(QStringLiteral("automations")));
    EXPECT_NE(app.waitFor(QStringLiteral("automationsPaused")), nullptr);
}

// Drafts that cannot be read are named where a user looks: above the conversations and on the
// Drafts page (here a WhatsApp drafts folder that is a link, which is never followed).
TEST(DemoStandInsEndToEnd, UnreadableDraftsAreNamedOnTheMessagesPaneAndTheDraftsPage)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    const QString folder = app.home() + QStringLiteral("/.pelta-mcp/drafts");
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(app.home() + QStringLiteral("/.orrin-mcp/drafts"), folder));
    ASSERT_TRUE(app.launch());
    ASSERT_TRUE(app.openPane(QStringLiteral("messages")));
    QQuickItem *line = app.waitFor(QStringLiteral("draftsRefreshError"));
    ASSERT_NE(line, nullptr);
    const QString shown = DemoHomeApp::textsUnder(line).join(QLatin1Char(' '));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Some drafts couldn't be read "))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("is a symbolic link"))) << shown.toStdString();
    // Closed, the notice stays closed while nothing new is refused; the Drafts page still says it.
    QQuickItem *close = app.find(QStringLiteral("draftsNoticeClose"), {}, line);
    ASSERT_NE(close, nullptr);
    app.click(close);
    EXPECT_TRUE(eventually([&] { return !line->isVisible(); }));
    ASSERT_TRUE(app.openPane(QStringLiteral("drafts")));
    EXPECT_NE(app.waitFor(QStringLiteral("refreshErrorLine")), nullptr);
}

// The stand-in WhatsApp service the run script installs: the pairing window starts it, shows its
// code and reaches "connected"; a WhatsApp thread then shows the messages of the home's cache,
// and a held WhatsApp draft is sent.
TEST(DemoStandInsEndToEnd, WhatsAppPairsShowsItsThreadsAndSendsAHeldDraft)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    // The run script's stand-in answers from the home's own scenario; this binary keeps the
    // stand-in beside itself under the service's name.
    ScopedEnv companion("ZARVO_FAKE_COMPANION_CONFIG",
        QFile::encodeName(app.home() + QStringLiteral("/bin/birthday-engine.json")).constData());
    ASSERT_TRUE(app.launch());
    ASSERT_NE(app.settings(), nullptr);
    app.settings()->setWhatsappEnabled(true);

    QQuickWindow *window = app.openWindow(QStringLiteral("whatsapp-pairing"));
    ASSERT_NE(window, nullptr);
    auto *model = qobject_cast<WhatsAppPairingModel *>(window->property("pairing").value<QObject *>());
    ASSERT_NE(model, nullptr);
    QQuickItem *ready = app.waitFor(QStringLiteral("readyToScanButton"), {}, window->contentItem());
    ASSERT_NE(ready, nullptr);
    app.click(ready);
    ASSERT_NE(app.waitFor(QStringLiteral("pairingQRCode"), {}, window->contentItem()), nullptr)
        << model->errorMessage().toStdString();
    ASSERT_NE(app.waitFor(QStringLiteral("pairingConnectedTitle"), {}, window->contentItem()), nullptr);
    EXPECT_EQ(model->phase(), WhatsAppPairingModel::Phase::Connected);
    ASSERT_TRUE(eventually([&] { return !window->isVisible(); }, 10000));

    QQuickItem *transcript = app.openConversation(QStringLiteral("Weekend football"));
    ASSERT_NE(transcript, nullptr);
    EXPECT_TRUE(eventually(
        [&] {
            const QList<ShownRow> rows = shownRows(transcript);
            return countRows(rows, QStringLiteral("message"), QStringLiteral("Noted!")) == 1
                && countRows(rows, QStringLiteral("message"), QStringLiteral("I have room for three")) == 1;
        },
        30000))
        << DemoHomeApp::textsUnder(transcript).join(" | ").toStdString();

    // A WhatsApp draft of the home, held on the Drafts page, is sent by the service, which
    // records the send in the draft's file.
    const QString body = QStringLiteral("Sunday works for me, see you at the market at 10");
    ASSERT_TRUE(app.openPane(QStringLiteral("drafts")));
    QQuickItem *thread = app.waitFor(
        QStringLiteral("draftThreadRow"), DemoHomeApp::showing(QStringLiteral("Sofia Lindqvist")));
    ASSERT_NE(thread, nullptr);
    app.click(thread);
    QQuickItem *bubble = app.waitFor(QStringLiteral("holdableBubble"), DemoHomeApp::showing(body));
    ASSERT_NE(bubble, nullptr);
    QString draftPath;
    for (const QString &name :
        QDir(app.home() + QStringLiteral("/.pelta-mcp/drafts")).entryList({ "*.json" })) {
        const QString path = app.home() + QStringLiteral("/.pelta-mcp/drafts/") + name;
        if (readDraft(path).value(QStringLiteral("body")).toString() == body)
            draftPath = path;
    }
    ASSERT_FALSE(draftPath.isEmpty());
    app.pressAndHold(bubble, 1300);
    EXPECT_TRUE(
        eventually([&] { return readDraft(draftPath).value(QStringLiteral("sent_at")).isString(); }, 30000));
    EXPECT_TRUE(eventually(
        [&] { return !app.find(QStringLiteral("holdableBubble"), DemoHomeApp::showing(body)); }, 30000));
}

} // namespace
} // namespace zarvo
