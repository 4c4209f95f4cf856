#pragma once

#include "design/ColorTokens.h"

#include <QDBusVariant>
#include <QObject>
#include <QPalette>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace zarvo {

// The desktop's appearance as the views see it: whether the desktop prefers a dark colour
// scheme, and whether it asks for reduced motion. One process-wide instance; windows may pick
// their own scheme on top of it (see Appearance).
//
// The scheme comes from the desktop portal's "org.freedesktop.appearance" "color-scheme" setting
// when a portal answers on the session bus, else from the lightness of the application palette's
// window colour. Reduced motion comes from the portal's "org.gnome.desktop.interface"
// "enable-animations" setting (animations off means reduced motion), or ZARVO_REDUCE_MOTION=1.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool systemDark READ systemDark NOTIFY systemDarkChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)

public:
    explicit Theme(QObject *parent = nullptr);
    ~Theme() override;

    // The shared instance; it follows the desktop from its first use.
    static Theme *instance();
    static Theme *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] bool systemDark() const { return m_systemDark; }
    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    [[nodiscard]] ColorScheme systemScheme() const
    {
        return m_systemDark ? ColorScheme::dark : ColorScheme::light;
    }

    // Set by the desktop readers; tests and tools set them directly. A value set here holds
    // until the desktop reports a change.
    void setSystemDark(bool dark);
    void setReduceMotion(bool reduce);

    // Starts following the desktop: palette now, the portal when it answers.
    void followDesktop();

    // The portal's color-scheme value (0 no preference, 1 prefer dark, 2 prefer light), possibly
    // wrapped in one or two D-Bus variants: true for dark, false for light, none otherwise.
    [[nodiscard]] static std::optional<bool> decodePortalColorScheme(const QVariant &value);
    // The portal's enable-animations value: the reduce-motion flag, or none when not a boolean.
    [[nodiscard]] static std::optional<bool> decodePortalReduceMotion(const QVariant &value);
    [[nodiscard]] static bool paletteIsDark(const QPalette &palette);

    // "light" and "dark" pick that scheme; anything else ("system", empty, unknown) follows the
    // desktop.
    [[nodiscard]] static ColorScheme resolveAppearance(const QString &appearance, bool systemDark);

signals:
    void systemDarkChanged();
    void reduceMotionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onPortalSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    void readPortal(const QString &nameSpace, const QString &key);
    void applyPortal(const QString &nameSpace, const QString &key, const QVariant &value);

    bool m_systemDark = false;
    bool m_reduceMotion = false;
    bool m_following = false;
    bool m_portalScheme = false; // the portal gave a scheme: palette changes no longer decide
};

} // namespace zarvo
