#pragma once

#include "platform/PlatformWording.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// The Birthday Texts sentences whose wording depends on the desktop, for QML as the singleton
// `BirthdayTexts`. An empty button text means the button is not shown.
class BirthdayTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString historyUnavailable READ historyUnavailable CONSTANT)
    Q_PROPERTY(QString historyAccessButton READ historyAccessButton CONSTANT)
    Q_PROPERTY(QString introFooter READ introFooter CONSTANT)
public:
    using QObject::QObject;
    static QString historyUnavailable() { return PlatformWording::birthdaysHistoryUnavailableNotice(); }
    static QString historyAccessButton() { return PlatformWording::birthdaysHistoryAccessButton().value_or(QString()); }
    static QString introFooter() { return PlatformWording::birthdaysIntroFooter(); }
};

} // namespace zarvo
