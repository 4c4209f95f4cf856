#include "DemoHomeApp.h"

#include "support/Eventually.h"
#include "support/ScopedEnv.h"
#include "whatsapppairing/QRReadBack.h"
#include "whatsapppairing/WhatsAppPairingModel.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>

namespace zarvo {
namespace {

using nlohmann::json;
using Phase = WhatsAppPairingModel::Phase;

// The stand-in companion plays the WhatsApp service: it is installed beside the test program
// under the service's name, so the application finds and starts it as its own. It creates the
// socket, answers the connection-state poll and, on the QR channel, sends a code and then
// "connected".
TEST(WhatsAppPairingEndToEnd, TheWindowStartsTheServiceShowsItsCodeAndClosesOncePaired)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    const QString state = app.realHome() + QStringLiteral("/.pelta-mcp");
    ASSERT_TRUE(QDir().mkpath(state));
    const QString socket = state + QStringLiteral("/daemon.sock");
    const QString requests = app.realHome() + QStringLiteral("/requests.log");
    const std::string payload = "2@e2eXq9ZbM3kL0pR7sT1uV5wY8zA2cE4,Hj3Kl5Mn7Pq9Rs1Tu3Vw5=,AbCd12=,1";
    const json config = { { "run_until_killed", true }, { "socket", socket.toStdString() },
        { "pid_file", (state + QStringLiteral("/daemon.pid")).toStdString() },
        { "rpc",
            { { "methods", { { "getConnectionStatus", { { "result", { { "state", "connecting" } } } } } } },
                { "subscribe",
                    { { "subscription_id", "e2e" },
                        { "frames",
                            json::array({ { { "delay_ms", 300 }, { "method", "qr.update" },
                                              { "params", { { "qr", payload } } } },
                                { { "delay_ms", 5000 }, { "method", "state.update" },
                                    { "params", { { "state", "connected" } } } } }) } } },
                { "log", requests.toStdString() } } } };
    const QString configPath = app.realHome() + QStringLiteral("/companion.json");
    {
        QFile file(configPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(config.dump()));
    }
    ScopedEnv companion("ZARVO_FAKE_COMPANION_CONFIG", QFile::encodeName(configPath).constData());

    ASSERT_TRUE(app.launch());
    QQuickWindow *window = app.openWindow(QStringLiteral("whatsapp-pairing"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), QStringLiteral("Connect WhatsApp"));
    auto *model = qobject_cast<WhatsAppPairingModel *>(window->property("pairing").value<QObject *>());
    ASSERT_NE(model, nullptr) << "the window runs on the application's pairing model";

    QList<Phase> phases;
    QObject::connect(model, &WhatsAppPairingModel::phaseChanged, model, [&] {
        if (phases.isEmpty() || phases.last() != model->phase())
            phases << model->phase();
    });

    // No marker: the instructions, then "Ready to scan" starts the service.
    QQuickItem *ready = app.waitFor(QStringLiteral("readyToScanButton"), {}, window->contentItem());
    ASSERT_NE(ready, nullptr);
    app.click(ready);

    QQuickItem *code = app.waitFor(QStringLiteral("pairingQRCode"), {}, window->contentItem());
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(model->qrPayload().toStdString(), payload);
    // What is on the screen reads back as the service's code.
    std::optional<QByteArray> shown;
    ASSERT_TRUE(eventually(
        [&] {
            const QImage picture = window->grabWindow();
            shown = readQRCode(picture.copy(code->mapRectToScene(code->boundingRect()).toAlignedRect()));
            return shown.has_value();
        },
        4000));
    EXPECT_EQ(shown->toStdString(), payload);

    // "connected": the success screen, and the window closes itself.
    ASSERT_NE(app.waitFor(QStringLiteral("pairingConnectedTitle"), {}, window->contentItem()), nullptr);
    ASSERT_TRUE(eventually([&] { return !window->isVisible(); }, 10000));
    // The window's showing may still have been reading the marker when the recording began.
    if (!phases.isEmpty() && phases.first() == Phase::CheckingSentinel)
        phases.removeFirst();
    const QList<Phase> expected = { Phase::AwaitingUserReady, Phase::StartingDaemon, Phase::Subscribing,
        Phase::AwaitingFirstQR, Phase::AwaitingScan, Phase::Connected };
    EXPECT_EQ(phases, expected);

    // The service runs on under the application's supervision until it quits.
    QFile pidFile(state + QStringLiteral("/daemon.pid"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toInt());
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(pid, 0), 0);
    QFile log(requests);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("\"method\":\"subscribe\""));
    app.stop();
    EXPECT_TRUE(eventually([&] { return ::kill(pid, 0) != 0; }, 10000)) << "quit stops the service";
}

} // namespace
} // namespace zarvo
