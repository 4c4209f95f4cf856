#pragma once

#include "design/ColorTokens.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace zarvo {

enum class ButtonVariant { primary, secondary, ghost, destructive };
enum class ButtonSize { regular, small };

[[nodiscard]] QString toString(ButtonVariant v);
[[nodiscard]] std::optional<ButtonVariant> buttonVariantFromString(const QString &name);
[[nodiscard]] QString toString(ButtonSize s);
[[nodiscard]] std::optional<ButtonSize> buttonSizeFromString(const QString &name);

// The measures of a button of one size, in points.
struct ButtonMetrics {
    double horizontalPadding;
    double verticalPadding;
    double minHeight;
    double iconOnlySide;
    double cornerRadius;
    double labelPoints;
    QFont::Weight labelWeight;
    double labelIconSize; // icon beside a title
    double glyphPoints; // the glyph of an icon-only button
    QFont::Weight glyphWeight;
    double labelSpacing; // between icon and title

    friend bool operator==(const ButtonMetrics &, const ButtonMetrics &) = default;
};

// What a button looks like in one state.
struct ButtonLook {
    QColor fill; // transparent for none
    QColor label;
    QColor border; // 1 pt inside the edge; transparent for none
    double opacity = 1;
    double lift = 0; // points the button is drawn above its place

    friend bool operator==(const ButtonLook &, const ButtonLook &) = default;
};

// The shared push-button style: four variants in two sizes, with hover lift and fill, and
// dimming while pressed or disabled. The fill never depends on whether the button is pressed.
namespace ButtonStyle {

inline constexpr double disabledOpacity = 0.45;
inline constexpr double pressedOpacity = 0.82;
inline constexpr int hoverLiftMs = 130;
inline constexpr int pressMs = 100;

[[nodiscard]] ButtonMetrics metrics(ButtonSize size);
[[nodiscard]] ButtonLook look(
    ButtonVariant variant, ColorScheme scheme, bool enabled, bool hovered, bool pressed);

} // namespace ButtonStyle
} // namespace zarvo
