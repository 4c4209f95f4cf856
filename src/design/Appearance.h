#pragma once

#include "design/ColorTokens.h"
#include "design/DSPalette.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

namespace zarvo {

// The colour scheme in effect for one window, and for every item in it.
//
// On a window, `mode` ("system", "light" or "dark") picks its scheme; "system" (the default)
// follows the desktop. On an item, `dark` and `palette` report the scheme of the window the item
// is shown in, and follow it when the item moves to another window; an item in no window yet
// follows the desktop.
//
//   Window { Appearance.mode: settings.operatorAppearance }
//   Rectangle { color: Appearance.palette.g100 }
class AppearanceAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(zarvo::DSPalette *palette READ palette NOTIFY darkChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)

public:
    explicit AppearanceAttached(QObject *attachee);

    // The one scope object of a window, created on first use.
    static AppearanceAttached *forWindow(QQuickWindow *window);

    [[nodiscard]] QString mode() const { return m_mode; }
    void setMode(const QString &mode);
    [[nodiscard]] bool dark() const { return m_dark; }
    [[nodiscard]] ColorScheme scheme() const { return m_dark ? ColorScheme::dark : ColorScheme::light; }
    [[nodiscard]] DSPalette *palette() const;
    [[nodiscard]] bool reduceMotion() const;

signals:
    void modeChanged();
    void darkChanged();
    void reduceMotionChanged();

private:
    void attachToWindow(QQuickWindow *window);
    void refresh();

    bool m_isWindowScope = false;
    QString m_mode = QStringLiteral("system");
    bool m_dark = false;
    QPointer<AppearanceAttached> m_windowScope; // for items: the scope of their window
    QMetaObject::Connection m_windowScopeConnection;
};

class Appearance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Appearance is an attached property")
    QML_ATTACHED(zarvo::AppearanceAttached)

public:
    static AppearanceAttached *qmlAttachedProperties(QObject *object);
};

} // namespace zarvo
