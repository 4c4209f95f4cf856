/*
 * Gives C++ and QML one shared source of contact photos. Views bind to the revision and call
 * photo(), which asks the installed lookup; replacing the lookup or announcing new photos raises
 * the revision, so the bindings run again.
 */
#include "design/ContactPhotos.h"

#include <QCoreApplication>
#include <QJSEngine>

namespace zarvo {

ContactPhotos::ContactPhotos(QObject *parent)
    : QObject(parent)
{
}

ContactPhotos *ContactPhotos::instance()
{
    // The application object is the parent and deletes this one, so the first call must come after
    // the application is created.
    static ContactPhotos *shared = new ContactPhotos(qApp);
    return shared;
}

ContactPhotos *ContactPhotos::create(QQmlEngine *, QJSEngine *)
{
    ContactPhotos *photos = instance();
    // Without this the QML engine could take ownership and delete the object that C++ still uses.
    QJSEngine::setObjectOwnership(photos, QJSEngine::CppOwnership);
    return photos;
}

void ContactPhotos::setLookup(Lookup lookup)
{
    m_lookup = std::move(lookup);
    notifyPhotosChanged();
}

void ContactPhotos::notifyPhotosChanged()
{
    // Raised before the signal, so that bindings reading it in response see the new number.
    ++m_revision;
    emit photosChanged();
}

QVariant ContactPhotos::photo(const QString &handle, int) const
{
    if (!m_lookup)
        return {};
    const QImage image = m_lookup(handle);
    return image.isNull() ? QVariant() : QVariant(image);
}

} // namespace zarvo
