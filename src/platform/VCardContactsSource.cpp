/*
 * Serves contacts from vCard files at one location, either a single file or a folder of them.
 * Lookups go through load(), which checks access, compares a signature of file metadata with that
 * of the cached snapshot, and parses again only when they differ. Callers hold a shared pointer to
 * the snapshot, so a reload does not disturb a lookup in progress. Separately, watcher events
 * reach onPathEvent(), which renews the watches and emits contactsChanged() only if access or the
 * signature changed.
 */
#include "platform/VCardContactsSource.h"

#include "core/AppStoragePaths.h"
#include "platform/ContactMatching.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo {

namespace {

std::optional<struct stat> lstatPath(const QString &path)
{
    struct stat st { };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

// Describes a file's state without reading it, for example "5:77:310:9.4:33188" for device 5,
// inode 77, 310 bytes, modified at 9 s and 4 ns, mode 0100644. The inode reveals a file swapped
// for another of equal size and time, the mode a change of permissions alone.
QByteArray statSignature(const struct stat &st)
{
    return QByteArray::number(static_cast<quint64>(st.st_dev)) + ':'
        + QByteArray::number(static_cast<quint64>(st.st_ino)) + ':'
        + QByteArray::number(static_cast<qint64>(st.st_size)) + ':'
        + QByteArray::number(static_cast<qint64>(st.st_mtim.tv_sec)) + '.'
        + QByteArray::number(static_cast<qint64>(st.st_mtim.tv_nsec)) + ':'
        + QByteArray::number(static_cast<quint32>(st.st_mode));
}

// Reads one regular file without following a symbolic link; nothing when it cannot.
std::optional<QByteArray> readRegularFile(const QString &path, qint64 cap)
{
    // With O_NOFOLLOW the open fails when the last part of the path is a link. The checks below
    // use the descriptor, so they concern the very file that is read even if the path is replaced
    // meanwhile.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > cap) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // The QFile now owns the descriptor and closes it on return. The extra byte reveals a file
    // that grew past the cap after fstat().
    QByteArray data = file.read(cap + 1);
    if (file.error() != QFileDevice::NoError || data.size() > cap)
        return std::nullopt;
    return data;
}

ContactsError notAuthorized()
{
    return { ContactsError::Kind::NotAuthorized, QStringLiteral("Zarvo has no access to your contacts.") };
}

} // namespace

// The path is cleaned because a trailing slash would make rewatch() take the location for its own
// parent. The starting state is recorded so that an event that changed nothing stays silent.
VCardContactsSource::VCardContactsSource(QString path, QObject *parent)
    : ContactsSource(parent)
    , m_path(QDir::cleanPath(std::move(path)))
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &VCardContactsSource::onPathEvent);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &VCardContactsSource::onPathEvent);
    m_announcedState = QByteArray::number(static_cast<int>(authorizationStatus())) + '|' + signature();
    rewatch();
}

VCardContactsSource::~VCardContactsSource() = default;

QString VCardContactsSource::defaultPath()
{
    const QString configured = qEnvironmentVariable(kPathVariable).trimmed();
    if (!configured.isEmpty())
        return configured;
    return AppStoragePaths::storageRoot() + QStringLiteral("/Library/Contacts");
}

ContactsAuthorization VCardContactsSource::authorizationStatus() const
{
    const auto st = lstatPath(m_path);
    if (!st)
        return errno == ENOENT || errno == ENOTDIR ? ContactsAuthorization::NotDetermined
                                                   : ContactsAuthorization::Denied;
    const QByteArray native = QFile::encodeName(m_path);
    if (S_ISREG(st->st_mode))
        return ::access(native.constData(), R_OK) == 0 ? ContactsAuthorization::Authorized
                                                       : ContactsAuthorization::Denied;
    // Listing a folder needs read permission and reaching its files needs search permission, so
    // both are asked for. A symbolic link is neither file nor folder to lstat() and ends as
    // Denied.
    if (S_ISDIR(st->st_mode))
        return ::access(native.constData(), R_OK | X_OK) == 0 ? ContactsAuthorization::Authorized
                                                              : ContactsAuthorization::Denied;
    return ContactsAuthorization::Denied;
}

// Shows no prompt and reports the access found at delivery. Queuing makes done run from the event
// loop after this call has returned, and not at all if the object is destroyed first.
void VCardContactsSource::requestAccess(std::function<void(ContactsAccessReply)> done)
{
    QMetaObject::invokeMethod(
        this,
        [this, done = std::move(done)] {
            if (done)
                done(ContactsAccessReply {
                    authorizationStatus() == ContactsAuthorization::Authorized, std::nullopt });
        },
        Qt::QueuedConnection);
}

QStringList VCardContactsSource::sourceFiles() const
{
    const auto st = lstatPath(m_path);
    if (!st)
        return {};
    if (S_ISREG(st->st_mode))
        return { m_path };
    if (!S_ISDIR(st->st_mode))
        return {};
    QDir dir(m_path);
    // Name order keeps the signature stable between calls and settles which file comes first in
    // load() when an identifier repeats. The patterns ignore letter case, so "A.VCF" is taken too.
    const QStringList names = dir.entryList({ QStringLiteral("*.vcf"), QStringLiteral("*.vcard") },
        QDir::Files | QDir::NoSymLinks | QDir::Readable, QDir::Name);
    QStringList files;
    for (const QString &name : names) {
        if (files.size() >= kMaxFiles)
            break;
        files << dir.filePath(name);
    }
    return files;
}

QByteArray VCardContactsSource::signature() const
{
    QByteArray sig;
    if (const auto st = lstatPath(m_path))
        sig += statSignature(*st);
    for (const QString &file : sourceFiles()) {
        if (const auto st = lstatPath(file))
            sig += '|' + QFile::encodeName(QFileInfo(file).fileName()) + '=' + statSignature(*st);
    }
    return sig;
}

ContactsResult<VCardContactsSource::SnapshotPtr> VCardContactsSource::load() const
{
    if (authorizationStatus() != ContactsAuthorization::Authorized)
        return notAuthorized();
    // Taken before the files are read: if one changes during the read, the snapshot carries the
    // older signature and the next call loads again.
    const QByteArray sig = signature();
    std::lock_guard lock(m_mutex);
    if (m_snapshot && m_snapshot->signature == sig)
        return m_snapshot;

    auto snapshot = std::make_shared<Snapshot>();
    snapshot->signature = sig;
    const QStringList files = sourceFiles();
    // Paths inside a folder differ from m_path, so this holds only when the location is itself the
    // file. A failed read is then an error, while in a folder that file is passed over.
    const bool single = files.size() == 1 && files.first() == m_path;
    qint64 total = 0;
    for (const QString &file : files) {
        const auto data = readRegularFile(file, kMaxFileBytes);
        if (!data) {
            if (single) {
                return ContactsError { ContactsError::Kind::Unreadable,
                    QStringLiteral("The contacts file %1 could not be read.").arg(file) };
            }
            continue;
        }
        total += data->size();
        // The file that crosses the limit is left out together with those after it; the contacts
        // gathered so far are still served.
        if (total > kMaxTotalBytes)
            break;
        VCardParseResult parsed = VCardParser::parse(*data);
        snapshot->skippedCards += parsed.skippedCards;
        for (Contact &contact : parsed.contacts) {
            // The same identifier in two files is one contact, as within one file.
            if (const auto it = snapshot->indexById.constFind(contact.identifier);
                it != snapshot->indexById.cend()) {
                // The card seen first keeps its other fields and gains only new values: numbers P1
                // from one file and P1, P2 from the next end as P1, P2.
                Contact &held = snapshot->contacts[*it];
                for (const auto &v : contact.phoneNumbers) {
                    if (!held.phoneNumbers.contains(v))
                        held.phoneNumbers.append(v);
                }
                for (const auto &v : contact.emailAddresses) {
                    if (!held.emailAddresses.contains(v))
                        held.emailAddresses.append(v);
                }
                continue;
            }
            // The size before the append is the index the contact will get, 0 for the first. The
            // insert comes first because the move may empty the identifier.
            snapshot->indexById.insert(contact.identifier, snapshot->contacts.size());
            snapshot->contacts.append(std::move(contact));
        }
    }
    m_snapshot = snapshot;
    return m_snapshot;
}

ContactsResult<QList<Contact>> VCardContactsSource::allContacts() const
{
    const auto snapshot = load();
    if (!snapshot.ok())
        return snapshot.error();
    return snapshot.value()->contacts;
}

ContactsResult<QStringList> VCardContactsSource::identifiersMatchingPhoneNumber(const QString &number) const
{
    const auto snapshot = load();
    if (!snapshot.ok())
        return snapshot.error();
    QStringList ids;
    for (const Contact &c : snapshot.value()->contacts) {
        // One matching number is enough, so a contact with two matching numbers is listed once. No
        // match gives a successful empty list, not an error.
        if (std::any_of(c.phoneNumbers.cbegin(), c.phoneNumbers.cend(), [&](const ContactLabeledValue &v) {
                return ContactMatching::samePhoneNumber(v.value, number);
            }))
            ids << c.identifier;
    }
    return ids;
}

ContactsResult<QStringList> VCardContactsSource::identifiersMatchingEmailAddress(const QString &address) const
{
    const auto snapshot = load();
    if (!snapshot.ok())
        return snapshot.error();
    QStringList ids;
    for (const Contact &c : snapshot.value()->contacts) {
        if (std::any_of(
                c.emailAddresses.cbegin(), c.emailAddresses.cend(), [&](const ContactLabeledValue &v) {
                    return ContactMatching::sameEmailAddress(v.value, address);
                }))
            ids << c.identifier;
    }
    return ids;
}

ContactsResult<QList<Contact>> VCardContactsSource::contactsMatchingName(const QString &query) const
{
    const auto snapshot = load();
    if (!snapshot.ok())
        return snapshot.error();
    QList<Contact> found;
    for (const Contact &c : snapshot.value()->contacts) {
        if (ContactMatching::matchesName(c, query))
            found << c;
    }
    return found;
}

std::optional<QByteArray> VCardContactsSource::thumbnailImageData(const QString &identifier) const
{
    const auto snapshot = load();
    if (!snapshot.ok())
        return std::nullopt;
    const auto it = snapshot.value()->indexById.constFind(identifier);
    if (it == snapshot.value()->indexById.cend())
        return std::nullopt;
    const QByteArray &data = snapshot.value()->contacts.at(*it).thumbnailImageData;
    if (data.isEmpty())
        return std::nullopt;
    return data;
}

int VCardContactsSource::skippedCards() const
{
    // Reports on the last snapshot kept and does not load one, so the count is 0 before the first
    // load.
    std::lock_guard lock(m_mutex);
    return m_snapshot ? m_snapshot->skippedCards : 0;
}

void VCardContactsSource::onPathEvent()
{
    // Renewed before the comparison can return, since a replaced file has lost its watch even when
    // nothing is announced.
    rewatch();
    const QByteArray state = QByteArray::number(static_cast<int>(authorizationStatus())) + '|' + signature();
    // The folder above is watched too, so unrelated entries there cause events; an equal state
    // filters them out.
    if (state == m_announcedState)
        return;
    m_announcedState = state;
    emit contactsChanged();
}

void VCardContactsSource::rewatch()
{
    // A file replaced by rename drops out of the watch, and a folder does not report
    // changes inside its files: watch the location, its files and the folder above, or the
    // nearest existing folder while the location does not exist yet.
    QStringList wanted;
    QString probe = m_path;
    if (QFileInfo::exists(m_path))
        wanted << m_path << sourceFiles();
    // Climbs to the nearest existing folder. With only /home/u present, /home/u/Library/Contacts
    // leads to a watch on /home/u; once Library appears, the event moves the watch down to it. The
    // root is its own parent, which ends the loop.
    while (!probe.isEmpty()) {
        const QString parent = QFileInfo(probe).path();
        if (parent == probe)
            break;
        probe = parent;
        if (QFileInfo(probe).isDir()) {
            wanted << probe;
            break;
        }
    }
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    QStringList stale;
    for (const QString &w : watched) {
        if (!wanted.contains(w))
            stale << w;
    }
    if (!stale.isEmpty())
        m_watcher.removePaths(stale);
    // Paths still watched are left alone, while a replaced file is missing from the watcher's
    // lists and so is added again. The check for an empty list avoids a warning from Qt.
    QStringList fresh;
    for (const QString &w : wanted) {
        if (!watched.contains(w) || stale.contains(w))
            fresh << w;
    }
    if (!fresh.isEmpty())
        m_watcher.addPaths(fresh);
}

} // namespace zarvo
