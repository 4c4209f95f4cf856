#pragma once

#include "platform/PlatformWording.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// The Didov sentences whose wording depends on the desktop, for QML as the singleton
// `KeepTabsTexts`.
class KeepTabsTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString historyUnavailable READ historyUnavailable CONSTANT)
    Q_PROPERTY(QString introPrivacyLine READ introPrivacyLine CONSTANT)
public:
    using QObject::QObject;
    static QString historyUnavailable() { return PlatformWording::keepTabsHistoryUnavailableNotice(); }
    static QString introPrivacyLine() { return PlatformWording::keepTabsIntroPrivacyLine(); }
};

} // namespace zarvo
