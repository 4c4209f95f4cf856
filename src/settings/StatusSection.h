#pragma once

#include "services/HealthChecks.h"
#include "settings/MessagingStatus.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace zarvo {

class Clock;
class CompanionIdentityCache;
class LastInvocationStore;
class RelativeTimeTicker;
class SettingsStore;

// The Status card: the two services at a glance and, behind "Advanced diagnostics", the
// installation's health. The install checks (one open of the Messages database, the companion
// executables with their identifiers, the AI client's configuration) run off the main thread
// while the disclosure is open, each time something the card shows changes; identifiers are
// cached by file. The witness rows come from the last-invocation store; their "5 min. ago" is told
// again on each beat of the ticker that finds it reading differently. Main thread.
class StatusSection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("StatusSection is created by the application")
    Q_PROPERTY(QVariantMap imessageRow READ imessageRow NOTIFY changed)
    Q_PROPERTY(QVariantMap whatsappRow READ whatsappRow NOTIFY changed)
    Q_PROPERTY(bool showAdvanced READ showAdvanced WRITE setShowAdvanced NOTIFY changed)
    Q_PROPERTY(QVariantList advancedRows READ advancedRows NOTIFY changed)
    Q_PROPERTY(bool checking READ checking NOTIFY changed)

public:
    static constexpr const char *kIMessageMcp = "orrin-drafts-mcp";
    static constexpr const char *kIMessageDaemon = "orrin-drafts-daemon";
    static constexpr const char *kWhatsAppMcp = "pelta-drafts-mcp";
    static constexpr const char *kWhatsAppDaemon = "pelta-drafts-daemon";

    struct Dependencies {
        SettingsStore *settings = nullptr;
        std::function<DaemonStatus()> imessageStatus;
        std::function<WhatsAppConnection()> whatsapp;
        LastInvocationStore *invocations = nullptr; // no staleness gate
        const Clock *clock = nullptr; // none: the system clock
        RelativeTimeTicker *ticker = nullptr; // none: the witness rows age with the next change
        HealthChecks checks;
        QString expectedIdentifier;
        std::shared_ptr<CompanionIdentityCache> identities; // none: a cache of its own
        std::function<void(const QString &windowId)> openWindow;
        std::function<void()> revealLogs;
    };

    explicit StatusSection(Dependencies dependencies, QObject *parent = nullptr);
    ~StatusSection() override;

    [[nodiscard]] QVariantMap imessageRow() const;
    [[nodiscard]] QVariantMap whatsappRow() const;
    [[nodiscard]] bool showAdvanced() const { return m_showAdvanced; }
    void setShowAdvanced(bool on);
    [[nodiscard]] QVariantList advancedRows() const;
    [[nodiscard]] bool checking() const { return m_running; }

    Q_INVOKABLE void rerunWalkthrough();
    // Re-reads the witness files and runs the install checks again.
    Q_INVOKABLE void recheck();
    Q_INVOKABLE void revealLogs();
    // A new view starts with the disclosure closed.
    Q_INVOKABLE void resetViewState() { setShowAdvanced(false); }

    // The results of one run of the install checks.
    struct InstallResults {
        ChatDbAccessState database = ChatDbAccessState::unknown;
        bool imessageMcp = false;
        bool imessageDaemon = false;
        bool whatsappMcp = false;
        bool whatsappDaemon = false;
        ClaudeConfigState claude = ClaudeConfigState::fileAbsent;
    };
    // Runs the install checks where it is called (any thread).
    [[nodiscard]] static InstallResults runInstallChecks(const HealthChecks &checks, const QString &expectedIdentifier,
        CompanionIdentityCache &identities, bool includeWhatsApp);

public slots:
    // Something the card shows changed: redraw, and check the installation again while open.
    void refresh();

signals:
    void changed();

private:
    void startChecks();

    Dependencies m_deps;
    bool m_showAdvanced = false;
    bool m_running = false;
    bool m_again = false;
    std::optional<InstallResults> m_results;
};

} // namespace zarvo
