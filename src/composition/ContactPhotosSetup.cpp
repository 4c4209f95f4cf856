/*
 * Joins the shared photo lookup of the views to one avatar store: requests go to the store through
 * a guarded pointer, and its change signal comes back as a notification.
 */
#include "composition/ContactPhotosSetup.h"

#include "design/ContactPhotos.h"
#include "services/ContactAvatarStore.h"

#include <QPointer>

namespace zarvo {

void installContactPhotos(ContactAvatarStore &store)
{
    ContactPhotos *photos = ContactPhotos::instance();
    const QPointer<ContactAvatarStore> guarded(&store);
    photos->setLookup([guarded](const QString &handle) { return guarded ? guarded->avatar(handle) : QImage(); });
    // Installing the same store twice does not double the notifications.
    QObject::connect(&store, &ContactAvatarStore::imagesChanged, photos, &ContactPhotos::notifyPhotosChanged,
        Qt::UniqueConnection);
}

} // namespace zarvo
