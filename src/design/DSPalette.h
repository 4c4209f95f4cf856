/*
 * Gives QML the colour tokens as plain properties of an object tied to one colour scheme. The
 * scheme is set in the constructor and not changed afterwards, so every property can be CONSTANT
 * and no change signal is needed. Adaptive accessors pass the stored scheme to
 * ColorTokens::color(), while fixed ones use its overload without a scheme. A view follows a
 * change of appearance by binding to the other palette object, as `DS.palette(dark).ink3` does
 * when `dark` changes, not by altering this one. DesignSystem::paletteFor() keeps one shared
 * instance for light and one for dark.
 */
#pragma once

#include "design/ColorTokens.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// Every colour token resolved for one appearance, for bindings in QML: `DS.palette(dark).ink3`.
// The fixed colours are present too, so a view needs one object for all its colours.
class DSPalette : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DSPalette)
    QML_UNCREATABLE("Palettes come from Appearance.palette or DS.palette(dark)")
    Q_PROPERTY(QColor g050 READ g050 CONSTANT)
    Q_PROPERTY(QColor g080 READ g080 CONSTANT)
    Q_PROPERTY(QColor g100 READ g100 CONSTANT)
    Q_PROPERTY(QColor g130 READ g130 CONSTANT)
    Q_PROPERTY(QColor g160 READ g160 CONSTANT)
    Q_PROPERTY(QColor g200 READ g200 CONSTANT)
    Q_PROPERTY(QColor g260 READ g260 CONSTANT)
    Q_PROPERTY(QColor ink READ ink CONSTANT)
    Q_PROPERTY(QColor ink2 READ ink2 CONSTANT)
    Q_PROPERTY(QColor ink3 READ ink3 CONSTANT)
    Q_PROPERTY(QColor ink4 READ ink4 CONSTANT)
    Q_PROPERTY(QColor line READ line CONSTANT)
    Q_PROPERTY(QColor line2 READ line2 CONSTANT)
    Q_PROPERTY(QColor lineStrong READ lineStrong CONSTANT)
    Q_PROPERTY(QColor blueEdge READ blueEdge CONSTANT)
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    Q_PROPERTY(QColor accentTeal READ accentTeal CONSTANT)
    Q_PROPERTY(QColor imsgInBg READ imsgInBg CONSTANT)
    Q_PROPERTY(QColor waInBg READ waInBg CONSTANT)
    Q_PROPERTY(QColor waOutBg READ waOutBg CONSTANT)
    Q_PROPERTY(QColor waOutText READ waOutText CONSTANT)
    Q_PROPERTY(QColor waInText READ waInText CONSTANT)
    Q_PROPERTY(QColor waTick READ waTick CONSTANT)
    Q_PROPERTY(QColor zarvoShellRail READ zarvoShellRail CONSTANT)
    Q_PROPERTY(QColor zarvoShellContent READ zarvoShellContent CONSTANT)
    Q_PROPERTY(QColor zarvoShellControl READ zarvoShellControl CONSTANT)
    Q_PROPERTY(QColor zarvoShellHover READ zarvoShellHover CONSTANT)
    Q_PROPERTY(QColor zarvoShellSelectedStrong READ zarvoShellSelectedStrong CONSTANT)
    Q_PROPERTY(QColor zarvoShellCardStrong READ zarvoShellCardStrong CONSTANT)
    Q_PROPERTY(QColor zarvoShellInk READ zarvoShellInk CONSTANT)
    Q_PROPERTY(QColor zarvoShellInk2 READ zarvoShellInk2 CONSTANT)
    Q_PROPERTY(QColor zarvoShellMuted READ zarvoShellMuted CONSTANT)
    Q_PROPERTY(QColor zarvoShellLine READ zarvoShellLine CONSTANT)
    Q_PROPERTY(QColor zarvoShellSelectionStroke READ zarvoShellSelectionStroke CONSTANT)
    Q_PROPERTY(QColor zarvoShellSelectionShadow READ zarvoShellSelectionShadow CONSTANT)
    Q_PROPERTY(QColor blue READ blue CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor imsgBlueTop READ imsgBlueTop CONSTANT)
    Q_PROPERTY(QColor imsgBlueBottom READ imsgBlueBottom CONSTANT)
    Q_PROPERTY(QColor imsgOutText READ imsgOutText CONSTANT)
    Q_PROPERTY(bool dark READ dark CONSTANT)

public:
    // The scheme given here holds for the object's whole life. QML cannot call this, as the type
    // is uncreatable there; C++ code creates the object and settles its ownership through the
    // parent or the engine.
    explicit DSPalette(ColorScheme scheme, QObject *parent = nullptr);

    // Lets a view that was handed only a palette find out which appearance it serves.
    // DesignSystem::palette(true) selects ColorScheme::dark, so the object it returns answers true
    // here.
    [[nodiscard]] bool dark() const { return m_scheme == ColorScheme::dark; }
    // For C++ callers only, since it has neither a Q_PROPERTY nor Q_INVOKABLE; QML reads `dark`
    // instead.
    [[nodiscard]] ColorScheme scheme() const { return m_scheme; }

    // The adaptive colours start here. Nothing is cached in the palette: a call looks the token up
    // again with m_scheme, so ColorTokens stays the one source of the values. A new adaptive token
    // needs an accessor of this form and a matching Q_PROPERTY line; with the accessor alone it is
    // reachable from C++ but not from a QML binding.
    [[nodiscard]] QColor g050() const { return ColorTokens::color(ColorToken::g050, m_scheme); }
    [[nodiscard]] QColor g080() const { return ColorTokens::color(ColorToken::g080, m_scheme); }
    [[nodiscard]] QColor g100() const { return ColorTokens::color(ColorToken::g100, m_scheme); }
    [[nodiscard]] QColor g130() const { return ColorTokens::color(ColorToken::g130, m_scheme); }
    [[nodiscard]] QColor g160() const { return ColorTokens::color(ColorToken::g160, m_scheme); }
    [[nodiscard]] QColor g200() const { return ColorTokens::color(ColorToken::g200, m_scheme); }
    [[nodiscard]] QColor g260() const { return ColorTokens::color(ColorToken::g260, m_scheme); }
    [[nodiscard]] QColor ink() const { return ColorTokens::color(ColorToken::ink, m_scheme); }
    [[nodiscard]] QColor ink2() const { return ColorTokens::color(ColorToken::ink2, m_scheme); }
    [[nodiscard]] QColor ink3() const { return ColorTokens::color(ColorToken::ink3, m_scheme); }
    [[nodiscard]] QColor ink4() const { return ColorTokens::color(ColorToken::ink4, m_scheme); }
    [[nodiscard]] QColor line() const { return ColorTokens::color(ColorToken::line, m_scheme); }
    [[nodiscard]] QColor line2() const { return ColorTokens::color(ColorToken::line2, m_scheme); }
    [[nodiscard]] QColor lineStrong() const { return ColorTokens::color(ColorToken::lineStrong, m_scheme); }
    // Looked up by scheme, unlike blue() further down, which is a fixed colour. A view that pairs
    // the two should take this one from the palette of the appearance it is drawn in.
    [[nodiscard]] QColor blueEdge() const { return ColorTokens::color(ColorToken::blueEdge, m_scheme); }
    [[nodiscard]] QColor green() const { return ColorTokens::color(ColorToken::green, m_scheme); }
    [[nodiscard]] QColor amber() const { return ColorTokens::color(ColorToken::amber, m_scheme); }
    [[nodiscard]] QColor accentTeal() const { return ColorTokens::color(ColorToken::accentTeal, m_scheme); }
    [[nodiscard]] QColor imsgInBg() const { return ColorTokens::color(ColorToken::imsgInBg, m_scheme); }
    [[nodiscard]] QColor waInBg() const { return ColorTokens::color(ColorToken::waInBg, m_scheme); }
    [[nodiscard]] QColor waOutBg() const { return ColorTokens::color(ColorToken::waOutBg, m_scheme); }
    // Depends on the scheme, whereas imsgOutText() is fixed, so the two outgoing text colours
    // cannot be treated alike when a scheme's values are edited.
    [[nodiscard]] QColor waOutText() const { return ColorTokens::color(ColorToken::waOutText, m_scheme); }
    [[nodiscard]] QColor waInText() const { return ColorTokens::color(ColorToken::waInText, m_scheme); }
    [[nodiscard]] QColor waTick() const { return ColorTokens::color(ColorToken::waTick, m_scheme); }
    // The shell colours are adaptive tokens like those above and differ only in layout, with the
    // body on its own lines.
    [[nodiscard]] QColor zarvoShellRail() const
    {
        return ColorTokens::color(ColorToken::zarvoShellRail, m_scheme);
    }
    [[nodiscard]] QColor zarvoShellContent() const
    {
        return ColorTokens::color(ColorToken::zarvoShellContent, m_scheme);
    }
    [[nodiscard]] QColor zarvoShellControl() const
    {
        return ColorTokens::color(ColorToken::zarvoShellControl, m_scheme);
    }
    [[nodiscard]] QColor zarvoShellHover() const
    {
        return ColorTokens::color(ColorToken::zarvoShellHover, m_scheme);
    }
    [[nodiscard]] QColor zarvoShellSelectedStrong() const
    {
        return ColorTokens::color(ColorToken::zarvoShellSelectedStrong, m_scheme);
    }
    [[nodiscard]] QColor zarvoShellCardStrong() const
    {
        return ColorTokens::color(ColorToken::zarvoShellCardStrong, m_scheme);
    }
    [[nodiscard]] QColor zarvoShellInk() const
    {
        return ColorTokens::color(ColorToken::zarvoShellInk, m_scheme);
    }
    [[nodiscard]] QColor zarvoShellInk2() const
    {
        return ColorTokens::color(ColorToken::zarvoShellInk2, m_scheme);
    }
    [[nodiscard]] QColor zarvoShellMuted() const
    {
        return ColorTokens::color(ColorToken::zarvoShellMuted, m_scheme);
    }
    [[nodiscard]] QColor zarvoShellLine() const
    {
        return ColorTokens::color(ColorToken::zarvoShellLine, m_scheme);
    }
    [[nodiscard]] QColor zarvoShellSelectionStroke() const
    {
        return ColorTokens::color(ColorToken::zarvoShellSelectionStroke, m_scheme);
    }
    [[nodiscard]] QColor zarvoShellSelectionShadow() const
    {
        return ColorTokens::color(ColorToken::zarvoShellSelectionShadow, m_scheme);
    }
    // From here on the colours are fixed: the lookup takes no scheme, so the light and dark
    // palettes return the same value. DesignSystem offers these five as well, from the same
    // FixedColor entries, so `DS.blue` and `DS.palette(dark).blue` agree.
    [[nodiscard]] QColor blue() const { return ColorTokens::color(FixedColor::blue); }
    [[nodiscard]] QColor red() const { return ColorTokens::color(FixedColor::red); }
    [[nodiscard]] QColor imsgBlueTop() const { return ColorTokens::color(FixedColor::imsgBlueTop); }
    [[nodiscard]] QColor imsgBlueBottom() const { return ColorTokens::color(FixedColor::imsgBlueBottom); }
    [[nodiscard]] QColor imsgOutText() const { return ColorTokens::color(FixedColor::imsgOutText); }

    // A token by name, for tools and tests; an unknown name gives an invalid colour.
    Q_INVOKABLE QColor token(const QString &name) const;

private:
    // Must stay unchanged after construction. The properties are declared CONSTANT, so QML would
    // not re-read them if the scheme were switched in place.
    ColorScheme m_scheme;
};

} // namespace zarvo
