#pragma once

#include "core/ContactKey.h"
#include "services/ContactPredicate.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace zarvo {

// Contact keys: the one rule that turns any written form of a handle (phone numbers with or
// without country code and punctuation, e-mail addresses in any letter case, WhatsApp ids)
// into the key under which conversations, drafts, avatars and other records of one person
// meet. Both functions are pure and safe on any thread.
//
// An instance is the in-memory cache of contact photos by key: the first request for a key
// starts its one address-book lookup off the main thread, and a photo found is published with
// imagesChanged(). A key is looked up once per run, whatever the outcome. Main thread only.
class ContactAvatarStore : public QObject {
    Q_OBJECT
public:
    // Pictures above this many megabytes of decoded pixels are not shown.
    static constexpr int kDecodeLimitMegabytes = 16;

    struct Options {
        // Runs a job off the main thread; unset: the application's pool.
        std::function<void(std::function<void()>)> runInBackground;
    };

    explicit ContactAvatarStore(
        const ContactsSource &contacts, Options options = {}, QObject *parent = nullptr);
    // Waits for a lookup under way to leave the address book, which may go with the store; a
    // lookup not yet started reads nothing once the store is gone.
    ~ContactAvatarStore() override;

    // The cached photo of the handle's contact; a null image while there is none (the first
    // request for a key starts its lookup).
    Q_INVOKABLE QImage avatar(const QString &handle);
    [[nodiscard]] const QHash<QString, QImage> &images() const { return m_images; }

    // The picture in the bytes, decoded within the limit; a null image when it is none.
    [[nodiscard]] static QImage decodeThumbnail(const QByteArray &data);

    static constexpr const char *kWhatsAppUserSuffix = ContactKey::kWhatsAppUserSuffix;
    static constexpr const char *kWhatsAppGroupSuffix = ContactKey::kWhatsAppGroupSuffix;

    // The person's key of the handle (`ContactKey::canonical`).
    [[nodiscard]] static std::optional<QString> canonicalKey(const QString &handle);

    // The address-book query for a handle, trimmed as above: empty or a WhatsApp group id gives
    // none; a WhatsApp user id gives the phone number "+" and all number characters before the
    // "@" (none when there are none); other text with "@" gives the e-mail address as written;
    // any other handle with at least one number character gives the phone number as written.
    [[nodiscard]] static std::optional<ContactPredicate> predicate(const QString &handle);

signals:
    void imagesChanged();

private:
    void fetch(const QString &handle, const QString &key);

    struct Lookups;
    const ContactsSource &m_contacts;
    std::shared_ptr<Lookups> m_lookups;
    Options m_options;
    QHash<QString, QImage> m_images;
    QSet<QString> m_attempted;
};

} // namespace zarvo
