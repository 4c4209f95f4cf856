/*
 * Tracks whether the desktop is dark and whether motion should be reduced, signalling when either
 * value changes. followDesktop() starts from the application palette, then asks the settings
 * portal over D-Bus without blocking, so the palette's answer holds until a reply arrives. Replies
 * and later change signals both pass through applyPortal(). While the portal states a colour
 * scheme, m_portalScheme keeps palette changes from overriding it.
 */
#include "design/Theme.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QJSEngine>

namespace zarvo {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString interfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

// A portal value can arrive as a variant inside another variant; up to three such layers are
// peeled off, and a plain value passes through unchanged.
QVariant unwrap(QVariant value)
{
    for (int depth = 0; depth < 3 && value.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace

Theme::Theme(QObject *parent)
    : QObject(parent)
{
}

Theme::~Theme()
{
    // The shared instance is a child of the application, whose children are deleted after qApp has
    // been cleared, so the pointer can be null here.
    if (qApp)
        qApp->removeEventFilter(this);
}

Theme *Theme::instance()
{
    // The first call belongs after the application object exists: the parent, the palette and the
    // event filter come from it, and this initialiser runs only once.
    static Theme *shared = [] {
        auto *t = new Theme(qApp);
        t->followDesktop();
        return t;
    }();
    return shared;
}

Theme *Theme::create(QQmlEngine *, QJSEngine *)
{
    Theme *t = instance();
    // Without this the QML engine could delete the object that instance() keeps handing out to C++
    // callers.
    QJSEngine::setObjectOwnership(t, QJSEngine::CppOwnership);
    return t;
}

void Theme::setSystemDark(bool dark)
{
    if (m_systemDark == dark)
        return;
    m_systemDark = dark;
    emit systemDarkChanged();
}

void Theme::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    emit reduceMotionChanged();
}

void Theme::followDesktop()
{
    if (m_following)
        return;
    m_following = true;
    if (qEnvironmentVariable("ZARVO_REDUCE_MOTION") == QLatin1String("1"))
        setReduceMotion(true);
    if (qGuiApp) {
        setSystemDark(paletteIsDark(QGuiApplication::palette()));
        qApp->installEventFilter(this);
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the first reads are sent, so a change made while they are under way is
    // still delivered.
    bus.connect(portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"), this,
        SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
    readPortal(appearanceNamespace, colorSchemeKey);
    // Any non-empty value of the variable skips this first read, not only the 1 that turns reduced
    // motion on.
    if (qEnvironmentVariable("ZARVO_REDUCE_MOTION").isEmpty())
        readPortal(interfaceNamespace, animationsKey);
}

void Theme::readPortal(const QString &nameSpace, const QString &key)
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, QStringLiteral("Read"));
    call << nameSpace << key;
    // The call gives up after 3000 ms. The watcher is a child of the theme, so destroying the
    // theme also drops the pending handler.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 3000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, nameSpace, key] {
        watcher->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (reply.isError())
            return; // no portal, or it does not know the key: the palette keeps deciding
        applyPortal(nameSpace, key, reply.value().variant());
    });
}

void Theme::applyPortal(const QString &nameSpace, const QString &key, const QVariant &value)
{
    if (nameSpace == appearanceNamespace && key == colorSchemeKey) {
        if (auto dark = decodePortalColorScheme(value)) {
            // From here eventFilter() ignores palette changes, until the portal reports no
            // preference.
            m_portalScheme = true;
            setSystemDark(*dark);
        } else {
            // "No preference": the palette decides again.
            m_portalScheme = false;
            if (qGuiApp)
                setSystemDark(paletteIsDark(QGuiApplication::palette()));
        }
    } else if (nameSpace == interfaceNamespace && key == animationsKey) {
        // A value that is not a boolean leaves the current setting as it was.
        if (auto reduce = decodePortalReduceMotion(value))
            setReduceMotion(*reduce);
    }
}

void Theme::onPortalSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    applyPortal(nameSpace, key, value.variant());
}

bool Theme::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application sees the events of its other objects too, hence the check that
    // this one is addressed to qApp.
    if (event->type() == QEvent::ApplicationPaletteChange && watched == qApp && !m_portalScheme)
        setSystemDark(paletteIsDark(QGuiApplication::palette()));
    return QObject::eventFilter(watched, event);
}

std::optional<bool> Theme::decodePortalColorScheme(const QVariant &value)
{
    const QVariant v = unwrap(value);
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    // toUInt() would accept the string "1" as a number, so strings are refused by type.
    if (!ok || v.userType() == QMetaType::QString)
        return std::nullopt;
    if (scheme == 1)
        return true;
    if (scheme == 2)
        return false;
    // 0 and unlisted numbers count as no preference, which sends applyPortal() back to the
    // palette.
    return std::nullopt;
}

std::optional<bool> Theme::decodePortalReduceMotion(const QVariant &value)
{
    const QVariant v = unwrap(value);
    if (v.userType() != QMetaType::Bool)
        return std::nullopt;
    // The setting says whether animations are on, so it is inverted: false gives reduced motion.
    return !v.toBool();
}

bool Theme::paletteIsDark(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    // White text on a dark grey window counts as dark; equal lightness counts as light.
    return window.lightnessF() < text.lightnessF();
}

ColorScheme Theme::resolveAppearance(const QString &appearance, bool systemDark)
{
    if (appearance == QLatin1String("dark"))
        return ColorScheme::dark;
    if (appearance == QLatin1String("light"))
        return ColorScheme::light;
    // Any other string, the empty one included, follows the system.
    return systemDark ? ColorScheme::dark : ColorScheme::light;
}

} // namespace zarvo
