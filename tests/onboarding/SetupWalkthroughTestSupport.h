/*
 * Builds the surroundings a SetupWalkthroughModel needs and lets a test steer them.
 * WalkthroughFixture lays out a temporary home and fills in the checks and identities; make() then
 * hands the model callbacks that read from and write to the fixture. A test therefore adjusts
 * checks and identities before make(), changes the live values afterwards, and reads the outcome
 * from the recorded lists and counters. Since the callbacks hold a pointer to the fixture, the
 * fixture must outlive the model.
 */
#pragma once

#include "core/PoolJob.h"
#include "onboarding/SetupAnalytics.h"
#include "onboarding/SetupWalkthroughModel.h"
#include "platform/FakeClipboard.h"
#include "preferences/SettingsStore.h"
#include "services/LastInvocationStore.h"
#include "services/ServiceSupervisor.h"
#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <QFile>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <memory>
#include <nlohmann/json.hpp>

namespace zarvo::test {

// A companion service supervisor whose status the test sets; it publishes its changes.
class FakeSupervisor final : public QObject, public ServiceSupervisor {
    Q_OBJECT
public:
    int starts = 0;
    // Counts stop() and stopBlocking() together, so a test can't tell from it which of the two was
    // called. Neither starting nor stopping touches the status; only setStatus() does.
    int stops = 0;
    void start() override { ++starts; }
    void stop() override { ++stops; }
    void stopBlocking() override { ++stops; }
    void setSuppressedCheck(std::function<bool()>) override { }
    DaemonStatus status() const override { return m_status; }
    std::optional<QString> lastError() const override { return std::nullopt; }
    // The signal goes out even when the new status equals the old one. It follows the assignment,
    // so a slot that calls status() already reads the new value.
    void setStatus(DaemonStatus status)
    {
        m_status = status;
        emit statusChanged();
    }
signals:
    void statusChanged();

private:
    DaemonStatus m_status = DaemonStatus::idle();
};

// Keeps the calls as text in the order they arrive, so one list comparison checks both which
// events were reported and their sequence. The arguments of onboardingCompleted() and
// transportEnabled() are dropped; those of the two observe methods become part of the text, as in
// "fda true".
class RecordingSetupAnalytics final : public SetupAnalytics {
public:
    QStringList events;
    void onboardingCompleted(bool) override { events << QStringLiteral("onboarding_completed"); }
    void transportEnabled(Platform) override { events << QStringLiteral("transport_enabled"); }
    void walkthroughCompleted() override { events << QStringLiteral("setup_walkthrough_completed"); }
    void walkthroughSkipped() override { events << QStringLiteral("setup_walkthrough_skipped"); }
    void observeFDAGranted(bool granted) override
    {
        events << (granted ? QStringLiteral("fda true") : QStringLiteral("fda false"));
    }
    void observeMCPVerified(Platform transport) override { events << QStringLiteral("mcp ") + toString(transport); }
};

// A walkthrough over a temporary installation: the companion folder with every executable, an
// identity per executable (all carrying the build's identifier unless the test says otherwise),
// the witness folder, the Claude configuration and the Messages database path, on virtual time.
class WalkthroughFixture {
public:
    static constexpr const char *kIdentifier = "org.zarvo.test";

    // A lookup still running on the thread pool counts into this fixture: let it end first.
    ~WalkthroughFixture() { PoolJob::applicationPool()->waitForDone(); }

    WalkthroughFixture()
        : settings(home.path())
    {
        prefix = home.mkdir(QStringLiteral("app/bin")) + QLatin1Char('/');
        for (const char *name :
            { "zarvo-mcp", "orrin-drafts-mcp", "orrin-drafts-daemon", "pelta-drafts-mcp", "pelta-drafts-daemon" }) {
            writeFile(prefix + QLatin1String(name), "companion");
            identities.insert(prefix + QLatin1String(name), QString::fromLatin1(kIdentifier));
        }
        witnessDir = home.mkdir(QStringLiteral("witness"));
        checks.bundleBinaryPrefix = prefix;
        checks.claudeDesktopConfigPath = home.file(QStringLiteral("claude/claude_desktop_config.json"));
        checks.chatDbPath = home.file(QStringLiteral("Library/Messages/chat.db"));
    }

    std::unique_ptr<SetupWalkthroughModel> make()
    {
        SetupWalkthroughModel::Dependencies deps;
        deps.settings = &settings;
        deps.imessageDaemon = &imessage;
        deps.whatsappDaemon = &whatsapp;
        deps.whatsappConnectionState = [this] { return connectionState; };
        deps.scheduler = &scheduler;
        deps.checks = checks;
        deps.expectedIdentifier = QString::fromLatin1(kIdentifier);
        // The map is copied into the lookup, so a pool thread doesn't read the fixture's own one
        // while a test edits it. A change to identities after make() thus reaches only the next
        // model.
        const QMap<QString, QString> known = identities;
        const QString folder = prefix;
        // Like the real lookup, a link that leads out of the companion folder has no identity.
        deps.identify = [known, folder, this](const QString &path) -> std::optional<QString> {
            ++lookups;
            // A path with no file behind it has an empty canonical path and is turned away here,
            // even if the map lists it.
            if (!QFileInfo(path).canonicalFilePath().startsWith(QFileInfo(folder).canonicalFilePath()))
                return std::nullopt;
            const auto found = known.constFind(path);
            return found == known.constEnd() ? std::nullopt : std::optional<QString>(*found);
        };
        deps.makeInvocations = [this] {
            auto store = std::make_unique<LastInvocationStore>(scheduler, witnessDir, true);
            // Only a borrowed pointer: the store itself goes to the model, so witness() must not
            // be called once that model is gone.
            invocations = store.get();
            return store;
        };
        deps.analytics = &analytics;
        deps.locateClaudeDesktop = [this] { return claudeDesktop; };
        deps.openApplication = [this](const QString &entry) { opened << entry; };
        deps.clipboard = &clipboard;
        deps.revealFile = [this](const QString &path) { revealed << path; };
        // The optional must hold a path when make() is called; the constructor sets one.
        deps.claudeConfigPath = *checks.claudeDesktopConfigPath;
        return std::make_unique<SetupWalkthroughModel>(std::move(deps));
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }

    // A witness written `secondsAfterStart` after the walkthrough began, then read by the store.
    void witness(Platform transport, const nlohmann::json &record)
    {
        writeFile(witnessDir + QStringLiteral("/last_invocation_") + toString(transport) + QStringLiteral(".json"),
            QByteArray::fromStdString(record.dump()));
        // Before the model has asked for a store there is nothing to refresh, and the call only
        // leaves the file on disk.
        if (invocations)
            invocations->refresh();
    }
    nlohmann::json record(const QDateTime &ts, const QString &writer, std::optional<const char *> access = {}) const
    {
        nlohmann::json r = { { "tool", "list_threads" }, { "ts", ts.toString(Qt::ISODateWithMs).toStdString() },
            { "pid", 4242 }, { "writer_path", writer.toStdString() } };
        // Without an access value the key is left out altogether rather than written as null.
        if (access)
            r["chatdb_access"] = *access;
        return r;
    }
    QString companion(const char *name) const { return prefix + QLatin1String(name); }

    // Runs the event loop until the identity lookups of the model are answered.
    static bool identitiesSettled(const SetupWalkthroughModel &model)
    {
        return eventually([&] { return model.pendingIdentityLookups() == 0; }, 10000);
    }

    // Declared ahead of settings because members are built in this order and settings takes its
    // path from home. Destruction runs in reverse, so home outlasts the store.
    TempHome home;
    SettingsStore settings;
    FakeSupervisor imessage;
    FakeSupervisor whatsapp;
    std::optional<QString> connectionState;
    VirtualScheduler scheduler;
    HealthChecks checks;
    QString prefix;
    QString witnessDir;
    QMap<QString, QString> identities;
    // Atomic because lookups add to it from pool threads while the test may read it.
    std::atomic<int> lookups { 0 };
    LastInvocationStore *invocations = nullptr;
    RecordingSetupAnalytics analytics;
    std::optional<QString> claudeDesktop;
    QStringList opened;
    QStringList revealed;
    FakeClipboard clipboard;
};

} // namespace zarvo::test
