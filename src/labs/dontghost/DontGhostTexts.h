#pragma once

#include "platform/PlatformWording.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// The Don't Ghost sentences whose wording depends on the desktop, for QML as the singleton
// `DontGhostTexts`.
class DontGhostTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString introFooter READ introFooter CONSTANT)
public:
    using QObject::QObject;
    static QString introFooter() { return PlatformWording::dontGhostIntroFooter(); }
};

} // namespace zarvo
