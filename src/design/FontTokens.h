#pragma once

#include <QFont>
#include <QString>

#include <array>
#include <optional>

namespace zarvo {

enum class FontDesign { standard, rounded, monospaced };

// X(name, points, weight, design)
#define ZARVO_DS_FONTS(X)                                                                                    \
    X(displayTitle, 34, QFont::Bold, rounded)                                                                \
    X(paneTitle, 24, QFont::Bold, standard)                                                                  \
    X(threadListTitle, 21, QFont::DemiBold, standard)                                                        \
    X(settingsTitle, 20, QFont::DemiBold, standard)                                                          \
    X(sectionTitle, 15, QFont::DemiBold, standard)                                                           \
    X(detailName, 14, QFont::DemiBold, standard)                                                             \
    X(bubbleBody, 13.5, QFont::Normal, standard)                                                             \
    X(rowTitle, 13, QFont::DemiBold, standard)                                                               \
    X(settingsLabel, 13, QFont::Medium, standard)                                                            \
    X(navLabel, 12.5, QFont::Normal, standard)                                                               \
    X(caption, 11.5, QFont::Normal, standard)                                                                \
    X(button, 11.5, QFont::Medium, standard)                                                                 \
    X(settingsCaption, 11, QFont::Normal, standard)                                                          \
    X(monoValue, 11, QFont::Normal, monospaced)                                                              \
    X(sectionLabel, 10.5, QFont::DemiBold, standard)                                                         \
    X(monoKicker, 10, QFont::Bold, monospaced)                                                               \
    X(groupLabel, 10, QFont::DemiBold, monospaced)                                                           \
    X(chip, 10, QFont::DemiBold, monospaced)                                                                 \
    X(pill, 10, QFont::DemiBold, monospaced)                                                                 \
    X(monoMicro, 10, QFont::Normal, monospaced)                                                              \
    X(sidebarFoot, 9.5, QFont::Normal, monospaced)

enum class FontToken {
#define ZARVO_DS_ENUM(name, pt, weight, design) name,
    ZARVO_DS_FONTS(ZARVO_DS_ENUM)
#undef ZARVO_DS_ENUM
};

struct FontSpec {
    FontToken token;
    const char *name;
    double points; // design points: one point is one device-independent pixel
    QFont::Weight weight;
    FontDesign design;
};

// The type scale. Sizes are fixed: they follow neither the desktop's font size nor its font DPI,
// so a 13 pt label is 13 device-independent pixels tall wherever it runs.
namespace FontTokens {

inline constexpr int count = 21;

[[nodiscard]] const std::array<FontSpec, count> &all();
[[nodiscard]] const FontSpec &spec(FontToken token);
[[nodiscard]] std::optional<FontToken> fromString(const QString &name);

// The token's font, built once and shared.
[[nodiscard]] QFont font(FontToken token);

// A font of the house families at a design size, for the few sizes outside the scale (button
// labels and glyphs).
[[nodiscard]] QFont systemFont(double points, QFont::Weight weight, FontDesign design = FontDesign::standard);

// The emoji font at a design size.
[[nodiscard]] QFont emojiFont(double points);

// QFont point size that renders `designPoints` device-independent pixels at the given logical DPI.
[[nodiscard]] double fontPointSize(double designPoints, double logicalDpi);

} // namespace FontTokens
} // namespace zarvo
