/*
 * Drives the messaging pane through its public calls and checks which actions it triggers, in what
 * order, and what it then shows. The section asks for service status through lambdas that read
 * fixture members, so a test changes reader or whatsapp and calls refresh() before it looks.
 * Actions are appended to calls and window ids to windows, while a reset stays pending until the
 * test runs the stored callback. The section holds a plain pointer to the settings store, so it is
 * not used again once that store is replaced.
 */
#include "settings/MessagingSection.h"

#include "platform/InMemoryDefaults.h"
#include "preferences/SettingsStore.h"
#include "support/TempHome.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// The section over a real settings store in a temporary home, with recording supervisors.
class MessagingSectionTest : public ::testing::Test {
protected:
    // May be called more than once in a test: the sections then share the same settings, defaults
    // and recorders, which is how a reopened pane is imitated.
    std::unique_ptr<MessagingSection> make()
    {
        MessagingSection::Dependencies deps;
        deps.settings = settings.get();
        deps.defaults = &defaults;
        deps.imessageStatus = [this] { return reader; };
        deps.whatsapp = [this] { return whatsapp; };
        deps.startIMessage = [this] { calls << QStringLiteral("start imessage"); };
        deps.stopIMessage = [this] { calls << QStringLiteral("stop imessage"); };
        deps.startWhatsApp = [this] { calls << QStringLiteral("start whatsapp"); };
        deps.stopWhatsApp = [this] { calls << QStringLiteral("stop whatsapp"); };
        // Keeps the callback instead of answering, so the section stays in its resetting state for
        // as long as the test wants. A second request would overwrite the first callback, but
        // resets would still count both.
        deps.resetSession = [this](std::function<void(MessagingSection::ResetOutcome)> done) {
            ++resets;
            pendingReset = std::move(done);
        };
        deps.recheck = [this] { calls << QStringLiteral("recheck"); };
        deps.openWindow = [this](const QString &id) { windows << id; };
        deps.revealLogs = [this] { calls << QStringLiteral("reveal logs"); };
        deps.aiConnectorChanged = [this] { calls << QStringLiteral("connector changed"); };
        return std::make_unique<MessagingSection>(std::move(deps));
    }
    // Reads from disk and not through the store, so it proves that the value was written. The
    // check is an EXPECT because ASSERT can't be used in a function that returns a value; if the
    // file can't be opened, the result is an empty object.
    QJsonObject settingsFile() const
    {
        QFile file(home.file(QStringLiteral(".orrin-mcp/settings.json")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Must stay above settings: members are initialised in the order they are declared, and the
    // settings store takes its path from home.
    TempHome home;
    std::unique_ptr<SettingsStore> settings = std::make_unique<SettingsStore>(home.path());
    InMemoryDefaults defaults;
    DaemonStatus reader = DaemonStatus::running(10);
    // The braces give, in order, the service status, the word it reported, the recovery reason and
    // whether it is paired. The tests that assign whatsapp rely on the same order.
    WhatsAppConnection whatsapp { DaemonStatus::running(11), QStringLiteral("connected"), std::nullopt, true };
    QStringList calls;
    QStringList windows;
    int resets = 0;
    std::function<void(MessagingSection::ResetOutcome)> pendingReset;
};

TEST_F(MessagingSectionTest, SwitchingTransportsWritesTheFileAndStartsOrStopsTheirServices)
{
    auto section = make();
    // With nothing stored yet, iMessage starts on and WhatsApp off. The test ends with both
    // reversed, so defaults can't pass for saved values.
    ASSERT_TRUE(section->imessageEnabled());
    ASSERT_FALSE(section->whatsappEnabled());

    section->setImessageEnabled(false);
    EXPECT_EQ(calls, QStringList { QStringLiteral("stop imessage") }) << "no MCP client keeps reading";
    section->setWhatsappEnabled(true);
    section->setWhatsappEnabled(false);
    EXPECT_EQ(calls,
        (QStringList { QStringLiteral("stop imessage"), QStringLiteral("start whatsapp"),
            QStringLiteral("stop whatsapp") }));
    // Switched on once more so that the file must hold the opposite of the default for WhatsApp as
    // well.
    section->setWhatsappEnabled(true);

    const QJsonObject transports = settingsFile().value(QStringLiteral("transports")).toObject();
    // The fallback of true makes a missing entry fail this check. The line below falls back to
    // false for the same reason, as it expects true.
    EXPECT_FALSE(transports.value(QStringLiteral("imessage")).toObject().value(QStringLiteral("enabled")).toBool(true));
    EXPECT_TRUE(transports.value(QStringLiteral("whatsapp")).toObject().value(QStringLiteral("enabled")).toBool());

    // A restart reads what was chosen.
    settings = std::make_unique<SettingsStore>(home.path());
    // Made only after the new store is in place, because make() passes on whatever pointer
    // settings holds at that moment.
    auto again = make();
    EXPECT_FALSE(again->imessageEnabled());
    EXPECT_TRUE(again->whatsappEnabled());
}

TEST_F(MessagingSectionTest, RepairButtonReconnectsThroughADisconnectOrRestarts)
{
    // Set on the store directly and before the section exists, so no "start whatsapp" lands in
    // calls and the later comparison sees the repair alone.
    settings->setWhatsappEnabled(true);
    auto section = make();
    whatsapp.status = DaemonStatus::crashLooping(4);
    section->refresh();
    EXPECT_TRUE(section->messagingNeedsAttention());
    EXPECT_EQ(section->whatsappRepairTitle(), QStringLiteral("Restart WhatsApp"));
    section->repairWhatsApp();
    EXPECT_EQ(calls, QStringList { QStringLiteral("start whatsapp") });
    EXPECT_FALSE(section->confirmDisconnect());

    // The service runs but its session is logged out, so the repair turns from a restart into a
    // disconnect. The button only raises the question; the reset itself begins with
    // runDisconnect().
    whatsapp = { DaemonStatus::running(3), QStringLiteral("logged_out"), std::nullopt, true };
    section->refresh();
    EXPECT_EQ(section->whatsappRepairTitle(), QStringLiteral("Reconnect WhatsApp"));
    section->repairWhatsApp();
    EXPECT_TRUE(section->confirmDisconnect()) << "asks before unlinking";
    EXPECT_EQ(calls.size(), 1) << "and starts nothing";
}

TEST_F(MessagingSectionTest, DisconnectOutcomes)
{
    settings->setWhatsappEnabled(true);
    auto section = make();
    // Success comes first so that the second pass begins with an old note, which gives the check
    // for an empty note something to catch. windows is cleared in each pass because the successful
    // one leaves an entry.
    for (const bool succeeds : { true, false }) {
        windows.clear();
        section->setConfirmDisconnect(true);
        section->runDisconnect();
        EXPECT_FALSE(section->confirmDisconnect());
        EXPECT_TRUE(section->isResetting());
        EXPECT_TRUE(section->resetNote().isEmpty()) << "the last note is cleared as a new one starts";
        ASSERT_TRUE(pendingReset);
        // Empties the member before the callback runs, so the assertion in the next pass can be
        // met only by a new request.
        auto done = std::exchange(pendingReset, nullptr);
        // A failure text is shown unchanged as the note and opens nothing. A success has no text
        // of its own: the section uses its fixed note and opens the pairing window.
        done({ succeeds, succeeds ? QString() : QStringLiteral("Couldn't stop the service.") });
        EXPECT_FALSE(section->isResetting());
        EXPECT_EQ(section->resetFailed(), !succeeds);
        if (succeeds) {
            EXPECT_EQ(section->resetNote(), MessagingSection::kDisconnectedNote);
            EXPECT_EQ(windows, QStringList { QStringLiteral("whatsapp-pairing") });
        } else {
            EXPECT_EQ(section->resetNote(), QStringLiteral("Couldn't stop the service."));
            EXPECT_TRUE(windows.isEmpty());
        }
    }
    // A new view starts without the note.
    section->resetViewState();
    EXPECT_TRUE(section->resetNote().isEmpty());
    EXPECT_FALSE(section->resetFailed());
}

TEST_F(MessagingSectionTest, NoSecondResetWhileOneRuns)
{
    settings->setWhatsappEnabled(true);
    whatsapp = { DaemonStatus::running(3), QStringLiteral("logged_out"), std::nullopt, true };
    auto section = make();
    EXPECT_TRUE(section->whatsappRepairEnabled());
    section->setConfirmDisconnect(true);
    section->runDisconnect();
    ASSERT_TRUE(section->isResetting());

    EXPECT_FALSE(section->whatsappRepairEnabled()) << "the repair card's Reconnect waits too";
    // Tries both ways in: the repair button must not raise the question again, and a direct
    // runDisconnect() must not reach the reset lambda, so resets stays at 1.
    section->repairWhatsApp();
    EXPECT_FALSE(section->confirmDisconnect());
    section->runDisconnect();
    EXPECT_EQ(resets, 1);
    // A new view while it runs still shows it running.
    section->resetViewState();
    EXPECT_TRUE(section->isResetting());

    // The connection is still logged out, so the button coming back shows that the running reset
    // was what held it.
    std::exchange(pendingReset, nullptr)({ true, {} });
    EXPECT_TRUE(section->whatsappRepairEnabled());
}

TEST_F(MessagingSectionTest, AResetThatEndsAfterThePaneIsGoneTouchesNothing)
{
    auto section = make();
    section->runDisconnect();
    auto done = std::exchange(pendingReset, nullptr);
    // The callback is taken out first and the section destroyed before it runs, so it has to
    // notice that its section is gone. A success would otherwise open the pairing window, which
    // makes the empty list a real check.
    section.reset();
    done({ true, {} });
    EXPECT_TRUE(windows.isEmpty());
}

TEST_F(MessagingSectionTest, PairButtonsFollowThePairingAndReconnectRules)
{
    settings->setWhatsappEnabled(true);
    auto section = make();
    const struct {
        WhatsAppConnection connection;
        bool pairShown;
        QString pairTitle;
        // Compared with isWhatsAppPaired(). The logged-out row is still paired, so it offers both
        // pairing again and disconnecting.
        bool disconnectShown;
    } cases[] = {
        { { DaemonStatus::running(1), QStringLiteral("connecting"), std::nullopt, false }, true,
            QStringLiteral("Connect WhatsApp\u2026"), false },
        { { DaemonStatus::running(1), QStringLiteral("connected"), std::nullopt, true }, false, {}, true },
        { { DaemonStatus::running(1), QStringLiteral("logged_out"), std::nullopt, true }, true,
            QStringLiteral("Reconnect WhatsApp\u2026"), true },
    };
    for (const auto &c : cases) {
        whatsapp = c.connection;
        section->refresh();
        // Reading the word through the optional is valid because each row above sets one; a row
        // without it would need another label here.
        EXPECT_EQ(section->showPairButton(), c.pairShown) << c.connection.baileysState->toStdString();
        if (c.pairShown) {
            EXPECT_EQ(section->pairButtonTitle(), c.pairTitle);
        }
        EXPECT_EQ(section->isWhatsAppPaired(), c.disconnectShown);
    }
    section->openPairing();
    EXPECT_EQ(windows, QStringList { QStringLiteral("whatsapp-pairing") });
}

TEST_F(MessagingSectionTest, AIConnectorIsOnUntilSwitchedOffAndTellsTheConsole)
{
    auto section = make();
    EXPECT_TRUE(section->aiConnectorEnabled());
    section->setAiConnectorEnabled(false);
    // An unset key would give an empty optional, so this tells a stored false from no value at
    // all. The check above relies on the unset case reading as on.
    EXPECT_EQ(defaults.boolValue(QStringLiteral("aiConnectorEnabled")), std::optional<bool>(false));
    EXPECT_EQ(calls, QStringList { QStringLiteral("connector changed") });
    EXPECT_FALSE(make()->aiConnectorEnabled());
}

TEST_F(MessagingSectionTest, RecheckAndLogsReachTheirActions)
{
    auto section = make();
    QSignalSpy changes(section.get(), &MessagingSection::changed);
    section->recheck();
    section->revealLogs();
    EXPECT_EQ(calls, (QStringList { QStringLiteral("recheck"), QStringLiteral("reveal logs") }));
    // Covers the two calls together and doesn't say which of them sent the signal.
    EXPECT_GE(changes.count(), 1);
}

} // namespace
} // namespace zarvo
