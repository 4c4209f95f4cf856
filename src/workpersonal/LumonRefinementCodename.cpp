/*
 * Derives short, repeatable labels from text by hashing its UTF-8 bytes: one hash picks a place
 * name, the other is printed as hex. The name index depends on the list's order and length, so
 * editing the list can change the labels of existing inputs.
 */
#include "workpersonal/LumonRefinementCodename.h"

namespace zarvo::LumonRefinementCodename {

const QStringList &names()
{
    static const QStringList list {
        QStringLiteral("Allentown"),
        QStringLiteral("Cairns"),
        QStringLiteral("Cold Harbor"),
        QStringLiteral("Coleman"),
        QStringLiteral("Culpepper"),
        QStringLiteral("Dranesville"),
        QStringLiteral("Eminence"),
        QStringLiteral("Jesup"),
        QStringLiteral("Kingsport"),
        QStringLiteral("Labrador"),
        QStringLiteral("Le Mars"),
        QStringLiteral("Longbranch"),
        QStringLiteral("Minsk"),
        QStringLiteral("Moonbeam"),
        QStringLiteral("Nanning"),
        QStringLiteral("Ocula"),
        QStringLiteral("Pacoima"),
        QStringLiteral("Siena"),
        QStringLiteral("Sopchoppy"),
        QStringLiteral("Sunset Park"),
        QStringLiteral("Tan An"),
        QStringLiteral("Tumwater"),
        QStringLiteral("Waynesboro"),
        QStringLiteral("Wellington"),
        QStringLiteral("Yakima"),
    };
    return list;
}

QString codename(const QStringList &strings)
{
    // A fixed index: inserting a name before it would change this fallback.
    if (strings.isEmpty())
        return names().at(12);
    constexpr quint64 kPrime = 0x100000001b3ULL;
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const QString &string : strings) {
        for (const char byte : string.toUtf8()) {
            // The cast to quint8 comes first, since a signed char of 0x80 or above would otherwise
            // be sign-extended into the upper bits.
            hash ^= quint64(quint8(byte));
            hash *= kPrime;
        }
        // The separator makes {"ab", "c"} and {"a", "bc"} feed different bytes to the hash.
        hash ^= 0x1FULL;
        hash *= kPrime;
    }
    return names().at(int(hash % quint64(names().size())));
}

QString hexReadout(const QString &text)
{
    quint32 hash = 0x811C9DC5U;
    for (const char byte : text.toUtf8()) {
        hash ^= quint32(quint8(byte));
        hash *= 16777619U;
    }
    // The mask turns 0x811C9DC5 into 0x1C9DC5. toUpper() applies to the digits only, so the prefix
    // keeps its small x.
    return QStringLiteral("0x") + QStringLiteral("%1").arg(hash & 0xFFFFFFU, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace zarvo::LumonRefinementCodename
