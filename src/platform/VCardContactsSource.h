#pragma once

#include "platform/ContactsSource.h"
#include "platform/VCardParser.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <memory>
#include <mutex>

namespace zarvo {

// The address book as vCard text: either one file (an export of a whole address book) or a
// folder whose *.vcf and *.vcard files are read in name order (subfolders are not read).
//
// The default location is the folder named by ZARVO_CONTACTS_PATH when that is set, else
// "Library/Contacts" below the storage home (so a demonstration home brings its own
// address book). Access is authorised while that location is a readable file or folder,
// not determined while nothing is there, and denied while it is unreadable, a symbolic
// link or anything else. There is no prompt: requesting access only looks again.
//
// Files are read with the limits of VCardParseLimits plus a cap on each file and on the
// whole folder; a file that cannot be read is skipped. What was read is kept and read again
// only when a file's size, time or identity changes. Changes to the location are watched
// and announced with contactsChanged().
class VCardContactsSource final : public ContactsSource {
    Q_OBJECT
public:
    static constexpr const char *kPathVariable = "ZARVO_CONTACTS_PATH";
    static constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;
    static constexpr qint64 kMaxTotalBytes = 512 * 1024 * 1024;
    static constexpr int kMaxFiles = 20000;

    explicit VCardContactsSource(QString path = defaultPath(), QObject *parent = nullptr);
    ~VCardContactsSource() override;

    static QString defaultPath();
    QString path() const { return m_path; }

    [[nodiscard]] ContactsAuthorization authorizationStatus() const override;
    void requestAccess(std::function<void(ContactsAccessReply)> done) override;
    [[nodiscard]] ContactsResult<QList<Contact>> allContacts() const override;
    [[nodiscard]] ContactsResult<QStringList> identifiersMatchingPhoneNumber(
        const QString &number) const override;
    [[nodiscard]] ContactsResult<QStringList> identifiersMatchingEmailAddress(
        const QString &address) const override;
    [[nodiscard]] ContactsResult<QList<Contact>> contactsMatchingName(const QString &query) const override;
    [[nodiscard]] std::optional<QByteArray> thumbnailImageData(const QString &identifier) const override;

    // Cards skipped as unreadable by the last read (for diagnostics).
    int skippedCards() const;

private:
    struct Snapshot {
        QByteArray signature;
        QList<Contact> contacts;
        QHash<QString, qsizetype> indexById;
        int skippedCards = 0;
    };
    using SnapshotPtr = std::shared_ptr<const Snapshot>;

    [[nodiscard]] ContactsResult<SnapshotPtr> load() const;
    QStringList sourceFiles() const; // the files to read, in order
    QByteArray signature() const; // changes whenever the location's contents may have changed
    void onPathEvent();
    void rewatch();

    QString m_path;
    QFileSystemWatcher m_watcher;
    QByteArray m_announcedState;
    mutable std::mutex m_mutex;
    mutable SnapshotPtr m_snapshot;
};

} // namespace zarvo
