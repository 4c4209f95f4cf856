/*
 * Gives buttons their measurements by size and their colours, opacity and lift by variant, colour
 * scheme and pointer state. Nothing is stored, so a view must ask again whenever one of these
 * inputs changes. The name conversions let variants and sizes be given as strings; an unknown name
 * yields no value rather than a default.
 */
#include "design/ButtonStyle.h"

namespace zarvo {

QString toString(ButtonVariant v)
{
    switch (v) {
    case ButtonVariant::primary:
        return QStringLiteral("primary");
    case ButtonVariant::secondary:
        return QStringLiteral("secondary");
    case ButtonVariant::ghost:
        return QStringLiteral("ghost");
    case ButtonVariant::destructive:
        return QStringLiteral("destructive");
    }
    return {};
}

std::optional<ButtonVariant> buttonVariantFromString(const QString &name)
{
    // A new variant must be added to this list as well as to toString(), or its name will not be
    // recognised.
    for (auto v : { ButtonVariant::primary, ButtonVariant::secondary, ButtonVariant::ghost,
             ButtonVariant::destructive }) {
        if (toString(v) == name)
            return v;
    }
    return std::nullopt;
}

QString toString(ButtonSize s)
{
    return s == ButtonSize::small ? QStringLiteral("small") : QStringLiteral("regular");
}

std::optional<ButtonSize> buttonSizeFromString(const QString &name)
{
    if (name == QLatin1String("regular"))
        return ButtonSize::regular;
    if (name == QLatin1String("small"))
        return ButtonSize::small;
    return std::nullopt;
}

namespace ButtonStyle {

ButtonMetrics metrics(ButtonSize size)
{
    // The values are matched to the fields of ButtonMetrics by position, so reordering those
    // fields changes what each number means.
    if (size == ButtonSize::small)
        return { 11, 5, 24, 24, 6, 11.5, QFont::Medium, 10.5, 13.5, QFont::DemiBold, 6 };
    return { 15, 7, 30, 30, 8, 13, QFont::DemiBold, 12, 15, QFont::DemiBold, 6 };
}

ButtonLook look(ButtonVariant variant, ColorScheme scheme, bool enabled, bool hovered, bool pressed)
{
    auto token = [scheme](ColorToken t) { return ColorTokens::color(t, scheme); };
    const QColor red = ColorTokens::color(FixedColor::red);
    // Takes the colour by value, so the shared red stays opaque for the label.
    auto withAlpha = [](QColor c, double a) {
        c.setAlphaF(float(a));
        return c;
    };
    // A disabled button gets no hover fill. Primary and secondary ignore this flag, so on them
    // hovering shows only through the lift.
    const bool hoverFill = hovered && enabled;
    ButtonLook l;
    switch (variant) {
    case ButtonVariant::primary:
        l.fill = token(ColorToken::ink);
        l.label = token(ColorToken::g050);
        l.border = Qt::transparent;
        break;
    case ButtonVariant::secondary:
        l.fill = token(ColorToken::g050);
        l.label = token(ColorToken::ink);
        l.border = token(ColorToken::lineStrong);
        break;
    case ButtonVariant::ghost:
        l.fill = hoverFill ? token(ColorToken::g160) : QColor(Qt::transparent);
        // The label follows the pointer alone, enabled or not.
        l.label = hovered ? token(ColorToken::ink) : token(ColorToken::ink2);
        l.border = Qt::transparent;
        break;
    case ButtonVariant::destructive:
        l.fill
            = hoverFill ? withAlpha(red, scheme == ColorScheme::dark ? 0.16 : 0.10) : token(ColorToken::g050);
        l.label = red;
        l.border = withAlpha(red, 0.45);
        break;
    }
    // Disabled outranks pressed: a button that is both gets disabledOpacity.
    l.opacity = !enabled ? disabledOpacity : (pressed ? pressedOpacity : 1.0);
    // Pressing drops the lift to 0 even while the pointer is still over the button.
    l.lift = (hovered && !pressed && enabled) ? 1.0 : 0.0;
    return l;
}

} // namespace ButtonStyle
} // namespace zarvo
