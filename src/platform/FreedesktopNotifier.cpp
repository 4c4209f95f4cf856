/*
 * Posts notifications without blocking and maps the server's numeric ids back to the caller's own.
 * Posts wait in m_waiting until GetCapabilities has told whether bodies are rendered as markup;
 * later ones go straight to send(). The reply to Notify fills m_byServerId, m_serverIdById and
 * m_order, which forget() clears together, and the server's signals are looked up there before
 * being passed on. Success from post() therefore means queued or sent, and a later refusal arrives
 * as postFailed. Replies come through the event loop, so the object's thread must run one.
 */
#include "platform/FreedesktopNotifier.h"

#include "platform/BuildInfo.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace zarvo {

namespace {

// Limit on tracked notifications: the 257th drops the oldest, whose clicks and closing are then
// ignored.
constexpr qsizetype kMaxTracked = 256;

QString bundleId()
{
    return QString::fromUtf8(BuildInfo::bundleId().data(), qsizetype(BuildInfo::bundleId().size()));
}

QString escapeMarkup(const QString &text)
{
    QString out = text;
    // The ampersand goes first, or those added by the next two replacements would be escaped
    // again.
    out.replace('&', QStringLiteral("&amp;"));
    out.replace('<', QStringLiteral("&lt;"));
    out.replace('>', QStringLiteral("&gt;"));
    return out;
}

} // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection connection, QString service, QObject *parent)
    : DesktopNotifier(parent)
    , m_connection(std::move(connection))
    , m_service(std::move(service))
{
    if (!m_connection.isConnected())
        return;
    // Qt matches these slots by their signature text, so changing a slot's parameters breaks the
    // connection at run time, not when compiling.
    m_connection.connect(m_service, QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
        QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    m_connection.connect(m_service, QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
        QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(uint, uint)));
}

NotificationPostResult FreedesktopNotifier::post(const NotificationRequest &request)
{
    if (!m_connection.isConnected()) {
        const QString why = m_connection.lastError().message();
        return NotificationPostResult::failure(QStringLiteral("No session bus to show notifications on%1")
                                                   .arg(why.isEmpty() ? "." : ": " + why));
    }
    if (request.id.isEmpty())
        return NotificationPostResult::failure(QStringLiteral("A notification needs an id."));
    if (!m_bodyMarkup) {
        m_waiting.append(request);
        fetchCapabilities();
    } else {
        send(request);
    }
    return NotificationPostResult::success();
}

void FreedesktopNotifier::fetchCapabilities()
{
    // One query serves all the posts that queue up before its answer.
    if (m_fetchingCapabilities)
        return;
    m_fetchingCapabilities = true;
    const QDBusMessage call = QDBusMessage::createMethodCall(m_service, QString::fromLatin1(kPath),
        QString::fromLatin1(kInterface), QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        m_fetchingCapabilities = false;
        const QDBusPendingReply<QStringList> reply = *w;
        // Without an answer, assume markup: escaped text shown as written beats text read as tags.
        m_bodyMarkup = reply.isError() || reply.value().contains(QStringLiteral("body-markup"));
        // m_bodyMarkup is set by now, so nothing joins the queue again, and the posts go out in
        // the order they were made.
        const QList<NotificationRequest> waiting = std::exchange(m_waiting, {});
        for (const NotificationRequest &r : waiting)
            send(r);
    });
}

void FreedesktopNotifier::send(const NotificationRequest &request)
{
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), bundleId());
    // The server expects this hint as a byte, so a plain int would go out with the wrong D-Bus
    // type; 1 is normal urgency.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    if (request.sound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);

    // 0 asks for a new notification, while a known server id makes the server replace the one it
    // has.
    const uint replaces = m_serverIdById.value(request.id, 0);
    QDBusMessage call = QDBusMessage::createMethodCall(
        m_service, QString::fromLatin1(kPath), QString::fromLatin1(kInterface), QStringLiteral("Notify"));
    // The actions are pairs of key and label, and the final -1 leaves the expiry time to the
    // server.
    call << QStringLiteral("Zarvo") << replaces << bundleId() << request.title
         << (m_bodyMarkup.value_or(true) ? escapeMarkup(request.body) : request.body)
         << QStringList { QStringLiteral("default"), QStringLiteral("Open") } << hints << int(-1);

    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, id = request.id, userInfo = request.userInfo](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            const QDBusPendingReply<uint> reply = *w;
            if (reply.isError()) {
                Q_EMIT postFailed(id, reply.error().message());
                return;
            }
            const uint serverId = reply.value();
            // Two posts with one id can both go out before either is answered, each with 0. If the
            // replies are 7 and then 8, 7 is forgotten here and the id leads to 8.
            if (const auto old = m_serverIdById.constFind(id);
                old != m_serverIdById.constEnd() && *old != serverId)
                forget(*old);
            m_byServerId.insert(serverId, { id, userInfo });
            m_serverIdById.insert(id, serverId);
            // A replacement usually keeps its server id, so it moves to the newest end instead of
            // being listed twice.
            m_order.removeOne(serverId);
            m_order.append(serverId);
            while (m_order.size() > kMaxTracked)
                forget(m_order.first());
        });
}

void FreedesktopNotifier::forget(uint serverId)
{
    const auto it = m_byServerId.constFind(serverId);
    if (it != m_byServerId.constEnd()) {
        // The id is released only while it still leads to this server id, so an entry for another
        // notification under the same id survives.
        if (m_serverIdById.value(it->id) == serverId)
            m_serverIdById.remove(it->id);
        m_byServerId.erase(it);
    }
    m_order.removeOne(serverId);
}

void FreedesktopNotifier::onActionInvoked(uint serverId, const QString &action)
{
    const auto it = m_byServerId.constFind(serverId);
    if (it == m_byServerId.constEnd())
        return; // another application's notification
    // Copied because a receiver may run an event loop that changes the table and invalidates the
    // iterator. The entry itself stays until the server reports the closing.
    const Posted posted = *it;
    Q_EMIT activated(posted.id, action, posted.userInfo);
}

void FreedesktopNotifier::onNotificationClosed(uint serverId, uint)
{
    const auto it = m_byServerId.constFind(serverId);
    if (it == m_byServerId.constEnd())
        return;
    // Taken before forget() erases the entry; by the time closed is emitted, isShowing() is
    // already false for the id.
    const QString id = it->id;
    forget(serverId);
    Q_EMIT closed(id);
}

void FreedesktopNotifier::refreshAuthorization()
{
    // Signals changes only. The first answer is always one, since the status starts as
    // NotDetermined.
    auto settle = [this](NotificationAuthorization status) {
        if (status == m_authorization)
            return;
        m_authorization = status;
        Q_EMIT authorizationChanged(status);
    };
    if (!m_connection.isConnected()) {
        settle(NotificationAuthorization::Denied);
        return;
    }
    // Used as a probe: a reply without error means Authorized, and its contents are not read.
    const QDBusMessage call = QDBusMessage::createMethodCall(m_service, QString::fromLatin1(kPath),
        QString::fromLatin1(kInterface), QStringLiteral("GetServerInformation"));
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [settle](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        settle(w->isError() ? NotificationAuthorization::Denied : NotificationAuthorization::Authorized);
    });
}

} // namespace zarvo
