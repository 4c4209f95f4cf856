/*
 * Holds the latest decoded invocation record of the iMessage and WhatsApp services, read from two
 * JSON files in one folder. Construction reads both once, then a watcher triggers refresh() on
 * changes.
 */
#include "services/LastInvocationStore.h"

#include "core/AppStoragePaths.h"
#include "core/Clock.h"
#include "core/PathWatcher.h"
#include "core/RegularFile.h"

#include <QDir>

namespace zarvo {

LastInvocationStore::LastInvocationStore(
    const Clock &clock, std::optional<QString> folder, bool applyStalenessGate, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_dir(folder ? *folder : AppStoragePaths::realOrrinDataFolder())
    , m_applyStalenessGate(applyStalenessGate)
{
    (void)QDir().mkpath(m_dir);
    // This first read emits changed() before a caller can connect, so a new owner has to fetch the
    // initial records itself.
    refresh();
    m_watcher = new PathWatcher(this);
    connect(m_watcher, &PathWatcher::changed, this, [this] { refresh(); });
    // The files themselves for writes in place; the folder for files renamed over them.
    m_watcher->setPaths({ m_dir, imessagePath(), whatsappPath() });
}

LastInvocationStore::~LastInvocationStore() = default;

QString LastInvocationStore::imessagePath() const
{
    return QDir(m_dir).filePath(QStringLiteral("last_invocation_imessage.json"));
}

QString LastInvocationStore::whatsappPath() const
{
    return QDir(m_dir).filePath(QStringLiteral("last_invocation_whatsapp.json"));
}

std::optional<WitnessRecord> LastInvocationStore::decode(const QString &path) const
{
    const RegularFile::ReadResult file = RegularFile::read(path, WitnessRecord::kMaxFileBytes);
    if (!file)
        return std::nullopt;
    // The current time is taken at each read, for the staleness gate.
    return WitnessRecord::decode(*file.bytes, m_clock.now(), m_applyStalenessGate);
}

// Both files are read again whichever changed, and an unreadable one replaces its earlier record
// with none. The signal follows even when the records are equal.
void LastInvocationStore::refresh()
{
    m_imessage = decode(imessagePath());
    m_whatsapp = decode(whatsappPath());
    emit changed();
}

} // namespace zarvo
