#pragma once

#include <QString>
#include <QStringList>

namespace zarvo::test {

// An engine's import paths with Qt's own QML folder replaced by a copy, made of links in
// `scratch`, that lacks the modules under `missingFolder` (such as "Qt" for Qt.labs.*): a system
// on which those modules are not installed.
QStringList importPathsWithout(
    const QStringList &importPaths, const QString &scratch, const QString &missingFolder);

} // namespace zarvo::test
