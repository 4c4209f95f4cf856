/*
 * Turns design tokens into QFonts. The ZARVO_DS_FONTS list expands into a table of specs;
 * systemFont() takes the family from FontRegistry and scales the size to the screen, and font()
 * caches one result for each token.
 */
#include "design/FontTokens.h"

#include "design/FontRegistry.h"

#include <QGuiApplication>
#include <QHash>
#include <QScreen>

#include <mutex>

namespace zarvo::FontTokens {

namespace {

const std::array<FontSpec, count> &table()
{
    static const std::array<FontSpec, count> t = { {
#define ZARVO_DS_ROW(name, pt, weight, design) { FontToken::name, #name, pt, weight, FontDesign::design },
        ZARVO_DS_FONTS(ZARVO_DS_ROW)
#undef ZARVO_DS_ROW
    } };
    return t;
}

#define ZARVO_DS_COUNT(name, pt, weight, design) +1
// Each row expands to +1, so the sum is the number of rows. Without this check a short list would
// compile and leave empty specs at the end of the array.
static_assert(0 ZARVO_DS_FONTS(ZARVO_DS_COUNT) == count);
#undef ZARVO_DS_COUNT

double logicalDpi()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY();
    return 96.0;
}

QString familyFor(FontDesign design)
{
    const FontRegistry::Families &f = FontRegistry::load();
    return design == FontDesign::monospaced ? f.mono : f.ui;
}

} // namespace

const std::array<FontSpec, count> &all()
{
    return table();
}

const FontSpec &spec(FontToken token)
{
    // Indexes by the enum's value, so rows must stand in enum order.
    return table()[size_t(token)];
}

std::optional<FontToken> fromString(const QString &name)
{
    for (const FontSpec &s : table()) {
        if (name == QLatin1String(s.name))
            return s.token;
    }
    return std::nullopt;
}

double fontPointSize(double designPoints, double dpi)
{
    // Undoes the DPI scaling of point sizes: 13 at 96 DPI gives 9.75 pt, which is 13 logical
    // pixels. A DPI of zero or less counts as 96.
    return designPoints * 72.0 / (dpi > 0 ? dpi : 96.0);
}

QFont systemFont(double points, QFont::Weight weight, FontDesign design)
{
    QFont f(familyFor(design));
    f.setPointSizeF(fontPointSize(points, logicalDpi()));
    f.setWeight(weight);
    if (design == FontDesign::monospaced)
        f.setStyleHint(QFont::Monospace);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont emojiFont(double points)
{
    QFont f(FontRegistry::load().emoji);
    f.setPointSizeF(fontPointSize(points, logicalDpi()));
    return f;
}

QFont font(FontToken token)
{
    // The DPI and families of the first call stay in the cache, whereas systemFont() reads the DPI
    // anew.
    static std::once_flag once;
    static std::array<QFont, count> fonts;
    std::call_once(once, [] {
        for (const FontSpec &s : table())
            fonts[size_t(s.token)] = systemFont(s.points, s.weight, s.design);
    });
    return fonts[size_t(token)];
}

} // namespace zarvo::FontTokens
