/*
 * Picks the UI, monospaced and emoji families once per process. load() registers the bundled
 * fonts, then gives choose() the list of installed families and the desktop's two default
 * families. choose() does no loading of its own, so it can be run on made-up lists. The order of
 * names in the preferred lists is the order of preference.
 */
#include "design/FontRegistry.h"

#include <QDirIterator>
#include <QFontDatabase>

namespace zarvo {

const QStringList &FontRegistry::preferredUi()
{
    static const QStringList names { QStringLiteral("Inter"), QStringLiteral("Inter Variable"),
        QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans") };
    return names;
}

const QStringList &FontRegistry::preferredMono()
{
    static const QStringList names { QStringLiteral("JetBrains Mono"), QStringLiteral("DejaVu Sans Mono"),
        QStringLiteral("Noto Sans Mono"), QStringLiteral("Liberation Mono") };
    return names;
}

const QStringList &FontRegistry::preferredEmoji()
{
    static const QStringList names { QStringLiteral("Noto Color Emoji"), QStringLiteral("Apple Color Emoji"),
        QStringLiteral("Twemoji"), QStringLiteral("Symbola") };
    return names;
}

FontRegistry::Families FontRegistry::choose(
    const QStringList &available, const QString &fixedFallback, const QString &generalFallback)
{
    auto first = [&](const QStringList &wanted) -> QString {
        for (const QString &name : wanted) {
            // Returns the spelling of the preferred list, not that of the font database.
            if (available.contains(name, Qt::CaseInsensitive))
                return name;
        }
        return {};
    };
    Families f;
    f.ui = first(preferredUi());
    // Covers both "Inter" and "Inter Variable". With only Noto Sans available, ui is set but this
    // stays false.
    f.uiPreferred = !f.ui.isEmpty() && f.ui.startsWith(QLatin1String("Inter"));
    if (f.ui.isEmpty())
        f.ui = generalFallback;
    f.mono = first(preferredMono());
    if (f.mono.isEmpty())
        f.mono = fixedFallback;
    f.emoji = first(preferredEmoji());
    f.emojiPreferred = !f.emoji.isEmpty();
    // Needs the final f.ui, so the UI fallback above has to be settled first.
    if (f.emoji.isEmpty())
        f.emoji = f.ui;
    return f;
}

const FontRegistry::Families &FontRegistry::load()
{
    // A function-local static runs its initialiser once, even when threads race to the first call.
    static const Families families = [] {
        QDirIterator it(QStringLiteral(":/qt/qml/Zarvo/Design/fonts"),
            { QStringLiteral("*.ttf"), QStringLiteral("*.otf") }, QDir::Files);
        while (it.hasNext())
            QFontDatabase::addApplicationFont(it.next());
        // The list must be read after the loop, or the bundled families would be missing from it.
        return choose(QFontDatabase::families(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family(),
            QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    }();
    return families;
}

} // namespace zarvo
