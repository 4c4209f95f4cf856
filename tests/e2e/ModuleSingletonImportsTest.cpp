#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A file of a QML module that names one of its module's singletons must import the module.
// Without the import the name is found through the file's own folder, where it is a plain type;
// the compiled binding keeps asking for a singleton and the GUI thread never comes back. Whether
// it shows depends on which file imported the module first, so it is checked on every file the
// application ships (its modules' resources), not only on the panes a test happens to open.
TEST(QmlModules, EveryFileThatNamesASingletonOfItsModuleImportsTheModule)
{
    QStringList checked;
    QStringList offenders;
    QDirIterator modules(QStringLiteral(":/qt/qml/Zarvo"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (modules.hasNext()) {
        const QString folder = modules.next();
        QString uri;
        QStringList singletons;
        for (const QString &line : readAll(folder + QStringLiteral("/qmldir")).split(QLatin1Char('\n'))) {
            const QStringList words = line.simplified().split(QLatin1Char(' '));
            if (words.value(0) == QLatin1String("module"))
                uri = words.value(1);
            else if (words.value(0) == QLatin1String("singleton"))
                singletons << words.value(1);
        }
        if (uri.isEmpty())
            continue;
        checked << uri;
        const QRegularExpression imported(
            QStringLiteral("^import\\s+%1\\s*$").arg(QRegularExpression::escape(uri)),
            QRegularExpression::MultilineOption);
        QDirIterator files(folder, { QStringLiteral("*.qml") }, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QString code = readAll(path);
            if (imported.match(code).hasMatch())
                continue;
            code.remove(QRegularExpression(QStringLiteral("//[^\\n]*")));
            for (const QString &name : std::as_const(singletons)) {
                const QRegularExpression used(QStringLiteral("(?<![\\w.])%1\\.").arg(name));
                if (QFileInfo(path).baseName() != name && used.match(code).hasMatch())
                    offenders << QStringLiteral("%1 names %2 without \"import %3\"").arg(path, name, uri);
            }
        }
    }
    // The modules whose panes froze are among those looked at.
    EXPECT_TRUE(checked.contains(QStringLiteral("Zarvo.EQ"))) << checked.join(' ').toStdString();
    EXPECT_TRUE(checked.contains(QStringLiteral("Zarvo.WorkPersonal"))) << checked.join(' ').toStdString();
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join('\n').toStdString();
}

} // namespace
} // namespace zarvo
