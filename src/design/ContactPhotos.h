#pragma once

#include <QImage>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

namespace zarvo {

// Where every ContactAvatarView gets the contact photo of its handle: the run's one lookup, set
// by the composition root over its avatar store. Without a lookup no avatar shows a photo.
// Main thread only: the lookup is asked while views draw.
class ContactPhotos : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Changes whenever the lookup may answer differently; views pass it to photo() so that
    // their bindings ask again.
    Q_PROPERTY(int revision READ revision NOTIFY photosChanged)

public:
    // The photo of a handle; a null image while there is none.
    using Lookup = std::function<QImage(const QString &handle)>;

    // The one shared object; QML gets it too.
    static ContactPhotos *instance();
    static ContactPhotos *create(QQmlEngine *, QJSEngine *);

    // Replaces the lookup (none: no photos) and has every avatar ask again.
    void setLookup(Lookup lookup);
    // The lookup has more photos than before: every avatar asks again.
    void notifyPhotosChanged();

    [[nodiscard]] int revision() const { return m_revision; }
    // The photo (a QImage) of the handle; undefined while there is none. `revision` is only
    // there to tie the caller's binding to photosChanged().
    Q_INVOKABLE QVariant photo(const QString &handle, int revision) const;

signals:
    void photosChanged();

private:
    explicit ContactPhotos(QObject *parent);

    Lookup m_lookup;
    int m_revision = 0;
};

} // namespace zarvo
