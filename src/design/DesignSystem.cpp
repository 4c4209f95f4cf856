/*
 * Implements the QML singleton `DS` as a thin layer over the design helpers. Its methods turn
 * QML's doubles, strings and booleans into the C++ types the helpers take, and pack struct results
 * into QVariantMaps whose keys QML reads by name. One DesignSystem and two palettes are created on
 * first use and shared by the whole process, as children of the application object. create() must
 * run for an engine before symbol images can load in it.
 */
#include "design/DesignSystem.h"

#include "design/ButtonStyle.h"
#include "design/DateSegmentEntry.h"
#include "design/FontRegistry.h"
#include "design/Formatters.h"
#include "design/SpringMotion.h"
#include "design/StepperRules.h"
#include "design/SymbolCatalog.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QLocale>

namespace zarvo {

DesignSystem::DesignSystem(QObject *parent)
    : QObject(parent)
    , m_fonts(new DSFonts(this))
{
}

// QML calls this for an engine that needs the singleton. The image provider is installed on every
// call because it belongs to the engine, while the DesignSystem object is made only on the first.
DesignSystem *DesignSystem::create(QQmlEngine *engine, QJSEngine *)
{
    SymbolCatalog::installImageProvider(engine);
    static DesignSystem *shared = new DesignSystem(qApp);
    // An engine normally deletes the singleton it was given; C++ ownership keeps the shared object
    // alive for the other engines and for qApp, its parent.
    QJSEngine::setObjectOwnership(shared, QJSEngine::CppOwnership);
    return shared;
}

DSPalette *DesignSystem::paletteFor(ColorScheme scheme)
{
    // Built on first use, so the first call must come after the application object exists. C++
    // ownership stops the JavaScript garbage collector from claiming a palette that palette()
    // returns to QML. Both palettes are made by the first call, whichever scheme it asks for.
    static DSPalette *light = [] {
        auto *p = new DSPalette(ColorScheme::light, qApp);
        QJSEngine::setObjectOwnership(p, QJSEngine::CppOwnership);
        return p;
    }();
    static DSPalette *dark = [] {
        auto *p = new DSPalette(ColorScheme::dark, qApp);
        QJSEngine::setObjectOwnership(p, QJSEngine::CppOwnership);
        return p;
    }();
    return scheme == ColorScheme::dark ? dark : light;
}

DSPalette *DesignSystem::palette(bool dark) const
{
    return paletteFor(dark ? ColorScheme::dark : ColorScheme::light);
}

// The weight is cast to QFont::Weight without a range check; QML passes values such as
// Font.DemiBold. The points are design points, which FontTokens converts for the screen's DPI.
QFont DesignSystem::systemFont(double points, int weight, bool monospaced) const
{
    return FontTokens::systemFont(
        points, QFont::Weight(weight), monospaced ? FontDesign::monospaced : FontDesign::standard);
}

QFont DesignSystem::emojiFont(double points) const
{
    return FontTokens::emojiFont(points);
}

// Only builds the URL. Drawing happens later, in the provider that create() installed on the
// engine.
QUrl DesignSystem::symbol(const QString &name, const QColor &color, int weight) const
{
    return SymbolCatalog::imageUrl(name, color, weight);
}

// An unknown variant name falls back to secondary. The map's keys are the contract with QML: a key
// renamed here reads as undefined there, with no compile error.
QVariantMap DesignSystem::buttonLook(
    const QString &variant, bool dark, bool enabled, bool hovered, bool pressed) const
{
    const ButtonLook l
        = ButtonStyle::look(buttonVariantFromString(variant).value_or(ButtonVariant::secondary),
            dark ? ColorScheme::dark : ColorScheme::light, enabled, hovered, pressed);
    return { { QStringLiteral("fill"), l.fill }, { QStringLiteral("label"), l.label },
        { QStringLiteral("border"), l.border }, { QStringLiteral("opacity"), l.opacity },
        { QStringLiteral("lift"), l.lift } };
}

// An unknown size name falls back to regular. The label's points and weight are merged into a
// ready QFont, while the glyph's stay separate numbers, the weight cast to int so that QML
// receives a plain number.
QVariantMap DesignSystem::buttonMetrics(const QString &size) const
{
    const ButtonMetrics m = ButtonStyle::metrics(buttonSizeFromString(size).value_or(ButtonSize::regular));
    return { { QStringLiteral("horizontalPadding"), m.horizontalPadding },
        { QStringLiteral("verticalPadding"), m.verticalPadding },
        { QStringLiteral("minHeight"), m.minHeight }, { QStringLiteral("iconOnlySide"), m.iconOnlySide },
        { QStringLiteral("cornerRadius"), m.cornerRadius },
        { QStringLiteral("labelFont"), FontTokens::systemFont(m.labelPoints, m.labelWeight) },
        { QStringLiteral("labelIconSize"), m.labelIconSize },
        { QStringLiteral("glyphPoints"), m.glyphPoints },
        { QStringLiteral("glyphWeight"), int(m.glyphWeight) },
        { QStringLiteral("labelSpacing"), m.labelSpacing } };
}

QVariantMap DesignSystem::spring(double responseSeconds, double dampingFraction) const
{
    const SpringMotion::Parameters p = SpringMotion::forResponse(responseSeconds, dampingFraction);
    return { { QStringLiteral("spring"), p.spring }, { QStringLiteral("damping"), p.damping } };
}

QString DesignSystem::stepperValueText(double value, const QVariant &suffix) const
{
    std::optional<QString> s;
    // Only a real string counts as a suffix. Undefined, null or a number leaves it unset, which
    // valueText() can tell apart from an empty string.
    if (suffix.isValid() && !suffix.isNull() && suffix.userType() == QMetaType::QString)
        s = suffix.toString();
    return StepperRules::valueText(qint64(value), s);
}

// The rules work on whole numbers, and the casts drop any fraction towards zero: 2.9 is stepped as
// 2.
double DesignSystem::stepperDecremented(double value, double lower) const
{
    return double(StepperRules::decremented(qint64(value), qint64(lower)));
}

double DesignSystem::stepperIncremented(double value, double upper) const
{
    return double(StepperRules::incremented(qint64(value), qint64(upper)));
}

QString DesignSystem::dateTimeFieldText(const QDateTime &date, bool showsDate, bool showsTime) const
{
    return Formatters::shared().dateTimeField(date, showsDate, showsTime);
}

QVariantMap DesignSystem::dateSegmentTyped(
    const QString &part, const QDateTime &date, const QString &pending, const QString &key) const
{
    // The default locale is read on every call, so the letters accepted for the period follow the
    // current AM and PM texts.
    const QLocale locale;
    const DateSegmentEntry::Typed t
        = DateSegmentEntry::type(part, date, pending, key, locale.amText(), locale.pmText());
    return { { QStringLiteral("accepted"), t.accepted }, { QStringLiteral("value"), t.value },
        { QStringLiteral("pending"), t.pending }, { QStringLiteral("advance"), t.advance } };
}

QString DesignSystem::byteCount(double bytes) const
{
    return Formatters::shared().byteCount(qint64(bytes));
}

QString DesignSystem::relativeTime(const QDateTime &date) const
{
    return Formatters::shared().relative(date);
}

// The first read may trigger the one-time font loading in FontRegistry, so it needs the
// application object.
QString DesignSystem::emojiFamily() const
{
    return FontRegistry::load().emoji;
}

} // namespace zarvo

namespace zarvo {

QStringList DesignSystem::symbolNames() const
{
    return SymbolCatalog::names();
}

} // namespace zarvo
