#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// Opens the links of views' texts (terms, privacy, a provider's key page) with the desktop, through
// the same opener as every other link, so that a link the desktop cannot open is said so on
// screen rather than doing nothing.
class DesktopLinks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Whether the desktop took the link.
    Q_INVOKABLE static bool open(const QString &link);
};

} // namespace zarvo
