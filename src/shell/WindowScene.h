#pragma once

#include <QSize>
#include <QString>

namespace zarvo {

// One single-instance window the application declares: identifier, title, QML source and size.
struct WindowScene {
    QString id;
    QString title;
    QString source; // qrc URL of a QML file whose root is a Qt Quick window
    QSize defaultSize;
    QSize minimumSize {};
    QSize maximumSize {}; // empty: unbounded
};

} // namespace zarvo
