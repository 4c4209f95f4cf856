#pragma once

#include "platform/PlatformWording.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// The Texting Style sentences whose wording depends on the desktop, for QML as the singleton
// `VadivozArireTexts`.
class VadivozArireTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // The primer's privacy page.
    Q_INVOKABLE QString primerPrivacyBody(bool includeIdentityHints) const
    {
        return PlatformWording::textingStylePrimerPrivacyBody(includeIdentityHints);
    }
};

} // namespace zarvo
