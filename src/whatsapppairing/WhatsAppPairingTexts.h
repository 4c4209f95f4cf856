#pragma once

#include "platform/PlatformWording.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// The "Connect WhatsApp" window's sentences that name this computer, for QML as the singleton
// `WhatsAppPairingTexts`.
class WhatsAppPairingTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString instructionsTitle READ instructionsTitle CONSTANT)
public:
    using QObject::QObject;
    static QString instructionsTitle() { return PlatformWording::whatsAppPairingTitle(); }
};

} // namespace zarvo
