/*
 * Defines the design system's colours as two lists of rows and declares the lookups over them. A
 * row is the single place for a colour's name and values: the enums below expand the lists into
 * enumerators, and the tables behind color() and toString() expand the same lists, so a token's
 * number is also its row. Callers go from token to colour with color(), or start from a name with
 * adaptiveFromString() or fixedFromString(), which may find nothing. The two counts are written by
 * hand and have to follow the lists.
 */
#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <optional>

namespace zarvo {

// The appearance a view is drawn in. Anything that is not dark is drawn with the light values.
enum class ColorScheme { light, dark };

// Every adaptive colour token: a light and a dark value, each an sRGB colour with an opacity.
// X(name, lightRgb, lightAlpha, darkRgb, darkAlpha)
#define ZARVO_DS_ADAPTIVE_COLORS(X)                                                                          \
    X(g050, 0xFFFFFF, 1.0, 0x111316, 1.0)                                                                    \
    X(g080, 0xF6F8FA, 1.0, 0x14161A, 1.0)                                                                    \
    X(g100, 0xFFFFFF, 1.0, 0x16191D, 1.0)                                                                    \
    X(g130, 0xFAFBFC, 1.0, 0x1A1D22, 1.0)                                                                    \
    X(g160, 0xF1F4F8, 1.0, 0x1E2127, 1.0)                                                                    \
    X(g200, 0xF3F5F8, 1.0, 0x23272E, 1.0)                                                                    \
    X(g260, 0xE9EDF2, 1.0, 0x2B2F37, 1.0)                                                                    \
    X(ink, 0x111317, 1.0, 0xECEEF1, 1.0)                                                                     \
    X(ink2, 0x3F4751, 1.0, 0xB6BCC6, 1.0)                                                                    \
    X(ink3, 0x6A727D, 1.0, 0x7E858F, 1.0)                                                                    \
    X(ink4, 0x767676, 1.0, 0x8A929C, 1.0)                                                                    \
    X(line, 0xE4E8EE, 1.0, 0xFFFFFF, 0.07)                                                                   \
    X(line2, 0xDFE4EB, 1.0, 0xFFFFFF, 0.10)                                                                  \
    X(lineStrong, 0xCDD4DD, 1.0, 0xFFFFFF, 0.14)                                                             \
    X(blueEdge, 0x0A6AE0, 1.0, 0x3A96FF, 1.0)                                                                \
    X(green, 0x0F9D6B, 1.0, 0x11B981, 1.0)                                                                   \
    X(amber, 0xB9791B, 1.0, 0xE0A23A, 1.0)                                                                   \
    X(accentTeal, 0x0B8377, 1.0, 0x89E5D3, 1.0)                                                              \
    X(imsgInBg, 0xE9E9EB, 1.0, 0x3B3B3D, 1.0)                                                                \
    X(waInBg, 0xFFFFFF, 1.0, 0x202C33, 1.0)                                                                  \
    X(waOutBg, 0xD9FDD3, 1.0, 0x005C4B, 1.0)                                                                 \
    X(waOutText, 0x111B21, 1.0, 0xE9EDEF, 1.0)                                                               \
    X(waInText, 0x111B21, 1.0, 0xE9EDEF, 1.0)                                                                \
    X(waTick, 0x34B7F1, 1.0, 0x53BDEB, 1.0)                                                                  \
    X(zarvoShellRail, 0xEBEEF3, 1.0, 0x17181A, 1.0)                                                          \
    X(zarvoShellContent, 0xF8FAFB, 1.0, 0x111316, 1.0)                                                       \
    X(zarvoShellControl, 0xEDF0F5, 1.0, 0x202329, 1.0)                                                       \
    X(zarvoShellHover, 0xEEF2F7, 1.0, 0x20242B, 1.0)                                                         \
    X(zarvoShellSelectedStrong, 0xFFFFFF, 1.0, 0x242832, 1.0)                                                \
    X(zarvoShellCardStrong, 0xFFFFFF, 1.0, 0x242832, 1.0)                                                    \
    X(zarvoShellInk, 0x1A1D24, 1.0, 0xECEEF1, 1.0)                                                           \
    X(zarvoShellInk2, 0x434B56, 1.0, 0xBFC4CC, 1.0)                                                          \
    X(zarvoShellMuted, 0x69727E, 1.0, 0x8E95A0, 1.0)                                                         \
    X(zarvoShellLine, 0xDCE2EA, 1.0, 0xFFFFFF, 0.09)                                                         \
    X(zarvoShellSelectionStroke, 0x1E222B, 1.0, 0xFFFFFF, 0.34)                                              \
    X(zarvoShellSelectionShadow, 0x1E222B, 1.0, 0x000000, 0.38)

// The colours that are the same in both appearances. X(name, rgb)
#define ZARVO_DS_FIXED_COLORS(X)                                                                             \
    X(blue, 0x0A7CFF)                                                                                        \
    X(red, 0xFF5F57)                                                                                         \
    X(imsgBlueTop, 0x1FA2FF)                                                                                 \
    X(imsgBlueBottom, 0x0A7CFF)                                                                              \
    X(imsgOutText, 0xFFFFFF)

// The enumerators take their numbers from the row order, starting at 0: g050 is 0, ink is 7 and
// line is 11. Inserting a row shifts the number of every token after it, so a stored token should
// be kept by name rather than by number. The expansion ends in a comma, which an enum allows.
enum class ColorToken {
#define ZARVO_DS_ENUM(name, lr, la, dr, da) name,
    ZARVO_DS_ADAPTIVE_COLORS(ZARVO_DS_ENUM)
#undef ZARVO_DS_ENUM
};

// A separate type from ColorToken, so that color() can be overloaded: a fixed token needs no
// scheme, and passing one kind of token where the other is expected does not compile. Its numbers
// start at 0 again, so blue and g050 share the number 0 but index different tables.
enum class FixedColor {
#define ZARVO_DS_ENUM(name, rgb) name,
    ZARVO_DS_FIXED_COLORS(ZARVO_DS_ENUM)
#undef ZARVO_DS_ENUM
};

// The colour tables of the design system. Every value is built once and shared.
namespace ColorTokens {

// The size of the adaptive table and of allAdaptive(). Raise or lower it together with the rows of
// ZARVO_DS_ADAPTIVE_COLORS; an assertion in the implementation stops the build when the two
// differ.
inline constexpr int adaptiveCount = 36;
// The same rule ties this to the rows of ZARVO_DS_FIXED_COLORS.
inline constexpr int fixedCount = 5;

// The token's colour in the given scheme.
[[nodiscard]] QColor color(ColorToken token, ColorScheme scheme);
// Fixed colours are fully opaque, since their rows carry no alpha.
[[nodiscard]] QColor color(FixedColor token);

// The name is the enumerator's spelling, taken from the row itself, so renaming a row also changes
// the text that adaptiveFromString() accepts.
[[nodiscard]] QString toString(ColorToken token);
// Gives nullopt for an unknown name, an empty one, or the name of a fixed colour such as "blue".
[[nodiscard]] std::optional<ColorToken> adaptiveFromString(const QString &name);
[[nodiscard]] QString toString(FixedColor token);
// Works by name, not by value: "blue" and "imsgBlueBottom" stay two tokens although both are
// 0x0A7CFF.
[[nodiscard]] std::optional<FixedColor> fixedFromString(const QString &name);

// The tokens in row order, so the element at index i is the token numbered i. The reference stays
// valid because the array is a function-local static.
[[nodiscard]] const std::array<ColorToken, adaptiveCount> &allAdaptive();
[[nodiscard]] const std::array<FixedColor, fixedCount> &allFixed();

} // namespace ColorTokens
} // namespace zarvo
