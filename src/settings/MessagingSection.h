#pragma once

#include "settings/MessagingStatus.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace zarvo {

class Defaults;
class SettingsStore;

// The messaging half of the Settings pane: the two transport cards with their service rows, the
// repair card, the WhatsApp disconnect and the AI connector switch. Every value is derived afresh
// from the stores whenever one of them publishes (refresh()); actions go to the supervisors.
// Switching a transport off stops its service; switching it on starts it. Only one disconnect
// runs at a time, whichever button asked for it. Main thread.
class MessagingSection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("MessagingSection is created by the application")
    Q_PROPERTY(bool imessageEnabled READ imessageEnabled WRITE setImessageEnabled NOTIFY changed)
    Q_PROPERTY(bool whatsappEnabled READ whatsappEnabled WRITE setWhatsappEnabled NOTIFY changed)
    Q_PROPERTY(bool messagingNeedsAttention READ messagingNeedsAttention NOTIFY changed)
    Q_PROPERTY(bool imessageFailing READ imessageFailing NOTIFY changed)
    Q_PROPERTY(bool whatsappFailing READ whatsappFailing NOTIFY changed)
    Q_PROPERTY(QString repairSummary READ repairSummary NOTIFY changed)
    Q_PROPERTY(QString imessageRepairDetail READ imessageRepairDetail NOTIFY changed)
    Q_PROPERTY(QString whatsappRepairDetail READ whatsappRepairDetail NOTIFY changed)
    Q_PROPERTY(QString whatsappRepairTitle READ whatsappRepairTitle NOTIFY changed)
    Q_PROPERTY(bool whatsappRepairEnabled READ whatsappRepairEnabled NOTIFY changed)
    Q_PROPERTY(QString imessageDaemonLabel READ imessageDaemonLabel NOTIFY changed)
    Q_PROPERTY(QString imessageDaemonColor READ imessageDaemonColor NOTIFY changed)
    Q_PROPERTY(bool imessageCrashLooping READ imessageCrashLooping NOTIFY changed)
    Q_PROPERTY(QString connectionLabel READ connectionLabel NOTIFY changed)
    Q_PROPERTY(QString connectionColor READ connectionColor NOTIFY changed)
    Q_PROPERTY(bool whatsappCrashLooping READ whatsappCrashLooping NOTIFY changed)
    Q_PROPERTY(bool isWhatsAppPaired READ isWhatsAppPaired NOTIFY changed)
    Q_PROPERTY(bool needsReconnect READ needsReconnect NOTIFY changed)
    Q_PROPERTY(bool showPairButton READ showPairButton NOTIFY changed)
    Q_PROPERTY(QString pairButtonTitle READ pairButtonTitle NOTIFY changed)
    Q_PROPERTY(bool confirmDisconnect READ confirmDisconnect WRITE setConfirmDisconnect NOTIFY changed)
    Q_PROPERTY(bool isResetting READ isResetting NOTIFY changed)
    Q_PROPERTY(QString resetNote READ resetNote NOTIFY changed)
    Q_PROPERTY(bool resetFailed READ resetFailed NOTIFY changed)
    Q_PROPERTY(bool aiConnectorEnabled READ aiConnectorEnabled WRITE setAiConnectorEnabled NOTIFY changed)

public:
    static constexpr const char *kAIConnectorKey = "aiConnectorEnabled";
    static inline const QString kDisconnectedNote = QStringLiteral("Disconnected. Scan the QR code to reconnect.");

    // The outcome of a session reset: success, or the failure text to show.
    struct ResetOutcome {
        bool succeeded = false;
        QString message;
    };

    struct Dependencies {
        SettingsStore *settings = nullptr;
        Defaults *defaults = nullptr; // "aiConnectorEnabled"
        std::function<DaemonStatus()> imessageStatus;
        std::function<WhatsAppConnection()> whatsapp;
        std::function<void()> startIMessage;
        std::function<void()> stopIMessage;
        std::function<void()> startWhatsApp;
        std::function<void()> stopWhatsApp;
        // Runs the reset; `done` runs on the main thread with its outcome.
        std::function<void(std::function<void(ResetOutcome)> done)> resetSession;
        // Re-reads the witness files.
        std::function<void()> recheck;
        std::function<void(const QString &windowId)> openWindow;
        std::function<void()> revealLogs;
        // Told after the AI connector switch changed the user default (the console's rail).
        std::function<void()> aiConnectorChanged;
    };

    explicit MessagingSection(Dependencies dependencies, QObject *parent = nullptr);

    [[nodiscard]] bool imessageEnabled() const;
    void setImessageEnabled(bool on);
    [[nodiscard]] bool whatsappEnabled() const;
    void setWhatsappEnabled(bool on);

    [[nodiscard]] bool messagingNeedsAttention() const { return imessageFailing() || whatsappFailing(); }
    [[nodiscard]] bool imessageFailing() const;
    [[nodiscard]] bool whatsappFailing() const;
    [[nodiscard]] QString repairSummary() const;
    [[nodiscard]] QString imessageRepairDetail() const;
    [[nodiscard]] QString whatsappRepairDetail() const;
    [[nodiscard]] QString whatsappRepairTitle() const;
    [[nodiscard]] bool whatsappRepairEnabled() const;
    [[nodiscard]] QString imessageDaemonLabel() const;
    [[nodiscard]] QString imessageDaemonColor() const;
    [[nodiscard]] bool imessageCrashLooping() const;
    [[nodiscard]] QString connectionLabel() const;
    [[nodiscard]] QString connectionColor() const;
    [[nodiscard]] bool whatsappCrashLooping() const;
    [[nodiscard]] bool isWhatsAppPaired() const { return connection().paired; }
    [[nodiscard]] bool needsReconnect() const { return connection().attention().needsReconnect(); }
    [[nodiscard]] bool showPairButton() const { return !isWhatsAppPaired() || needsReconnect(); }
    [[nodiscard]] QString pairButtonTitle() const;

    [[nodiscard]] bool confirmDisconnect() const { return m_confirmDisconnect; }
    void setConfirmDisconnect(bool on);
    [[nodiscard]] bool isResetting() const { return m_isResetting; }
    [[nodiscard]] QString resetNote() const { return m_resetNote.value_or(QString()); }
    [[nodiscard]] bool resetFailed() const { return m_resetFailed; }
    [[nodiscard]] bool aiConnectorEnabled() const;
    void setAiConnectorEnabled(bool on);

    [[nodiscard]] DaemonStatus imessageStatus() const;
    [[nodiscard]] WhatsAppConnection connection() const;

    Q_INVOKABLE void restartIMessage();
    Q_INVOKABLE void restartWhatsApp();
    // The repair card's WhatsApp button: asks to disconnect first when the session must be paired
    // again, else restarts the service.
    Q_INVOKABLE void repairWhatsApp();
    Q_INVOKABLE void recheck();
    Q_INVOKABLE void revealLogs();
    Q_INVOKABLE void openPairing();
    // The confirmation's "Disconnect".
    Q_INVOKABLE void runDisconnect();
    // A new view: the confirmation closed and the last note gone (a running reset stays shown).
    Q_INVOKABLE void resetViewState();

public slots:
    // The stores published a change: every value is derived again.
    void refresh() { emit changed(); }

signals:
    void changed();

private:
    Dependencies m_deps;
    bool m_confirmDisconnect = false;
    bool m_isResetting = false;
    std::optional<QString> m_resetNote;
    bool m_resetFailed = false;
};

} // namespace zarvo
