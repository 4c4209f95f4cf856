#pragma once

#include "onboarding/InstallHealth.h"
#include "onboarding/WalkthroughStepper.h"
#include "services/ClaudeConfigWriteResult.h"
#include "services/HealthChecks.h"
#include "services/WitnessRecord.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

#include "core/Scheduler.h"

namespace zarvo {

class Clipboard;
class LastInvocationStore;
class ServiceSupervisor;
class SettingsStore;
class SetupAnalytics;

// The setup walkthrough: an install check, then one test step per enabled transport that waits
// for that transport's first MCP call. Each showing of the window is a walkthrough of its own
// (begin() to end()): it starts the enabled services, ticks every second, re-runs the install
// check every 5 s and on every activation of the application, and accepts a call only from a
// witness written after it began by a companion executable of this installation that carries
// the expected identifier. A test step waits 60 s from when it is first shown before it reads
// as not seen. The companion identities are looked up off the main thread, once per file
// version per walkthrough. Main thread only.
class SetupWalkthroughModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("SetupWalkthroughModel is created by the application")
    Q_PROPERTY(int stepCount READ stepCount NOTIFY changed)
    Q_PROPERTY(int position READ position NOTIFY changed)
    Q_PROPERTY(QString stepKind READ stepKind NOTIFY changed)
    Q_PROPERTY(QString stepTitle READ stepTitle NOTIFY changed)
    Q_PROPERTY(QString stepSubtitle READ stepSubtitle NOTIFY changed)
    Q_PROPERTY(QString stepCounter READ stepCounter NOTIFY changed)
    Q_PROPERTY(bool onLastStep READ onLastStep NOTIFY changed)
    Q_PROPERTY(bool canAdvance READ canAdvance NOTIFY changed)
    Q_PROPERTY(bool allVerifiedOrSkipped READ allVerifiedOrSkipped NOTIFY changed)
    Q_PROPERTY(QString nextHint READ nextHint NOTIFY changed)
    Q_PROPERTY(QString allSetHint READ allSetHint NOTIFY changed)
    Q_PROPERTY(QVariantList checkRows READ checkRows NOTIFY changed)
    Q_PROPERTY(bool imessageEnabled READ imessageEnabled NOTIFY changed)
    Q_PROPERTY(QVariantMap imessageServiceRow READ imessageServiceRowMap NOTIFY changed)
    Q_PROPERTY(QVariantMap chatDbRow READ chatDbRowMap NOTIFY changed)
    Q_PROPERTY(QVariantMap claudeConfigRow READ claudeConfigRowMap NOTIFY changed)
    Q_PROPERTY(QVariantMap wireOutcome READ wireOutcomeMap NOTIFY changed)
    Q_PROPERTY(QVariantMap testPane READ testPaneMap NOTIFY changed)
    Q_PROPERTY(bool claudeDesktopInstalled READ claudeDesktopInstalled NOTIFY changed)
    Q_PROPERTY(QString revealConfigTitle READ revealConfigTitle CONSTANT)
    Q_PROPERTY(QString announcement READ announcement NOTIFY announcementChanged)

public:
    struct Dependencies {
        SettingsStore *settings = nullptr;
        ServiceSupervisor *imessageDaemon = nullptr;
        ServiceSupervisor *whatsappDaemon = nullptr;
        // The connection state the WhatsApp service last reported.
        std::function<std::optional<QString>()> whatsappConnectionState;
        Scheduler *scheduler = nullptr;
        HealthChecks checks;
        // The identifier every companion executable of this build carries.
        QString expectedIdentifier;
        // The identity of one executable; runs on a worker thread. None: checks.codesignIdentifier.
        std::function<std::optional<QString>(const QString &path)> identify;
        // A reader of the witness files for one walkthrough.
        std::function<std::unique_ptr<LastInvocationStore>()> makeInvocations;
        SetupAnalytics *analytics = nullptr;
        // The Claude desktop app's desktop entry, when it is installed, and how to open it.
        std::function<std::optional<QString>()> locateClaudeDesktop;
        std::function<void(const QString &desktopEntry)> openApplication;
        Clipboard *clipboard = nullptr;
        // Shows a file in the desktop's file manager.
        std::function<void(const QString &path)> revealFile;
        // The configuration file the wiring writes; empty: the Claude desktop app's own.
        QString claudeConfigPath;
    };

    explicit SetupWalkthroughModel(Dependencies dependencies, QObject *parent = nullptr);
    ~SetupWalkthroughModel() override;

    [[nodiscard]] WalkthroughStepper stepper() const;
    [[nodiscard]] bool active() const { return m_active; }
    [[nodiscard]] QDateTime startedAt() const { return m_startedAt; }
    [[nodiscard]] const QList<ProgrammaticCheck> &programmaticChecks() const { return m_checks; }
    [[nodiscard]] ClaudeConfigState claudeConfigState() const { return m_claudeConfigState; }
    [[nodiscard]] ChatDbAccessState chatDbAccess() const { return m_chatDbAccess; }
    [[nodiscard]] std::optional<ChatDbAccessState> clientChatDbAccess() const { return m_clientChatDbAccess; }
    [[nodiscard]] std::optional<bool> verified(Platform transport) const;
    [[nodiscard]] const std::optional<ClaudeConfigWriteResult> &wireResult() const { return m_wireResult; }
    // Identity lookups not answered yet.
    [[nodiscard]] int pendingIdentityLookups() const { return int(m_pending.size()); }

    [[nodiscard]] int stepCount() const;
    [[nodiscard]] int position() const;
    [[nodiscard]] QString stepKind() const;
    [[nodiscard]] QString stepTitle() const;
    [[nodiscard]] QString stepSubtitle() const;
    [[nodiscard]] QString stepCounter() const;
    [[nodiscard]] bool onLastStep() const;
    [[nodiscard]] bool canAdvance() const;
    [[nodiscard]] bool allVerifiedOrSkipped() const;
    [[nodiscard]] QString nextHint() const;
    [[nodiscard]] QString allSetHint() const;
    [[nodiscard]] QVariantList checkRows() const;
    [[nodiscard]] bool imessageEnabled() const;
    [[nodiscard]] QVariantMap imessageServiceRowMap() const;
    [[nodiscard]] QVariantMap chatDbRowMap() const;
    [[nodiscard]] QVariantMap claudeConfigRowMap() const;
    [[nodiscard]] QVariantMap wireOutcomeMap() const;
    [[nodiscard]] QVariantMap testPaneMap() const;
    [[nodiscard]] bool claudeDesktopInstalled() const { return m_claudeDesktop.has_value(); }
    [[nodiscard]] QString revealConfigTitle() const;
    [[nodiscard]] QString announcement() const { return m_announcement; }

    // The window was shown: a new walkthrough starts. Hidden: it ends, writing nothing.
    Q_INVOKABLE void begin();
    Q_INVOKABLE void end();

    Q_INVOKABLE void goNext();
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void skip();
    Q_INVOKABLE void allSet();
    Q_INVOKABLE void restartReaderService();
    Q_INVOKABLE void applyClaudeConfigWrite(bool forceOverwrite);
    Q_INVOKABLE void tryAgain();
    Q_INVOKABLE void revealConfig();
    Q_INVOKABLE void openClaudeDesktop();
    Q_INVOKABLE void copyPrompt();

    void refreshProgrammaticChecks();
    void evaluateInvocation(Platform transport, const std::optional<WitnessRecord> &record);

public slots:
    void applicationStateChanged(Qt::ApplicationState state);
    // The WhatsApp service's status or connection state changed.
    void whatsappChanged();
    // The reader service's status changed: its row follows at once.
    void imessageStatusChanged();

signals:
    void changed();
    void announcementChanged();
    // The walkthrough ended through "Skip for now" or "All set": the window closes.
    void dismissRequested();

private:
    struct Identity {
        bool known = false;
        std::optional<QString> value;
    };
    [[nodiscard]] Identity cachedIdentity(const QString &path);
    void identityArrived(quint64 generation, const QString &key, const std::optional<QString> &identifier);
    void tick();
    void transportsChanged();
    void invocationsChanged();
    void noteShownStep();
    void announceStep();
    [[nodiscard]] bool daemonDown() const;
    [[nodiscard]] QString configPath() const;

    Dependencies m_deps;
    bool m_active = false;
    quint64 m_generation = 0;
    QDateTime m_startedAt;
    QList<ProgrammaticCheck> m_checks;
    ClaudeConfigState m_claudeConfigState = ClaudeConfigState::fileAbsent;
    std::optional<bool> m_imessageVerified;
    std::optional<bool> m_whatsappVerified;
    ChatDbAccessState m_chatDbAccess = ChatDbAccessState::unknown;
    std::optional<ChatDbAccessState> m_clientChatDbAccess;
    int m_currentStepIndex = 0;
    int m_lastStepCount = 1;
    QHash<QString, std::optional<QString>> m_identities;
    QSet<QString> m_pending;
    std::optional<QString> m_claudeDesktop;
    std::optional<ClaudeConfigWriteResult> m_wireResult;
    std::optional<QDateTime> m_imessageShownAt;
    std::optional<QDateTime> m_whatsappShownAt;
    std::unique_ptr<LastInvocationStore> m_invocations;
    std::optional<WitnessRecord> m_lastIMessageRecord;
    std::optional<WitnessRecord> m_lastWhatsAppRecord;
    // Witnesses waiting for their writer's identity.
    std::optional<WitnessRecord> m_heldIMessage;
    std::optional<WitnessRecord> m_heldWhatsApp;
    TimerId m_tick;
    QString m_announcement;
};

} // namespace zarvo
