#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

class SettingsStore;

// The sending approval card: one approval switch per transport that is on, over the settings
// store, which persists each value at once (the WhatsApp one also in the WhatsApp tool's own
// settings file). A transport that is off keeps its stored value, neither shown nor changed.
class SendingApprovalSection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("SendingApprovalSection is created by the application")
    Q_PROPERTY(bool showIMessage READ showIMessage NOTIFY changed)
    Q_PROPERTY(bool showWhatsApp READ showWhatsApp NOTIFY changed)
    Q_PROPERTY(bool showHint READ showHint NOTIFY changed)
    Q_PROPERTY(bool imessageApproval READ imessageApproval WRITE setImessageApproval NOTIFY changed)
    Q_PROPERTY(bool whatsappApproval READ whatsappApproval WRITE setWhatsappApproval NOTIFY changed)
    Q_PROPERTY(QString imessageSubtitle READ imessageSubtitle NOTIFY changed)
    Q_PROPERTY(QString whatsappSubtitle READ whatsappSubtitle NOTIFY changed)

public:
    explicit SendingApprovalSection(SettingsStore &settings, QObject *parent = nullptr);

    [[nodiscard]] bool showIMessage() const;
    [[nodiscard]] bool showWhatsApp() const;
    [[nodiscard]] bool showHint() const { return !showIMessage() && !showWhatsApp(); }
    [[nodiscard]] bool imessageApproval() const;
    void setImessageApproval(bool on);
    [[nodiscard]] bool whatsappApproval() const;
    void setWhatsappApproval(bool on);
    [[nodiscard]] QString imessageSubtitle() const { return imessageSubtitleFor(imessageApproval()); }
    [[nodiscard]] QString whatsappSubtitle() const { return whatsappSubtitleFor(whatsappApproval()); }

    [[nodiscard]] static QString imessageSubtitleFor(bool approvalRequired);
    [[nodiscard]] static QString whatsappSubtitleFor(bool approvalRequired);

signals:
    void changed();

private:
    SettingsStore &m_settings;
};

} // namespace zarvo
