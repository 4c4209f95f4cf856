/*
 * Cuts the host's output into lines and maps each to a fixed text, so the host's own wording is
 * not shown.
 */
#include "services/RemoteHostOutput.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zarvo {

RemoteHostOutput::Result RemoteHostOutput::append(const QByteArray &chunk)
{
    Result result;
    m_pending.append(chunk);
    // Tested before lines are taken out: 8,193 bytes overflow even when they hold complete lines.
    if (m_pending.size() > kMaxPendingBytes) {
        m_pending.clear();
        result.overflow = true;
        return result;
    }
    qsizetype newline = 0;
    while ((newline = m_pending.indexOf('\n')) >= 0) {
        const QString text = statusText(m_pending.left(newline));
        // The bytes after the last newline stay and are joined by the next chunk.
        m_pending.remove(0, newline + 1);
        if (!text.isEmpty())
            result.statuses.append(text);
    }
    return result;
}

QString RemoteHostOutput::statusText(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject object = document.object();
    // One member that is not text rejects the whole line, whatever its status says.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return {};
    }
    const QString status = object.value(QLatin1String("status")).toString();
    if (status == QLatin1String("online"))
        return QStringLiteral("Online. Read and draft-only access is available.");
    if (status == QLatin1String("offline"))
        return QStringLiteral("Offline. Reconnecting while Zarvo stays open...");
    // Also reached by "{}", whose missing status reads as empty text.
    return QStringLiteral("Host unavailable. Stop hosting and reconnect.");
}

} // namespace zarvo
