/*
 * Supplies the fonts, button colours, ghost outline and short card texts of the Casper look.
 * Everything is static, and what persists between calls is a set of function-local constants: one
 * font per type token and one pattern. The three button colour functions turn the variant name
 * into an enum through variantNamed and then pick from the scheme colours in the header, so an
 * unknown name gets the ghost button's look in all three.
 */
#include "labs/dontghost/CasperTheme.h"

#include "design/FontTokens.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarvo {

namespace {

QFont rounded(double points, QFont::Weight weight)
{
    return FontTokens::systemFont(points, weight, FontDesign::rounded);
}

// Formats with up to ten significant digits. QString::number ignores the user's locale, so the
// decimal separator stays a point; a comma would change the meaning of the path data.
QString number(double value)
{
    return QString::number(value, 'g', 10);
}

} // namespace

QFont CasperTheme::title()
{
    // Built on the first call instead of during static initialisation, when no application object
    // exists yet for QFont to work with. Later calls return cheap shared copies.
    static const QFont font = rounded(25, QFont::ExtraBold);
    return font;
}

QFont CasperTheme::label()
{
    static const QFont font = rounded(13, QFont::DemiBold);
    return font;
}

QFont CasperTheme::body()
{
    static const QFont font = rounded(12.5, QFont::Normal);
    return font;
}

QFont CasperTheme::caption()
{
    static const QFont font = rounded(11.5, QFont::Medium);
    return font;
}

QFont CasperTheme::button()
{
    static const QFont font = rounded(12.5, QFont::Bold);
    return font;
}

QFont CasperTheme::buttonSmall()
{
    static const QFont font = rounded(11, QFont::Bold);
    return font;
}

QFont CasperTheme::chip()
{
    static const QFont font = rounded(10.5, QFont::Bold);
    return font;
}

QFont CasperTheme::micro()
{
    static const QFont font = rounded(10, QFont::DemiBold);
    return font;
}

// Matches exactly, case included. An empty or unknown name falls through to Ghost.
CasperTheme::ButtonVariant CasperTheme::variantNamed(const QString &variant)
{
    if (variant == QLatin1String("primary"))
        return ButtonVariant::Primary;
    if (variant == QLatin1String("secondary"))
        return ButtonVariant::Secondary;
    return ButtonVariant::Ghost;
}

QColor CasperTheme::buttonForeground(const QString &variant, bool dark, bool hovered, bool enabled)
{
    // Primary text keeps its colour when hovered or disabled; the ghost variant is the one that
    // brightens from ink2 to ink on an active hover.
    switch (variantNamed(variant)) {
    case ButtonVariant::Primary:
        return dark ? QColor(34, 36, 72) : QColor(255, 255, 255);
    case ButtonVariant::Secondary:
        return ink(dark);
    case ButtonVariant::Ghost:
        return hovered && enabled ? ink(dark) : ink2(dark);
    }
    return ink(dark);
}

QColor CasperTheme::buttonFill(const QString &variant, bool dark, bool hovered, bool enabled)
{
    const bool hover = hovered && enabled;
    switch (variantNamed(variant)) {
    case ButtonVariant::Primary:
        return hover ? spectralDeep(dark) : spectral(dark);
    case ButtonVariant::Secondary:
        return hover ? tint(dark) : paper(dark);
    case ButtonVariant::Ghost:
        return hover ? withAlpha(spectral(dark), 0.1) : QColor(Qt::transparent);
    }
    return QColor(Qt::transparent);
}

QColor CasperTheme::buttonShadow(const QString &variant, bool dark, bool enabled)
{
    if (!enabled)
        return QColor(Qt::transparent);
    switch (variantNamed(variant)) {
    case ButtonVariant::Primary:
        return withAlpha(spectral(dark), 0.4);
    case ButtonVariant::Secondary:
        // 70% of the glow's opacity: about 0.154 in the dark scheme and 0.112 otherwise. The two
        // base values repeat those in glow(), so change them together.
        return withAlpha(spectral(dark), (dark ? 0.22 : 0.16) * 0.7);
    case ButtonVariant::Ghost:
        break;
    }
    return QColor(Qt::transparent);
}

// Traces the outline clockwise on screen from the lower left. For a 100 by 100 box with 4 waves,
// wh is 14, base 86, r 50 and s 25: up to (0, 50), an arc to (100, 50), down to (100, 86), then a
// first scallop through (87.5, 86) to (75, 86) with control points at y 100 and y 72.
QString CasperTheme::ghostPath(double width, double height, int waves)
{
    const double minX = 0, maxX = width, minY = 0, maxY = height;
    const double wh = 0.14 * height;
    const double base = maxY - wh;
    const double r = width / 2;
    // At least one segment, which also keeps zero or negative counts out of the division below.
    const int segments = waves >= 2 ? waves : 1;
    const double s = width / segments;
    QString path = QStringLiteral("M %1 %2 L %1 %3 A %4 %4 0 0 1 %5 %3 L %5 %2")
                       .arg(number(minX), number(base), number(minY + r), number(r), number(maxX));
    for (int i = 0; i < segments; ++i) {
        const double u = maxX - s * i;
        path += QStringLiteral(" Q %1 %2 %3 %4 Q %5 %6 %7 %4")
                    .arg(number(u - s / 4), number(maxY), number(u - s / 2), number(base), number(u - 3 * s / 4),
                        number(base - wh), number(u - s));
    }
    return path + QStringLiteral(" Z");
}

double CasperTheme::confidenceOpacity(double confidence)
{
    // Written as a negation so that NaN, which fails every comparison, also gives full opacity.
    if (!(confidence > 0))
        return 1;
    // Falls in a straight line: 0.4 gives 0.7, 0.8 gives 0.4, and 1 or more gives 0.25.
    return std::max(0.25, 1 - 0.75 * std::min(confidence, 1.0));
}

QString CasperTheme::confidenceText(double confidence)
{
    const double percent = std::round(confidence * 100); // halves away from zero
    // The bounds lie just inside the qint64 range, so the cast below cannot overflow. 0.856 shows
    // as 86% and 1.5 as 150%.
    if (!std::isfinite(percent) || percent >= 9.2e18 || percent <= -9.2e18)
        return QStringLiteral("Reply \u2013%");
    return QStringLiteral("Reply ") + QString::number(qint64(percent)) + QLatin1Char('%');
}

QString CasperTheme::kindWord(const QString &kind)
{
    return kind == toString(DontGhostKind::FollowUp) ? QStringLiteral("Reach out") : QStringLiteral("Waiting on you");
}

QString CasperTheme::kindSymbol(const QString &kind)
{
    return kind == toString(DontGhostKind::FollowUp) ? QStringLiteral("hand.wave.fill")
                                                     : QStringLiteral("arrowshape.turn.up.left.fill");
}

bool CasperTheme::isPositiveStatus(const QString &status)
{
    // Whole words, as written: a refusal saying a draft was "already" sent is no staged reply.
    static const QRegularExpression words(QStringLiteral("\\b(?:queued|ready)\\b"));
    // The controller's "Reply ready." and "Scheduled reply queued for" texts match, while "Could
    // not queue reply" does not. Rewording those statuses can change their colour.
    return status.contains(words);
}

} // namespace zarvo
