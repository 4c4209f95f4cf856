#pragma once

#include "design/ColorTokens.h"
#include "design/DSFonts.h"
#include "design/DSPalette.h"
#include "design/FontTokens.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace zarvo {

// The design system's tokens for QML, as the singleton `DS`:
//   DS.palette(dark).ink3     adaptive and fixed colours for one scheme (see also Appearance.palette)
//   DS.blue, DS.red, ...      the fixed colours
//   DS.font.bubbleBody        the type scale
//   DS.systemFont(13, Font.DemiBold)   a house font at a size outside the scale
//   DS.symbol("checkmark", color)      the image URL of a tinted symbol
class DesignSystem : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DS)
    QML_SINGLETON
    Q_PROPERTY(QColor blue READ blue CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor imsgBlueTop READ imsgBlueTop CONSTANT)
    Q_PROPERTY(QColor imsgBlueBottom READ imsgBlueBottom CONSTANT)
    Q_PROPERTY(QColor imsgOutText READ imsgOutText CONSTANT)
    Q_PROPERTY(zarvo::DSFonts *font READ font CONSTANT)
    Q_PROPERTY(QString emojiFamily READ emojiFamily CONSTANT)
    Q_PROPERTY(QStringList symbolNames READ symbolNames CONSTANT)

public:
    explicit DesignSystem(QObject *parent = nullptr);

    static DesignSystem *create(QQmlEngine *, QJSEngine *);

    // The two shared palettes, owned by the application.
    static DSPalette *paletteFor(ColorScheme scheme);

    Q_INVOKABLE zarvo::DSPalette *palette(bool dark) const;
    Q_INVOKABLE QFont systemFont(double points, int weight = QFont::Normal, bool monospaced = false) const;
    Q_INVOKABLE QFont emojiFont(double points = 13) const;
    // "image://symbol/<name>?color=<#aarrggbb>"; the symbol provider draws it in that colour.
    Q_INVOKABLE QUrl symbol(const QString &name, const QColor &color, int weight = 600) const;

    // Button style: the look of a variant in one state, and the measures of a size (see ButtonStyle).
    // Keys of the look: fill, label, border, opacity, lift. Keys of the measures: horizontalPadding,
    // verticalPadding, minHeight, iconOnlySide, cornerRadius, labelFont, labelIconSize, glyphPoints,
    // glyphWeight, labelSpacing.
    Q_INVOKABLE QVariantMap buttonLook(
        const QString &variant, bool dark, bool enabled, bool hovered, bool pressed) const;
    Q_INVOKABLE QVariantMap buttonMetrics(const QString &size) const;

    // A spring given by its response (seconds) and damping fraction, as the two figures of a
    // SpringAnimation: keys "spring" and "damping" (see SpringMotion).
    Q_INVOKABLE QVariantMap spring(double responseSeconds, double dampingFraction) const;

    // Stepper field rules (see StepperRules); the value travels as a double in QML and is exact up
    // to 2^53.
    Q_INVOKABLE QString stepperValueText(double value, const QVariant &suffix) const;
    Q_INVOKABLE double stepperDecremented(double value, double lower) const;
    Q_INVOKABLE double stepperIncremented(double value, double upper) const;

    // Texts of the shared formatters.
    Q_INVOKABLE QString dateTimeFieldText(const QDateTime &date, bool showsDate, bool showsTime) const;
    // A key typed into one segment of the compact date picker: { accepted, value, pending, advance }.
    Q_INVOKABLE QVariantMap dateSegmentTyped(
        const QString &part, const QDateTime &date, const QString &pending, const QString &key) const;
    Q_INVOKABLE QString byteCount(double bytes) const;
    Q_INVOKABLE QString relativeTime(const QDateTime &date) const;

    [[nodiscard]] QColor blue() const { return ColorTokens::color(FixedColor::blue); }
    [[nodiscard]] QColor red() const { return ColorTokens::color(FixedColor::red); }
    [[nodiscard]] QColor imsgBlueTop() const { return ColorTokens::color(FixedColor::imsgBlueTop); }
    [[nodiscard]] QColor imsgBlueBottom() const { return ColorTokens::color(FixedColor::imsgBlueBottom); }
    [[nodiscard]] QColor imsgOutText() const { return ColorTokens::color(FixedColor::imsgOutText); }
    [[nodiscard]] DSFonts *font() const { return m_fonts; }
    [[nodiscard]] QString emojiFamily() const;
    [[nodiscard]] QStringList symbolNames() const;

private:
    DSFonts *m_fonts;
};

} // namespace zarvo
