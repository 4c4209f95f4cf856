/*
 * Rewrites a handle by collecting the number characters of a phone number one code point at a
 * time, returning the trimmed text at the first character that does not fit.
 */
#include "services/MessagingHandle.h"

#include <QStringView>

namespace zarvo::MessagingHandle {

QString normalized(const QString &handle)
{
    const QString text = handle.trimmed();
    if (text.contains(u'@'))
        return text.toLower();
    QList<char32_t> kept;
    bool plus = false;
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isNumber(c)) {
            kept.append(c);
        } else if (c == U'+') {
            // "617+555" stops here and stays whole.
            if (plus || !kept.isEmpty())
                return text;
            plus = true;
        } else if (!QChar::isSpace(c) && !(c < 0x80 && QStringView(u"()-./").contains(QChar(c)))) {
            return text;
        }
    }
    // "()" or "+" alone reaches this.
    if (kept.isEmpty())
        return text;
    return (plus ? QStringLiteral("+") : QString()) + QString::fromUcs4(kept.constData(), kept.size());
}

} // namespace zarvo::MessagingHandle
