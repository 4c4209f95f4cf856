/*
 * Turns one finished send into a JSON line and appends it to the audit log. The append function
 * hashes the text into an Entry, encodeLine serializes it, and the safe opener supplies the
 * descriptor. A failing step ends the call silently, so a missing line does not prove that nothing
 * was sent.
 */
#include "drafts/SendAuditLog.h"

#include "core/AppStoragePaths.h"
#include "core/Crypto.h"
#include "core/SafeLogFile.h"
#include "core/UniqueFd.h"

#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace zarvo::SendAuditLog {

QString logPath()
{
    return AppStoragePaths::orrinDataFolder() + QStringLiteral("/send-audit.log");
}

QString bodySHA256(const QString &text)
{
    return Crypto::sha256Hex(text.toUtf8());
}

QString attachmentAuditText(const QString &filePath)
{
    // Folders are left out: "/x/a.png" and "/y/a.png" both give "[attachment] a.png" and so the
    // same hash.
    return QStringLiteral("[attachment] ") + QFileInfo(filePath).fileName();
}

std::optional<QByteArray> encodeLine(const Entry &entry)
{
    const nlohmann::ordered_json object {
        { "ts", entry.tsMs },
        { "draft_id", entry.draftId.toStdString() },
        { "to_handle", entry.toHandle.toStdString() },
        { "body_sha256", entry.bodySha256.toStdString() },
        { "service", entry.service.toStdString() },
    };
    // dump() throws on text that is not valid UTF-8; the catch keeps that from reaching the
    // sender.
    try {
        return QByteArray::fromStdString(object.dump());
    } catch (const nlohmann::json::exception &) {
        return std::nullopt;
    }
}

void append(const QDateTime &now, const QString &sendId, const QString &toHandle, const QString &body,
    const std::optional<QString> &service)
{
    // An empty service is treated like none.
    const Entry entry { now.toMSecsSinceEpoch(), sendId, toHandle, bodySHA256(body),
        service && !service->isEmpty() ? *service : QStringLiteral("iMessage") };
    const std::optional<QByteArray> line = encodeLine(entry);
    if (!line)
        return;
    const QString path = logPath();
    // Only the data folder itself is made; the storage home must already exist.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path());
    (void)::mkdir(folder.constData(), 0700);
    std::optional<UniqueFd> fd = SafeLogFile::openForAppending(path);
    if (!fd)
        return;
    // One write per line, so that concurrent sends never interleave their lines.
    if (writeAll(fd->get(), *line + '\n') == 0)
        (void)::fchmod(fd->get(), 0600);
}

} // namespace zarvo::SendAuditLog
