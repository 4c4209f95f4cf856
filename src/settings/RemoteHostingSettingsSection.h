#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

class Clipboard;
class RemoteHostingController;
class UrlOpener;

// The remote hosting card over the run's one remote-hosting controller: what its blocks and
// buttons show is derived from the controller on every change, and every control calls one of
// its operations. Main thread.
class RemoteHostingSettingsSection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("RemoteHostingSettingsSection is created by the application")
    Q_PROPERTY(QObject *remote READ remoteObject CONSTANT)
    Q_PROPERTY(bool canSignIn READ canSignIn NOTIFY changed)
    Q_PROPERTY(QString mcpUrl READ mcpUrl NOTIFY changed)
    Q_PROPERTY(QString manageAccountUrl READ manageAccountUrlText NOTIFY changed)
    Q_PROPERTY(QString privacyNote READ privacyNote CONSTANT)

public:
    // `siteDomain` names the product's web site in the privacy note.
    RemoteHostingSettingsSection(RemoteHostingController &remote, Clipboard *clipboard, UrlOpener *urlOpener,
        QString siteDomain, QObject *parent = nullptr);

    [[nodiscard]] QObject *remoteObject() const;
    // A valid relay origin is typed and no pairing runs.
    [[nodiscard]] bool canSignIn() const;
    // The stored origin, "/mcp/hosts/" and the host id, as plain text; empty while signed out.
    [[nodiscard]] QString mcpUrl() const;
    // The stored origin's "account" page; none when the origin no longer validates.
    [[nodiscard]] QUrl manageAccountUrl() const;
    [[nodiscard]] QString manageAccountUrlText() const { return manageAccountUrl().toString(); }
    [[nodiscard]] QString privacyNote() const;

    [[nodiscard]] static QString mcpUrlFor(const QString &origin, const QString &host);
    [[nodiscard]] static QUrl manageAccountUrlFor(const QString &origin);

    Q_INVOKABLE void setRelayOrigin(const QString &text);
    Q_INVOKABLE void signIn();
    Q_INVOKABLE void cancelPairing();
    // Starts or stops hosting as the controller says at the moment of the press.
    Q_INVOKABLE void toggleHosting();
    Q_INVOKABLE void copyMcpUrl();
    Q_INVOKABLE void disconnectAccount();
    Q_INVOKABLE void openPairingPage();
    Q_INVOKABLE void openManageAccount();

signals:
    void changed();

private:
    QPointer<RemoteHostingController> m_remote;
    Clipboard *m_clipboard;
    UrlOpener *m_urlOpener;
    QString m_siteDomain;
};

} // namespace zarvo
