/*
 * Connects the remote hosting card to its controller: getters derive their values from the
 * controller at each call, and actions check its state again before forwarding, so a press on an
 * outdated button does nothing. The controller is held through a QPointer that turns null when it
 * is destroyed, hence the null checks throughout. Clipboard and URL opener are plain pointers that
 * may be null and otherwise must outlive this object.
 */
#include "settings/RemoteHostingSettingsSection.h"

#include "platform/Clipboard.h"
#include "platform/PlatformWording.h"
#include "platform/UrlOpener.h"
#include "services/RemoteHostingController.h"
#include "services/RemoteHostingPolicy.h"

#include <QProcess>

namespace zarvo {

RemoteHostingSettingsSection::RemoteHostingSettingsSection(RemoteHostingController &remote, Clipboard *clipboard,
    UrlOpener *urlOpener, QString siteDomain, QObject *parent)
    : QObject(parent)
    , m_remote(&remote)
    , m_clipboard(clipboard)
    , m_urlOpener(urlOpener)
    , m_siteDomain(std::move(siteDomain))
{
    // Relays signal to signal; nothing is cached here, so QML reading the properties again is
    // enough.
    connect(&remote, &RemoteHostingController::changed, this, &RemoteHostingSettingsSection::changed);
}

QObject *RemoteHostingSettingsSection::remoteObject() const
{
    return m_remote.data();
}

bool RemoteHostingSettingsSection::canSignIn() const
{
    // The null check comes first because the other two conditions dereference the controller.
    return m_remote && !m_remote->isPairing() && RemoteHostingPolicy::origin(m_remote->relayOrigin()).has_value();
}

QString RemoteHostingSettingsSection::mcpUrlFor(const QString &origin, const QString &host)
{
    // Plain joining with no validation: host "h1" adds "/mcp/hosts/h1" to the origin.
    return origin + QStringLiteral("/mcp/hosts/") + host;
}

QUrl RemoteHostingSettingsSection::manageAccountUrlFor(const QString &origin)
{
    std::optional<QUrl> url = RemoteHostingPolicy::origin(origin);
    // An origin that fails validation yields an empty, invalid URL, which openManageAccount
    // refuses to open.
    if (!url)
        return {};
    QString path = url->path();
    // Without the slash, "account" would fuse with the last segment: "/relay" would become
    // "/relayaccount" and not "/relay/account". An empty path becomes "/account".
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url->setPath(path + QStringLiteral("account"));
    return *url;
}

QString RemoteHostingSettingsSection::mcpUrl() const
{
    if (!m_remote || !m_remote->account())
        return {};
    return mcpUrlFor(m_remote->account()->origin, m_remote->account()->host);
}

QUrl RemoteHostingSettingsSection::manageAccountUrl() const
{
    if (!m_remote || !m_remote->account())
        return {};
    return manageAccountUrlFor(m_remote->account()->origin);
}

QString RemoteHostingSettingsSection::privacyNote() const
{
    return QStringLiteral(
               "Connections use HTTPS encryption. The relay sees message reads and drafts in memory "
               "but does not store them. Creating a compose link stores its recipient and body as "
               "encrypted ciphertext for seven days at ")
        + m_siteDomain
        + QStringLiteral(". Anyone with the link can open that prefilled compose screen until it expires. ")
        + PlatformWording::remoteCredentialsKeptSentence() + QLatin1Char(' ')
        + PlatformWording::remoteSecretsFilteredSentence()
        + QStringLiteral(
            " Filtering may miss unfamiliar formats. Local messages and drafts retain their existing "
            "storage protection.");
}

void RemoteHostingSettingsSection::setRelayOrigin(const QString &text)
{
    // The origin stays fixed while a pairing runs; text arriving then is dropped.
    if (m_remote && !m_remote->isPairing())
        m_remote->setRelayOrigin(text);
}

void RemoteHostingSettingsSection::signIn()
{
    // canSignIn also covers the null controller, so the call below needs no check of its own.
    if (canSignIn())
        m_remote->createAccountOrSignIn();
}

void RemoteHostingSettingsSection::cancelPairing()
{
    if (m_remote)
        m_remote->cancelPairing();
}

void RemoteHostingSettingsSection::toggleHosting()
{
    // Hosting needs an account and must not change while a disconnect is under way.
    if (!m_remote || m_remote->isDisconnecting() || !m_remote->account())
        return;
    if (m_remote->isHosting())
        m_remote->stopHosting(false);
    else
        m_remote->startHosting();
}

void RemoteHostingSettingsSection::copyMcpUrl()
{
    const QString url = mcpUrl();
    // An empty address means signed out; returning here keeps what the clipboard already holds.
    if (url.isEmpty() || !m_clipboard)
        return;
    (void)m_clipboard->setText(url);
}

void RemoteHostingSettingsSection::disconnectAccount()
{
    if (m_remote && !m_remote->isDisconnecting() && m_remote->account())
        m_remote->disconnectAccount();
}

void RemoteHostingSettingsSection::openPairingPage()
{
    if (m_remote && m_urlOpener && m_remote->pairingUrl().isValid())
        (void)m_urlOpener->open(m_remote->pairingUrl());
}

void RemoteHostingSettingsSection::openManageAccount()
{
    const QUrl url = manageAccountUrl();
    if (url.isValid() && m_urlOpener)
        (void)m_urlOpener->open(url);
}

} // namespace zarvo
