#include "design/QtDialogSupport.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace zarvo {

QtDialogSupport::QtDialogSupport(QQmlEngine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
}

QtDialogSupport *QtDialogSupport::create(QQmlEngine *engine, QJSEngine *)
{
    return new QtDialogSupport(engine);
}

QString QtDialogSupport::fileDialogProblem()
{
    if (!m_checked && m_engine) {
        m_fileDialogProblem = probeFileDialog(*m_engine);
        m_checked = true;
    }
    return m_fileDialogProblem.value_or(QString());
}

std::optional<QString> QtDialogSupport::probeFileDialog(QQmlEngine &engine)
{
    // The very file QtQuick.Dialogs builds its dialog from when no native one is offered, loaded
    // as Qt loads it (by its address in the module's resources, once the module is imported):
    // compiling it loads every module its QML files import, and fails naming the one missing.
    QQmlComponent module(&engine);
    module.setData(QByteArrayLiteral("import QtQml\nimport QtQuick.Dialogs.quickimpl\nQtObject {}\n"),
        QUrl(QStringLiteral("zarvo-file-dialog-probe.qml")));
    QList<QQmlError> errors = module.errors();
    if (module.isReady()) {
        QQmlComponent dialog(&engine,
            QUrl(QStringLiteral("qrc:/qt-project.org/imports/QtQuick/Dialogs/quickimpl/qml/FileDialog.qml")));
        if (dialog.isReady())
            return std::nullopt;
        errors = dialog.errors();
    }
    // Qt's own words, for the log.
    for (const QQmlError &error : errors)
        qWarning("Qt's file dialog cannot be loaded: %s", qPrintable(error.toString()));
    return fileDialogProblemSentence(errors);
}

QString QtDialogSupport::fileDialogProblemSentence(const QList<QQmlError> &errors)
{
    static const QRegularExpression missingModule(QStringLiteral("module \"([^\"]+)\" is not installed"));
    QStringList modules;
    for (const QQmlError &error : errors) {
        auto matches = missingModule.globalMatch(error.description());
        while (matches.hasNext()) {
            const QString module = matches.next().captured(1);
            if (!modules.contains(module))
                modules.append(module);
        }
    }
    if (modules.isEmpty())
        return QStringLiteral(
            "The file chooser can't be opened: Qt's file dialog did not load on this system. "
            "Drag the file onto the conversation instead, or reinstall Zarvo.");
    const bool one = modules.size() == 1;
    return QStringLiteral(
        "The file chooser can't be opened: the Qt %1 %2 %3 not installed. "
        "Reinstall Zarvo to bring in what it needs, or drag the file onto the conversation instead.")
        .arg(one ? QStringLiteral("module") : QStringLiteral("modules"), modules.join(QStringLiteral(", ")),
            one ? QStringLiteral("is") : QStringLiteral("are"));
}

} // namespace zarvo
