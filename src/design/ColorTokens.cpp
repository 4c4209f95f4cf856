/*
 * Turns the colour lists of the header into two lookup tables and answers all queries from them.
 * Each table is filled by expanding its list in row order, the same order that numbers the
 * enumerators, so a token cast to an index finds its own row. Names are looked up through the
 * token lists and toString(), and the assertions at the end tie the counts to the lists.
 */
#include "design/ColorTokens.h"

namespace zarvo::ColorTokens {

namespace {

struct AdaptiveEntry {
    const char *name;
    QColor light;
    QColor dark;
};

// fromRgb() ignores any alpha bits and gives an opaque colour, so the opacity has to be set
// afterwards.
QColor rgba(unsigned rgb, double alpha)
{
    QColor c = QColor::fromRgb(QRgb(rgb));
    c.setAlphaF(float(alpha));
    return c;
}

const std::array<AdaptiveEntry, adaptiveCount> &adaptiveTable()
{
    // Built on the first call; later calls return the same array by reference.
    static const std::array<AdaptiveEntry, adaptiveCount> table = { {
#define ZARVO_DS_ROW(name, lr, la, dr, da) { #name, rgba(lr, la), rgba(dr, da) },
        ZARVO_DS_ADAPTIVE_COLORS(ZARVO_DS_ROW)
#undef ZARVO_DS_ROW
    } };
    return table;
}

struct FixedEntry {
    const char *name;
    QColor value;
};

const std::array<FixedEntry, fixedCount> &fixedTable()
{
    static const std::array<FixedEntry, fixedCount> table = { {
#define ZARVO_DS_ROW(name, rgb) { #name, rgba(rgb, 1.0) },
        ZARVO_DS_FIXED_COLORS(ZARVO_DS_ROW)
#undef ZARVO_DS_ROW
    } };
    return table;
}

} // namespace

QColor color(ColorToken token, ColorScheme scheme)
{
    // The index is unchecked: a token must be a real enumerator, not a number cast from outside.
    const AdaptiveEntry &e = adaptiveTable()[size_t(token)];
    return scheme == ColorScheme::dark ? e.dark : e.light;
}

QColor color(FixedColor token)
{
    return fixedTable()[size_t(token)].value;
}

QString toString(ColorToken token)
{
    return QString::fromLatin1(adaptiveTable()[size_t(token)].name);
}

std::optional<ColorToken> adaptiveFromString(const QString &name)
{
    // A linear scan with an exact, case-sensitive comparison: "ink2" is found, "Ink2" gives
    // nullopt.
    for (ColorToken t : allAdaptive()) {
        if (toString(t) == name)
            return t;
    }
    return std::nullopt;
}

QString toString(FixedColor token)
{
    return QString::fromLatin1(fixedTable()[size_t(token)].name);
}

std::optional<FixedColor> fixedFromString(const QString &name)
{
    for (FixedColor t : allFixed()) {
        if (toString(t) == name)
            return t;
    }
    return std::nullopt;
}

const std::array<ColorToken, adaptiveCount> &allAdaptive()
{
    static const std::array<ColorToken, adaptiveCount> all = [] {
        std::array<ColorToken, adaptiveCount> a {};
        for (int i = 0; i < adaptiveCount; ++i)
            a[size_t(i)] = ColorToken(i);
        return a;
    }();
    return all;
}

const std::array<FixedColor, fixedCount> &allFixed()
{
    static const std::array<FixedColor, fixedCount> all = [] {
        std::array<FixedColor, fixedCount> a {};
        for (int i = 0; i < fixedCount; ++i)
            a[size_t(i)] = FixedColor(i);
        return a;
    }();
    return all;
}

} // namespace zarvo::ColorTokens

namespace {
#define ZARVO_DS_COUNT_ADAPTIVE(name, lr, la, dr, da) +1
#define ZARVO_DS_COUNT_FIXED(name, rgb) +1
// Each row expands to "+1", so the sum is the row count. A count set too high would otherwise
// still compile, leaving trailing table entries with a null name and invalid colours.
static_assert(0 ZARVO_DS_ADAPTIVE_COLORS(ZARVO_DS_COUNT_ADAPTIVE) == zarvo::ColorTokens::adaptiveCount);
static_assert(0 ZARVO_DS_FIXED_COLORS(ZARVO_DS_COUNT_FIXED) == zarvo::ColorTokens::fixedCount);
#undef ZARVO_DS_COUNT_ADAPTIVE
#undef ZARVO_DS_COUNT_FIXED
} // namespace
