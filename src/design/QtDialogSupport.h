#pragma once

#include <QList>
#include <QObject>
#include <QQmlError>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;

namespace zarvo {

// Whether Qt's own QML file dialog can be shown. Where the platform theme offers no native
// dialog (outside GNOME, under a bare window manager, under Xvfb), QtQuick.Dialogs builds its
// own from QML modules of Qt's that a broken or partial installation may lack; opening it then
// ends the process. Views ask first and show the sentence instead of opening the dialog.
class QtDialogSupport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit QtDialogSupport(QQmlEngine *engine, QObject *parent = nullptr);
    static QtDialogSupport *create(QQmlEngine *engine, QJSEngine *);

    // Empty when the file dialog can be opened; otherwise the sentence that says why it cannot.
    // The check compiles Qt's dialog once, on first use.
    Q_INVOKABLE QString fileDialogProblem();

    // Compiles Qt's own file dialog in the engine (without creating it) and returns the sentence
    // for its errors, or nothing when it compiles.
    [[nodiscard]] static std::optional<QString> probeFileDialog(QQmlEngine &engine);
    // The sentence for the errors of compiling the dialog: names each QML module found missing.
    [[nodiscard]] static QString fileDialogProblemSentence(const QList<QQmlError> &errors);

private:
    QQmlEngine *m_engine = nullptr;
    std::optional<QString> m_fileDialogProblem;
    bool m_checked = false;
};

} // namespace zarvo
