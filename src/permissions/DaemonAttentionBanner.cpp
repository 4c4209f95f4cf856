/*
 * Decides which companion services need the user and offers one action for each. Inputs are pulled
 * through a callback, rowsFor() turns them into rows, and refresh() replaces the stored rows and
 * signals only when they differ. A button press comes back through run() as a row's id, which is
 * matched against freshly evaluated rows before the matching callback is called.
 */
#include "permissions/DaemonAttentionBanner.h"

#include <QVariantMap>

namespace zarvo {

QList<DaemonAttentionBanner::Row> DaemonAttentionBanner::rowsFor(const Inputs &inputs)
{
    QList<Row> rows;
    const DaemonStatus::Kind imessage = inputs.imessageStatus.kind;
    // Other kinds of status raise no row, and a disabled transport raises none whatever its
    // status.
    if (inputs.imessageEnabled
        && (imessage == DaemonStatus::Kind::crashLooping || imessage == DaemonStatus::Kind::stopped)) {
        rows.append({ Action::restartIMessage, QStringLiteral("iMessage sender stopped"),
            QStringLiteral("Drafts can't send until it's running again."), QStringLiteral("Restart") });
    }
    if (inputs.whatsappEnabled && inputs.whatsapp.needsUserAttention()) {
        // Asked only once attention is needed, so WhatsApp adds at most one row: pairing again
        // takes precedence over a restart.
        if (inputs.whatsapp.needsReconnect()) {
            rows.append({ Action::reconnectWhatsApp, QStringLiteral("WhatsApp needs to reconnect"),
                QStringLiteral("Scan a new QR code to send WhatsApp drafts again."), QStringLiteral("Reconnect") });
        } else {
            rows.append({ Action::restartWhatsApp, QStringLiteral("WhatsApp disconnected"),
                QStringLiteral("Drafts can't send until it reconnects."), QStringLiteral("Restart") });
        }
    }
    return rows;
}

DaemonAttentionBanner::DaemonAttentionBanner(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_dependencies(std::move(dependencies))
{
    // Without an inputs callback the rows stay empty, and refresh() returns early too.
    if (m_dependencies.inputs)
        m_rows = rowsFor(m_dependencies.inputs());
}

QString DaemonAttentionBanner::idOf(Action action)
{
    switch (action) {
    case Action::restartIMessage:
        return QStringLiteral("restartIMessage");
    case Action::reconnectWhatsApp:
        return QStringLiteral("reconnectWhatsApp");
    // Leaves the switch for the return below, which also gives the function a result on every path
    // without a default case.
    case Action::restartWhatsApp:
        break;
    }
    return QStringLiteral("restartWhatsApp");
}

QVariantList DaemonAttentionBanner::rowsForView() const
{
    QVariantList list;
    for (const Row &row : m_rows) {
        // The accessible text joins button and title, for example "Restart WhatsApp disconnected",
        // so that two "Restart" buttons can be told apart.
        list.append(QVariantMap { { QStringLiteral("id"), idOf(row.action) },
            { QStringLiteral("title"), row.title }, { QStringLiteral("detail"), row.detail },
            { QStringLiteral("action"), row.actionText },
            { QStringLiteral("accessibleAction"), row.actionText + QLatin1Char(' ') + row.title } });
    }
    return list;
}

void DaemonAttentionBanner::refresh()
{
    if (!m_dependencies.inputs)
        return;
    // Evaluated into a local first, so the old rows are still there to compare with.
    QList<Row> next = rowsFor(m_dependencies.inputs());
    if (next == m_rows)
        return;
    m_rows = std::move(next);
    emit rowsChanged();
}

void DaemonAttentionBanner::run(const QString &id)
{
    // The rows shown decide what may run, so a stale press after a recovery does nothing.
    refresh();
    for (const Row &row : m_rows) {
        if (idOf(row.action) != id)
            continue;
        switch (row.action) {
        case Action::restartIMessage:
            if (m_dependencies.restartIMessage)
                m_dependencies.restartIMessage();
            break;
        case Action::reconnectWhatsApp:
            if (m_dependencies.openWindow)
                m_dependencies.openWindow(QStringLiteral("whatsapp-pairing"));
            break;
        case Action::restartWhatsApp:
            if (m_dependencies.restartWhatsApp)
                m_dependencies.restartWhatsApp();
            break;
        }
        // The loop must end here: the callback may have led to refresh() and replaced m_rows,
        // leaving `row` and the iterator invalid.
        break;
    }
    // Picks up whatever the action has already changed; a service that recovers later needs
    // another refresh().
    refresh();
}

} // namespace zarvo
