/*
 * Compares contact data after bringing both sides to a common form: digits for phone numbers,
 * case-folded text for addresses, accent-free words for names. Input that is empty in that form
 * matches nothing, not even itself.
 */
#include "platform/ContactMatching.h"

#include <QRegularExpression>

namespace zarvo::ContactMatching {

// Signs and blanks have no digit value and drop out: "0049 151" becomes "49151". A number of zeros
// only becomes empty.
QString phoneDigits(const QString &number)
{
    QString digits;
    for (const QChar ch : number) {
        const int value = ch.digitValue();
        if (value >= 0)
            digits.append(QChar(u'0' + value));
    }
    qsizetype zeros = 0;
    while (zeros < digits.size() && digits.at(zeros) == u'0')
        ++zeros;
    return digits.mid(zeros);
}

bool samePhoneNumber(const QString &a, const QString &b)
{
    const QString da = phoneDigits(a);
    const QString db = phoneDigits(b);
    if (da.isEmpty() || db.isEmpty())
        return false;
    if (da == db)
        return true;
    const QString &shorter = da.size() < db.size() ? da : db;
    const QString &longer = da.size() < db.size() ? db : da;
    const qsizetype extra = longer.size() - shorter.size();
    // "0151 234567" gives 151234567 and "+49 151 234567" gives 49151234567: nine digits, two
    // extra, and the same ending, so they match.
    return shorter.size() >= 7 && extra <= 3 && longer.endsWith(shorter);
}

namespace {

QString normalisedAddress(const QString &address)
{
    QString trimmed = address.trimmed();
    // Seven is the length of "mailto:"; the second trim removes blanks that followed it.
    if (trimmed.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        trimmed = trimmed.mid(7).trimmed();
    return trimmed.toCaseFolded();
}

// Lower case without accents, so that "José" is found by "jose".
QString foldForSearch(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar ch : decomposed) {
        if (ch.category() != QChar::Mark_NonSpacing)
            out.append(ch);
    }
    return out.toCaseFolded();
}

// Apostrophes and hyphens separate too, so "O'Brien-Smith" gives "o", "brien" and "smith".
QStringList words(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,.;:()\"'-]+"));
    return foldForSearch(text).split(separators, Qt::SkipEmptyParts);
}

} // namespace

bool sameEmailAddress(const QString &a, const QString &b)
{
    const QString na = normalisedAddress(a);
    return !na.isEmpty() && na == normalisedAddress(b);
}

bool matchesName(const Contact &contact, const QString &query)
{
    const QStringList wanted = words(query);
    if (wanted.isEmpty())
        return false;
    QStringList held;
    for (const QString *field :
        { &contact.givenName, &contact.familyName, &contact.nickname, &contact.organizationName })
        held += words(*field);
    // Word order does not matter, and two query words may match the same held word.
    for (const QString &w : wanted) {
        const bool found
            = std::any_of(held.cbegin(), held.cend(), [&w](const QString &h) { return h.startsWith(w); });
        if (!found)
            return false;
    }
    return true;
}

} // namespace zarvo::ContactMatching
