/*
 * Loads and saves the read ledger as JSON, with m_damaged carrying what load() found over to the
 * next save(). A failed load becomes an empty ledger, so callers need no error path. load() has to
 * run before the first save(), because only load() notices damage that must be moved aside.
 */
#include "messages/ConversationReadLedgerFile.h"

#include "core/AppStoragePaths.h"
#include "core/CorruptFile.h"
#include "core/JsonReader.h"

#include <QDir>
#include <QFileInfo>

namespace zarvo {

ConversationReadLedgerFile::ConversationReadLedgerFile(QString path)
    : m_path(std::move(path))
{
}

QString ConversationReadLedgerFile::defaultPath()
{
    return QDir(AppStoragePaths::orrinDataFolder()).filePath(QString::fromLatin1(kFileName));
}

ConversationReadLedger ConversationReadLedgerFile::load()
{
    m_damaged = false;
    JsonCaps caps;
    caps.requireObject = true;
    const JsonReadResult read = JsonReader::readJsonFile(m_path, caps);
    if (!read) {
        // Only a content error counts as damage; after any other failure save() writes without
        // moving anything.
        m_damaged = read.error && read.error->isContentError();
        return {};
    }
    if (std::optional<ConversationReadLedger> ledger = ConversationReadLedger::fromJson(*read.value))
        return std::move(*ledger);
    m_damaged = true;
    return {};
}

FileWriteResult ConversationReadLedgerFile::save(const ConversationReadLedger &ledger, const QDateTime &now)
{
    if (m_damaged) {
        m_movedAside = CorruptFile::moveAside(m_path, now);
        // When the move failed but the file is gone, nothing is left to keep, so saving goes on.
        if (!m_movedAside && QFileInfo::exists(m_path)) {
            // Never write over marks that could not be kept; the next save tries again.
            return FileWriteResult { false, 0,
                QStringLiteral("The damaged read-state file \"%1\" could not be moved aside.").arg(m_path) };
        }
        m_damaged = false;
    }
    return AtomicFile::writeJsonAtomically(m_path, ledger.toJson(), JsonLayout::Compact);
}

} // namespace zarvo
