#pragma once

#include "labs/dontghost/DontGhostKind.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// The look of the Don't Ghost views, "Casper": rounded type, one colour pair per token (dark
// scheme, every other scheme), the ghost's outline, the capsule buttons' colours and the two
// pills of a card. For C++ drawing and, as the singleton `Casper`, for QML; colours take the
// view's scheme (`Appearance.dark`).
class CasperTheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Casper)
    QML_SINGLETON
    Q_PROPERTY(QFont title READ title CONSTANT)
    Q_PROPERTY(QFont label READ label CONSTANT)
    Q_PROPERTY(QFont body READ body CONSTANT)
    Q_PROPERTY(QFont caption READ caption CONSTANT)
    Q_PROPERTY(QFont button READ button CONSTANT)
    Q_PROPERTY(QFont buttonSmall READ buttonSmall CONSTANT)
    Q_PROPERTY(QFont chip READ chip CONSTANT)
    Q_PROPERTY(QFont micro READ micro CONSTANT)
    Q_PROPERTY(QColor eye READ eye CONSTANT)

public:
    using QObject::QObject;

    enum class ButtonVariant { Primary, Secondary, Ghost };

    // Type tokens, made once.
    static QFont title();
    static QFont label();
    static QFont body();
    static QFont caption();
    static QFont button();
    static QFont buttonSmall();
    static QFont chip();
    static QFont micro();

    // Scheme colours, opaque.
    Q_INVOKABLE static QColor canvasTop(bool dark) { return dark ? QColor(16, 18, 42) : QColor(234, 237, 251); }
    Q_INVOKABLE static QColor canvasBottom(bool dark) { return dark ? QColor(26, 23, 51) : QColor(244, 241, 252); }
    Q_INVOKABLE static QColor ink(bool dark) { return dark ? QColor(236, 237, 253) : QColor(42, 45, 74); }
    Q_INVOKABLE static QColor ink2(bool dark) { return dark ? QColor(192, 195, 230) : QColor(76, 80, 116); }
    Q_INVOKABLE static QColor ink3(bool dark) { return dark ? QColor(140, 144, 190) : QColor(123, 127, 164); }
    Q_INVOKABLE static QColor spectral(bool dark) { return dark ? QColor(168, 157, 255) : QColor(108, 92, 231); }
    Q_INVOKABLE static QColor spectralDeep(bool dark) { return dark ? QColor(188, 179, 255) : QColor(87, 71, 214); }
    Q_INVOKABLE static QColor paper(bool dark) { return dark ? QColor(31, 34, 64) : QColor(251, 251, 255); }
    Q_INVOKABLE static QColor paperDeep(bool dark) { return dark ? QColor(23, 26, 49) : QColor(239, 240, 251); }
    Q_INVOKABLE static QColor ghostBody(bool dark) { return dark ? QColor(233, 234, 251) : QColor(255, 255, 255); }
    // The ghost's eyes, the same in both schemes.
    static QColor eye() { return QColor(42, 45, 74); }

    // The spectral accent at the opacities the kit uses: the glow of cards and ghosts, the
    // inner borders, and the tinted fill of pills and hovered secondary buttons.
    Q_INVOKABLE static QColor glow(bool dark) { return withAlpha(spectral(dark), dark ? 0.22 : 0.16); }
    Q_INVOKABLE static QColor border(bool dark) { return withAlpha(spectral(dark), dark ? 0.30 : 0.22); }
    Q_INVOKABLE static QColor tint(bool dark) { return withAlpha(spectral(dark), dark ? 0.22 : 0.12); }

    // Buttons, by variant name ("primary", "secondary", "ghost"). `hovered` counts only while
    // enabled; a disabled button casts no shadow.
    Q_INVOKABLE static QColor buttonForeground(const QString &variant, bool dark, bool hovered, bool enabled);
    Q_INVOKABLE static QColor buttonFill(const QString &variant, bool dark, bool hovered, bool enabled);
    Q_INVOKABLE static QColor buttonShadow(const QString &variant, bool dark, bool enabled);
    Q_INVOKABLE static bool buttonHasBorder(const QString &variant) { return variant == QLatin1String("secondary"); }
    [[nodiscard]] static ButtonVariant variantNamed(const QString &variant);

    // The outline of the ghost in a w by h box (y down) as SVG path data: the dome, the sides
    // and `waves` scallops along the hem, right to left (fewer than 2: one across the width).
    Q_INVOKABLE static QString ghostPath(double width, double height, int waves);

    // The confidence chip: the ghost fades as the confidence grows (1 at 0 or below, 0.25 from
    // 1 on), and the text is the rounded percentage, unclamped. A value whose percentage is not
    // a finite whole number shows "Reply –%".
    Q_INVOKABLE static double confidenceOpacity(double confidence);
    Q_INVOKABLE static QString confidenceText(double confidence);

    // The kind badge's word and symbol.
    Q_INVOKABLE static QString kindWord(const QString &kind);
    Q_INVOKABLE static QString kindSymbol(const QString &kind);

    // A card's status line is drawn in green when it reports a staged reply: it holds "queued" or
    // "ready" as a whole word, in lower case.
    Q_INVOKABLE static bool isPositiveStatus(const QString &status);

private:
    static QColor withAlpha(QColor c, double alpha)
    {
        c.setAlphaF(float(alpha));
        return c;
    }
};

} // namespace zarvo
