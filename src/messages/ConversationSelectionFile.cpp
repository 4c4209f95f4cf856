/*
 * Stores at most one conversation id in a small JSON object and reads it back under the same
 * length limit. load() records in m_damaged whether the contents were unusable, and the next
 * save() acts on that before writing, so load() comes first.
 */
#include "messages/ConversationSelectionFile.h"

#include "core/CorruptFile.h"
#include "core/JsonReader.h"

#include <QDir>
#include <QFileInfo>

namespace zarvo {

namespace {
constexpr const char *kSelectedKey = "selected_conversation_id";
}

ConversationSelectionFile::ConversationSelectionFile(QString path)
    : m_path(std::move(path))
{
}

QString ConversationSelectionFile::besideReadLedger(const QString &readLedgerPath)
{
    return QFileInfo(readLedgerPath).dir().filePath(QString::fromLatin1(kFileName));
}

std::optional<QString> ConversationSelectionFile::load()
{
    m_damaged = false;
    JsonCaps caps;
    // An id of 512 UTF-16 units takes at most 3072 bytes even when each is escaped as six
    // characters, so this leaves ample room.
    caps.maxBytes = 64 * 1024;
    caps.maxDepth = 2;
    caps.requireObject = true;
    const JsonReadResult read = JsonReader::readJsonFile(m_path, caps);
    if (!read) {
        m_damaged = read.error && read.error->isContentError();
        return std::nullopt;
    }
    const auto member = read.value->find(kSelectedKey);
    // save() writes an object without the member when nothing is selected, so this is a normal
    // state and not damage.
    if (member == read.value->end())
        return std::nullopt;
    if (!member->is_string()) {
        m_damaged = true;
        return std::nullopt;
    }
    const QString id = QString::fromStdString(member->get<std::string>());
    if (id.isEmpty() || id.size() > kMaxIDLength) {
        m_damaged = true;
        return std::nullopt;
    }
    return id;
}

FileWriteResult ConversationSelectionFile::save(
    const std::optional<QString> &conversationID, const QDateTime &now)
{
    if (m_damaged) {
        const std::optional<QString> movedAside = CorruptFile::moveAside(m_path, now);
        if (!movedAside && QFileInfo::exists(m_path))
            return FileWriteResult { false, 0,
                QStringLiteral("The damaged selection file \"%1\" could not be moved aside.").arg(m_path) };
        m_damaged = false;
    }
    nlohmann::json json = nlohmann::json::object();
    // An id that load() would reject, such as an empty one or one of 513 units, is saved as no
    // selection; written out, it would count as damage on the next load.
    if (conversationID && !conversationID->isEmpty() && conversationID->size() <= kMaxIDLength)
        json[kSelectedKey] = conversationID->toStdString();
    return AtomicFile::writeJsonAtomically(m_path, json, JsonLayout::Compact);
}

} // namespace zarvo
