/*
 * Exposes the named fonts of FontTokens to QML as read-only properties. The object holds no state
 * of its own: an accessor passes its FontToken to FontTokens::font(), which returns an entry of a
 * cache filled once per process. The properties can therefore be CONSTANT, with no change signal,
 * and bindings are not told of a later change of screen or DPI. QML cannot create the type;
 * DesignSystem makes one instance as its child and hands it out as its font property.
 */
#pragma once

#include "design/FontTokens.h"

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// The type scale for bindings in QML: `font: DS.font.bubbleBody`.
class DSFonts : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DSFonts)
    QML_UNCREATABLE("The type scale is DS.font")
    Q_PROPERTY(QFont displayTitle READ displayTitle CONSTANT)
    Q_PROPERTY(QFont paneTitle READ paneTitle CONSTANT)
    Q_PROPERTY(QFont threadListTitle READ threadListTitle CONSTANT)
    Q_PROPERTY(QFont settingsTitle READ settingsTitle CONSTANT)
    Q_PROPERTY(QFont sectionTitle READ sectionTitle CONSTANT)
    Q_PROPERTY(QFont detailName READ detailName CONSTANT)
    Q_PROPERTY(QFont bubbleBody READ bubbleBody CONSTANT)
    Q_PROPERTY(QFont rowTitle READ rowTitle CONSTANT)
    Q_PROPERTY(QFont settingsLabel READ settingsLabel CONSTANT)
    Q_PROPERTY(QFont navLabel READ navLabel CONSTANT)
    Q_PROPERTY(QFont caption READ caption CONSTANT)
    Q_PROPERTY(QFont button READ button CONSTANT)
    Q_PROPERTY(QFont settingsCaption READ settingsCaption CONSTANT)
    Q_PROPERTY(QFont monoValue READ monoValue CONSTANT)
    Q_PROPERTY(QFont sectionLabel READ sectionLabel CONSTANT)
    Q_PROPERTY(QFont monoKicker READ monoKicker CONSTANT)
    Q_PROPERTY(QFont groupLabel READ groupLabel CONSTANT)
    Q_PROPERTY(QFont chip READ chip CONSTANT)
    Q_PROPERTY(QFont pill READ pill CONSTANT)
    Q_PROPERTY(QFont monoMicro READ monoMicro CONSTANT)
    Q_PROPERTY(QFont sidebarFoot READ sidebarFoot CONSTANT)

public:
    using QObject::QObject;

    // Whichever accessor runs first makes FontTokens build the whole scale, which also loads the
    // bundled fonts and reads the primary screen's DPI, so the application object must exist by
    // then. The QFont comes back by value, so a caller that alters its copy leaves the scale as it
    // was.
    [[nodiscard]] QFont displayTitle() const { return FontTokens::font(FontToken::displayTitle); }
    [[nodiscard]] QFont paneTitle() const { return FontTokens::font(FontToken::paneTitle); }
    [[nodiscard]] QFont threadListTitle() const { return FontTokens::font(FontToken::threadListTitle); }
    [[nodiscard]] QFont settingsTitle() const { return FontTokens::font(FontToken::settingsTitle); }
    [[nodiscard]] QFont sectionTitle() const { return FontTokens::font(FontToken::sectionTitle); }
    [[nodiscard]] QFont detailName() const { return FontTokens::font(FontToken::detailName); }
    [[nodiscard]] QFont bubbleBody() const { return FontTokens::font(FontToken::bubbleBody); }
    [[nodiscard]] QFont rowTitle() const { return FontTokens::font(FontToken::rowTitle); }
    [[nodiscard]] QFont settingsLabel() const { return FontTokens::font(FontToken::settingsLabel); }
    [[nodiscard]] QFont navLabel() const { return FontTokens::font(FontToken::navLabel); }
    [[nodiscard]] QFont caption() const { return FontTokens::font(FontToken::caption); }
    // The labelFont of DesignSystem::buttonMetrics() is built by systemFont() from the ButtonStyle
    // metrics, not through this accessor.
    [[nodiscard]] QFont button() const { return FontTokens::font(FontToken::button); }
    [[nodiscard]] QFont settingsCaption() const { return FontTokens::font(FontToken::settingsCaption); }
    // The family is not chosen here: the design column of the token's row decides between the
    // registry's monospaced and UI families.
    [[nodiscard]] QFont monoValue() const { return FontTokens::font(FontToken::monoValue); }
    [[nodiscard]] QFont sectionLabel() const { return FontTokens::font(FontToken::sectionLabel); }
    [[nodiscard]] QFont monoKicker() const { return FontTokens::font(FontToken::monoKicker); }
    [[nodiscard]] QFont groupLabel() const { return FontTokens::font(FontToken::groupLabel); }
    [[nodiscard]] QFont chip() const { return FontTokens::font(FontToken::chip); }
    [[nodiscard]] QFont pill() const { return FontTokens::font(FontToken::pill); }
    [[nodiscard]] QFont monoMicro() const { return FontTokens::font(FontToken::monoMicro); }
    [[nodiscard]] QFont sidebarFoot() const { return FontTokens::font(FontToken::sidebarFoot); }
};

} // namespace zarvo
