#pragma once

#include <QString>
#include <QStringList>

namespace zarvo {

// The font families the views are set in. `load()` runs once at start (after the application
// object exists): it adds the fonts bundled with the design module, then picks the first
// available family of each kind, falling back to what the desktop offers.
class FontRegistry {
public:
    struct Families {
        QString ui;
        QString mono;
        QString emoji;
        bool uiPreferred = false; // the house family was found (not a fallback)
        bool emojiPreferred = false; // a colour emoji family was found
    };

    // Loads once; later calls return the same families.
    static const Families &load();

    // The choice itself, from the families the font database offers.
    [[nodiscard]] static Families choose(
        const QStringList &available, const QString &fixedFallback, const QString &generalFallback);

    static const QStringList &preferredUi();
    static const QStringList &preferredMono();
    static const QStringList &preferredEmoji();
};

} // namespace zarvo
