/*
 * Caches contact photos by contact key and fetches missing ones in the background. avatar()
 * answers from the cache or starts a lookup through fetch(); the job reads the address book,
 * decodes the picture and hands the image to the main thread, where the cache is changed. Each job
 * shares ownership of the Lookups record, which therefore outlives the store and lets the
 * destructor wait for address-book reads.
 */
#include "services/ContactAvatarStore.h"

#include "core/ContactKey.h"
#include "core/PoolJob.h"
#include "platform/ImageDecodeBudget.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <condition_variable>
#include <mutex>

namespace zarvo {

using ContactKey::beforeFirstAt;
using ContactKey::isWhatsAppGroup;
using ContactKey::isWhatsAppUser;
using ContactKey::numberCharacters;

std::optional<QString> ContactAvatarStore::canonicalKey(const QString &handle)
{
    return ContactKey::canonical(handle);
}

std::optional<ContactPredicate> ContactAvatarStore::predicate(const QString &handle)
{
    const QString trimmed = handle.trimmed();
    if (trimmed.isEmpty() || isWhatsAppGroup(trimmed))
        return std::nullopt;
    // Must precede the general "@" test, or a WhatsApp user id would be looked up as an e-mail
    // address. An id with "15550100" before the "@" becomes "+15550100".
    if (isWhatsAppUser(trimmed)) {
        const QString numbers = numberCharacters(beforeFirstAt(trimmed));
        if (numbers.isEmpty())
            return std::nullopt;
        return ContactPredicate::phoneNumber(QLatin1Char('+') + numbers);
    }
    if (trimmed.contains(QLatin1Char('@')))
        return ContactPredicate::emailAddress(trimmed);
    if (numberCharacters(trimmed).isEmpty())
        return std::nullopt;
    return ContactPredicate::phoneNumber(trimmed);
}

// The lookups in the background that are reading the address book, and whether the store has
// gone: the address book is read only by a lookup that entered while the store was there.
struct ContactAvatarStore::Lookups {
    // Guards both reading and closed.
    std::mutex mutex;
    std::condition_variable left;
    int reading = 0;
    bool closed = false;

    bool enter()
    {
        // The test and the increment share one lock, so close() cannot see zero readers while a
        // job is on its way in.
        const std::lock_guard lock(mutex);
        if (closed)
            return false;
        ++reading;
        return true;
    }
    void leave()
    {
        const std::lock_guard lock(mutex);
        --reading;
        left.notify_all();
    }
    void close()
    {
        std::unique_lock lock(mutex);
        // Set before waiting so that no further job can enter. The wait releases the mutex, which
        // leave() needs to count down.
        closed = true;
        left.wait(lock, [this] { return reading == 0; });
    }
};

ContactAvatarStore::ContactAvatarStore(const ContactsSource &contacts, Options options, QObject *parent)
    : QObject(parent)
    , m_contacts(contacts)
    , m_lookups(std::make_shared<Lookups>())
    , m_options(std::move(options))
{
}

ContactAvatarStore::~ContactAvatarStore()
{
    m_lookups->close();
}

QImage ContactAvatarStore::avatar(const QString &handle)
{
    const std::optional<QString> key = canonicalKey(handle);
    if (!key)
        return {};
    if (const auto it = m_images.constFind(*key); it != m_images.constEnd())
        return *it;
    if (!m_attempted.contains(*key)) {
        // Marked before the lookup starts, so repeated requests meanwhile do not start another.
        // The mark also stays when fetch() returns early, for example without contacts access.
        m_attempted.insert(*key);
        fetch(handle, *key);
    }
    return {};
}

void ContactAvatarStore::fetch(const QString &handle, const QString &key)
{
    if (m_contacts.authorizationStatus() != ContactsAuthorization::Authorized)
        return;
    const std::optional<ContactPredicate> query = predicate(handle);
    if (!query)
        return;
    QPointer<ContactAvatarStore> self(this);
    // The job may use this pointer only between enter() and leave(), while the destructor is held
    // back.
    const ContactsSource *contacts = &m_contacts;
    auto job = [self, contacts, lookups = m_lookups, query = *query, key] {
        if (!lookups->enter())
            return;
        QByteArray picture;
        const ContactsResult<QStringList> ids = query.matchingIdentifiers(*contacts);
        for (const QString &id : ids.valueOr()) {
            const std::optional<QByteArray> data = contacts->thumbnailImageData(id);
            if (!data || data->isEmpty())
                continue;
            // The first contact with a picture decides, readable or not.
            picture = *data;
            break;
        }
        // Comes before decoding, so the destructor waits only for the address book. A return added
        // between enter() and this call would leave the destructor waiting forever.
        lookups->leave();
        const QImage image = picture.isEmpty() ? QImage() : decodeThumbnail(picture);
        if (image.isNull())
            return;
        PoolJob::toMainThread([self, key, image] {
            // The store may have gone while the job ran. Both this test and the store's
            // destruction belong to the main thread, so the pointer cannot go stale in between.
            if (!self)
                return;
            self->m_images.insert(key, image);
            emit self->imagesChanged();
        });
    };
    if (m_options.runInBackground)
        m_options.runInBackground(std::move(job));
    else
        PoolJob::start(std::move(job));
}

QImage ContactAvatarStore::decodeThumbnail(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    // The process-wide allocation limit is the largest any reader has; a contact photo keeps
    // to its own, smaller budget.
    if (!ImageDecodeBudget::fits(reader, kDecodeLimitMegabytes))
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

} // namespace zarvo
