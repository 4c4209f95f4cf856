#pragma once

#include "models/Platform.h"

#include <QColor>
#include <QString>
#include <optional>

namespace zarvo {

// The rules of the round contact avatar and of the small platform and service badges.
class ContactAvatarPolicy {
public:
    // The initials of a title: the first character of each of its first two words (words are
    // split at white space, "-" and "_"), upper-cased; only the first of them when neither is a
    // letter; the title's own first character when it has no words; empty for an empty title.
    // Characters are whole graphemes, so accents and emoji stay intact.
    [[nodiscard]] static QString monogram(const QString &title);

    // Only groups never show a photo; everyone else does once the photo is known.
    [[nodiscard]] static bool showsPhoto(bool isGroup, bool hasPhoto);
    // Only WhatsApp avatars carry the phone badge, whatever they show.
    [[nodiscard]] static bool showsPlatformBadge(Platform platform);

    // Measures for an avatar of the given diameter.
    [[nodiscard]] static double badgeDiameter(double size) { return size * 0.34; }
    [[nodiscard]] static double badgeGlyphSize(double size) { return size * 0.17; }
    [[nodiscard]] static double monogramFontSize(double size) { return size * 0.36; }
    [[nodiscard]] static double groupSymbolSize(double size) { return size * 0.38; }

    // The grey gradient behind initials and the group symbol.
    [[nodiscard]] static QColor monogramGradientTop(bool dark);
    [[nodiscard]] static QColor monogramGradientBottom(bool dark);

    // "SMS" or "RCS" for those services in any letter case; nothing for every other service
    // (iMessage among them) and for none.
    [[nodiscard]] static std::optional<QString> serviceLabel(const std::optional<QString> &serviceName);

    // "iMessage draft", "WhatsApp draft".
    [[nodiscard]] static QString platformBadgeAccessibilityLabel(Platform platform);
    // The symbol of the platform badge: "message.fill" or "circle.fill".
    [[nodiscard]] static QString platformBadgeSymbol(Platform platform);
};

} // namespace zarvo
