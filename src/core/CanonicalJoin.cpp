/*
 * Builds the joined text in one pass; an empty list gives an empty result, while a list with one
 * empty element gives "0:".
 */
#include "core/CanonicalJoin.h"

namespace zarvo::CanonicalJoin {

QByteArray join(const QStringList &elements)
{
    QByteArray out;
    bool first = true;
    for (const QString &element : elements) {
        const QByteArray utf8 = element.toUtf8();
        if (!first)
            out += '|';
        first = false;
        out += QByteArray::number(utf8.size());
        out += ':';
        out += utf8;
    }
    return out;
}

} // namespace zarvo::CanonicalJoin
