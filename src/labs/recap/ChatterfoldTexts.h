#pragma once

#include "platform/PlatformWording.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// The recap's sentences whose wording depends on the desktop, for QML as the singleton
// `ChatterfoldTexts`.
class ChatterfoldTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString footer READ footer CONSTANT)
    Q_PROPERTY(QString coverDescription READ coverDescription CONSTANT)
public:
    using QObject::QObject;
    static QString footer() { return PlatformWording::recapFooter(); }
    static QString coverDescription() { return PlatformWording::recapCoverDescription(); }
};

} // namespace zarvo
