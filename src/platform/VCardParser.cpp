/*
 * Turns vCard bytes into contacts in stages: unfold joins physical lines into logical ones,
 * parseLine cuts each into a Property whose value is still raw, and buildContact decodes the
 * collected properties once a card's END line arrives. parse drives this line by line, tracking
 * whether it is inside a card, how deep embedded cards go and how large the card has grown.
 * Decoding waits until buildContact because each field splits its text differently, and escapes
 * may be resolved only after the bytes have become text. Cards with the same identifier are folded
 * together by mergeInto, so input order decides which values win.
 */
#include "platform/VCardParser.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMultiHash>
#include <QRegularExpression>
#include <QStringDecoder>

namespace zarvo::VCardParser {

namespace {

struct Property {
    QByteArray group; // upper-cased, empty when none
    QByteArray name; // upper-cased
    // A parameter may occur more than once, so TEL;TYPE=HOME;TYPE=VOICE keeps two TYPE entries.
    // Lookups must use upper-case names, because parseLine stores them that way.
    QMultiHash<QByteArray, QString> params; // upper-cased names; values as written
    QByteArray value; // raw, still escaped and encoded

    bool hasParam(const char *name, const QString &value) const
    {
        const auto values = params.values(name);
        return std::any_of(values.cbegin(), values.cend(),
            [&](const QString &v) { return v.compare(value, Qt::CaseInsensitive) == 0; });
    }
    QString param(const char *name) const { return params.value(name); }
    // Gathers all TYPE entries into one upper-cased list, which the label functions then compare
    // exactly. parseLine has already split unquoted lists; only commas that stood inside quotes
    // are left to split here.
    QStringList types() const
    {
        QStringList out;
        // TYPE="cell,voice" lists several types in one quoted value.
        for (const QString &v : params.values("TYPE")) {
            for (const QString &t : v.split(u',', Qt::SkipEmptyParts))
                out << t.trimmed().toUpper();
        }
        return out;
    }
};

// Tests the alphabet only, not length or padding. An empty line fails, which ends a run of picture
// data, and so does END:VCARD because of its colon.
bool isBase64Line(const QByteArray &line)
{
    if (line.isEmpty())
        return false;
    return std::all_of(line.cbegin(), line.cend(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
            || c == '/' || c == '=' || c == ' ' || c == '\t';
    });
}

// Gives unfold a quick upper-cased view of the name and parameters to search for encoding words.
// It stops at the first colon, quoted or not; parseLine does the exact split later.
QByteArray headOf(const QByteArray &line)
{
    const qsizetype colon = line.indexOf(':');
    return (colon < 0 ? line : line.left(colon)).toUpper();
}

// Physical lines to logical lines: RFC folding (a line starting with a blank continues the
// previous one), quoted-printable soft breaks, and the unindented base64 runs of old exports.
QList<QByteArray> unfold(const QByteArray &data)
{
    QList<QByteArray> physical = data.split('\n');
    for (QByteArray &line : physical) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    QList<QByteArray> logical;
    for (qsizetype i = 0; i < physical.size(); ++i) {
        QByteArray line = physical[i];
        const QByteArray head = headOf(line);
        // The encoding named in the head decides which continuation rules apply below. Without it,
        // an ordinary value ending in "=" would swallow the following line.
        const bool quotedPrintable = head.contains("QUOTED-PRINTABLE");
        const bool base64 = head.contains("BASE64") || head.contains("ENCODING=B");
        while (i + 1 < physical.size()) {
            const QByteArray &next = physical[i + 1];
            if (!next.isEmpty() && (next[0] == ' ' || next[0] == '\t')) {
                // Exactly one blank belongs to the fold; further blanks are content. "NOTE:a"
                // followed by a line of two blanks and "b" becomes "NOTE:a b".
                line += next.mid(1);
            } else if (quotedPrintable && line.endsWith('=')) {
                // The trailing "=" is only a line-break mark, so it goes and the next line is
                // taken whole: "=C3=" and "=A9" join to "=C3=A9". If the joined line ends in "="
                // again, the loop continues.
                line.chop(1);
                line += next;
            } else if (base64 && !next.contains(':') && isBase64Line(next)) {
                line += next;
            } else {
                break;
            }
            // Advances only past lines that were joined, so the outer loop resumes at the first
            // line not yet used.
            ++i;
        }
        logical.append(line);
    }
    return logical;
}

// Splits one logical line into group, name, parameters and raw value. Returns nothing when there
// is no colon outside quotes or no name before it, and parse then leaves the line out of the
// properties.
std::optional<Property> parseLine(const QByteArray &line)
{
    // Name and parameters run up to the first colon outside double quotes.
    qsizetype colon = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    // Zero is refused as well as -1, since a line starting with a colon has no name.
    if (colon <= 0)
        return std::nullopt;
    Property p;
    p.value = line.mid(colon + 1);
    const QByteArray head = line.left(colon);

    QList<QByteArray> parts;
    QByteArray current;
    quoted = false;
    for (char c : head) {
        if (c == '"')
            quoted = !quoted;
        if (c == ';' && !quoted) {
            parts.append(current);
            current.clear();
        } else {
            // Quotes are kept in the part for now; the value loop below needs them to tell a
            // quoted comma from a separating one.
            current += c;
        }
    }
    parts.append(current);

    QByteArray name = parts.takeFirst().trimmed().toUpper();
    // "item1.TEL" gives group ITEM1 and name TEL. The group is what later ties a number to its
    // X-ABLabel line.
    if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0) {
        p.group = name.left(dot);
        name = name.mid(dot + 1);
    }
    if (name.isEmpty())
        return std::nullopt;
    p.name = name;

    for (const QByteArray &raw : parts) {
        const qsizetype eq = raw.indexOf('=');
        QByteArray pname = eq < 0 ? QByteArray() : raw.left(eq).trimmed().toUpper();
        const QByteArray pvalue = eq < 0 ? raw.trimmed() : raw.mid(eq + 1);
        if (eq < 0) {
            // Bare parameters of old exports: an encoding word or a type word.
            const QByteArray upper = pvalue.toUpper();
            // "TEL;CELL:..." is stored as TYPE=CELL and "PHOTO;BASE64:..." as ENCODING=BASE64, so
            // later code needs to look in one place only for either spelling.
            pname = (upper == "QUOTED-PRINTABLE" || upper == "BASE64" || upper == "8BIT" || upper == "7BIT")
                ? QByteArray("ENCODING")
                : QByteArray("TYPE");
        }
        // Values are separated by commas outside quotes; quotes are removed.
        QString value;
        bool inQuotes = false;
        const QString text = QString::fromUtf8(pvalue);
        for (const QChar ch : text) {
            if (ch == u'"') {
                inQuotes = !inQuotes;
            } else if (ch == u',' && !inQuotes) {
                p.params.insert(pname, value.trimmed());
                value.clear();
            } else {
                value += ch;
            }
        }
        // Stores the last or only value. "TYPE=home,voice" thus yields two entries, while the same
        // list in quotes yields one entry containing the comma.
        p.params.insert(pname, value.trimmed());
    }
    return p;
}

// Replaces each "=" and its two hex digits with one byte. Output is not scanned again, so "=3D41"
// becomes "=41" and not "A". An "=" without two valid digits after it is kept as it stands.
QByteArray decodeQuotedPrintable(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '=' && i + 2 < in.size()) {
            bool ok = false;
            const int byte = in.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += static_cast<char>(byte);
                i += 2;
                continue;
            }
        }
        out += in[i];
    }
    return out;
}

// Undoes quoted-printable only. Base64 values pass through unchanged; decodePhoto handles those
// itself.
QByteArray decodedBytes(const Property &p)
{
    if (p.hasParam("ENCODING", QStringLiteral("QUOTED-PRINTABLE")))
        return decodeQuotedPrintable(p.value);
    return p.value;
}

// The transfer encoding must come off first, because CHARSET describes the bytes underneath it:
// with ISO-8859-1, "caf=E9" becomes the byte E9 and then "é".
QString decodedText(const Property &p)
{
    const QByteArray bytes = decodedBytes(p);
    const QString charset = p.param("CHARSET").toLower();
    if (!charset.isEmpty() && charset != u"utf-8" && charset != u"utf8") {
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
        // The decoder does not know this charset. Latin-1 maps each byte to some character,
        // whereas reading such bytes as UTF-8 would turn accented letters into replacement
        // characters.
        if (charset.startsWith(u"iso-8859") || charset.startsWith(u"windows-125"))
            return QString::fromLatin1(bytes);
    }
    return QString::fromUtf8(bytes);
}

// Splits at unescaped separators and resolves the escapes in each piece.
QStringList splitEscaped(const QString &text, QChar separator)
{
    QStringList out;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // Escapes and separators are handled in the same pass, so an escaped separator stays in
        // its piece: "a\;b;c" split at ";" gives "a;b" and "c". An escaped backslash followed by
        // "n" stays a backslash and an "n". A lone backslash at the very end is kept.
        if (ch == u'\\' && i + 1 < text.size()) {
            const QChar next = text[++i];
            current += (next == u'n' || next == u'N') ? QChar(u'\n') : next;
        } else if (ch == separator) {
            out << current;
            current.clear();
        } else {
            current += ch;
        }
    }
    // The last piece is added even when empty, so the result has at least one element.
    out << current;
    return out;
}

// Reuses the escape handling above with the null character as separator, which leaves ordinary
// text in one piece.
QString unescaped(const QString &text)
{
    return splitEscaped(text, QChar()).join(QString());
}

// Strips the "_$!<" and ">!$_" wrapper, four characters on each side, and maps well-known words to
// the shared labels. Other labels come back trimmed but otherwise as the user spelled them.
QString unwrapLabel(const QString &raw)
{
    QString label = raw.trimmed();
    if (label.startsWith(QLatin1String("_$!<")) && label.endsWith(QLatin1String(">!$_")))
        label = label.mid(4, label.size() - 8).trimmed();
    static const QHash<QString, QString> known = {
        { QStringLiteral("mobile"), ContactLabels::mobile },
        { QStringLiteral("cell"), ContactLabels::mobile },
        { QStringLiteral("iphone"), ContactLabels::iPhone },
        { QStringLiteral("home"), ContactLabels::home },
        { QStringLiteral("work"), ContactLabels::work },
        { QStringLiteral("main"), ContactLabels::main },
        { QStringLiteral("other"), ContactLabels::other },
        { QStringLiteral("homefax"), ContactLabels::homeFax },
        { QStringLiteral("workfax"), ContactLabels::workFax },
        { QStringLiteral("pager"), ContactLabels::pager },
        { QStringLiteral("anniversary"), ContactLabels::anniversary },
    };
    // Case and spaces are ignored for the lookup only, so "Home Fax" and "HomeFAX" both find the
    // home fax label.
    const QString key = label.toLower().remove(u' ');
    return known.value(key, label);
}

// Picks one label from several types, so the order of the tests is the rule. FAX comes before HOME
// and WORK so that WORK,FAX becomes a work fax, and CELL comes before them so that CELL,WORK
// becomes mobile. A null string means no type matched.
QString phoneLabel(const QStringList &types)
{
    const auto has = [&types](const char *t) { return types.contains(QLatin1String(t)); };
    if (has("IPHONE"))
        return ContactLabels::iPhone;
    if (has("FAX"))
        return has("WORK") ? ContactLabels::workFax : ContactLabels::homeFax;
    if (has("CELL") || has("MOBILE"))
        return ContactLabels::mobile;
    if (has("PAGER"))
        return ContactLabels::pager;
    if (has("MAIN"))
        return ContactLabels::main;
    if (has("HOME"))
        return ContactLabels::home;
    if (has("WORK"))
        return ContactLabels::work;
    if (has("OTHER"))
        return ContactLabels::other;
    return QString();
}

QString emailLabel(const QStringList &types)
{
    if (types.contains(QLatin1String("HOME")))
        return ContactLabels::home;
    if (types.contains(QLatin1String("WORK")))
        return ContactLabels::work;
    if (types.contains(QLatin1String("OTHER")))
        return ContactLabels::other;
    return QString();
}

// Returns the picture bytes, or nothing when the value is a link, is malformed, is empty or
// exceeds cap. A data: URI states its own encoding and needs no ENCODING parameter.
std::optional<QByteArray> decodePhoto(const Property &p, qsizetype cap)
{
    QByteArray value = p.value.trimmed();
    std::optional<QByteArray> decoded;
    if (value.startsWith("data:") || value.startsWith("DATA:")) {
        const qsizetype comma = value.indexOf(',');
        if (comma < 0)
            return std::nullopt;
        // In "data:image/jpeg;base64,AAAA" the text between "data:" and the comma is
        // "image/jpeg;base64". Without the ";base64" ending, the payload is percent-encoded.
        const QByteArray meta = value.mid(5, comma - 5).toLower();
        const QByteArray payload = value.mid(comma + 1);
        if (meta.endsWith(";base64")) {
            value = payload;
        } else {
            decoded = QByteArray::fromPercentEncoding(payload);
        }
    } else if (p.hasParam("ENCODING", QStringLiteral("QUOTED-PRINTABLE"))) {
        decoded = decodeQuotedPrintable(value);
    } else if (!p.hasParam("ENCODING", QStringLiteral("B"))
        && !p.hasParam("ENCODING", QStringLiteral("BASE64"))) {
        return std::nullopt; // a link to elsewhere, or no stated encoding
    }
    if (!decoded) {
        // Blanks left over from old exports must go first, because the strict decoding below fails
        // on any character outside the alphabet.
        value.replace(' ', QByteArray()).replace('\t', QByteArray());
        // Four characters carry three bytes, so this estimates the size before any memory is spent
        // on decoding. The 3 spare bytes allow for padding: with a cap of 6, 12 characters (9
        // bytes at most) still pass and 16 do not. The exact check follows after decoding.
        if (value.size() / 4 * 3 > cap + 3)
            return std::nullopt;
        auto result = QByteArray::fromBase64Encoding(value, QByteArray::AbortOnBase64DecodingErrors);
        if (!result)
            return std::nullopt;
        decoded = *result;
    }
    if (decoded->isEmpty() || decoded->size() > cap)
        return std::nullopt;
    return decoded;
}

std::optional<Contact> buildContact(
    const QList<Property> &props, const QByteArray &cardText, const VCardParseLimits &limits)
{
    Contact c;
    // Labels are collected in a pass of their own because an X-ABLabel line may come after the
    // property it names.
    QHash<QByteArray, QString> groupLabels;
    for (const Property &p : props) {
        if (p.name == "X-ABLABEL" && !p.group.isEmpty())
            groupLabels.insert(p.group, unwrapLabel(unescaped(decodedText(p))));
    }
    // A label given through the group beats the one derived from TYPE. Properties without a group
    // skip the lookup result.
    const auto labelFor = [&](const Property &p, const QString &fromTypes) {
        const auto it = groupLabels.constFind(p.group);
        return (!p.group.isEmpty() && it != groupLabels.cend()) ? *it : fromTypes;
    };

    QString fullName;
    bool nameSeen = false;
    bool photoSeen = false;
    for (const Property &p : props) {
        const QByteArray &n = p.name;
        if (n == "UID") {
            if (c.identifier.isEmpty())
                c.identifier = unescaped(decodedText(p)).trimmed();
        } else if (n == "N" && !nameSeen) {
            // A flag rather than a test for empty fields, since "N:;Ada" rightly leaves the family
            // name empty. The first N line counts even if it is blank.
            nameSeen = true;
            const QStringList parts = splitEscaped(decodedText(p), u';');
            c.familyName = parts.value(0).trimmed();
            c.givenName = parts.value(1).trimmed();
        } else if (n == "FN" && fullName.isEmpty()) {
            fullName = unescaped(decodedText(p)).trimmed();
        } else if (n == "NICKNAME" && c.nickname.isEmpty()) {
            c.nickname = splitEscaped(decodedText(p), u',').value(0).trimmed();
        } else if (n == "ORG" && c.organizationName.isEmpty()) {
            // Only the first component is kept; the units after the semicolon are dropped.
            c.organizationName = splitEscaped(decodedText(p), u';').value(0).trimmed();
        } else if (n == "TEL" && c.phoneNumbers.size() < limits.maxValuesPerCard) {
            QString value = unescaped(decodedText(p)).trimmed();
            // "tel:+1-555-0100;ext=7" becomes "+1-555-0100": the scheme and the URI parameters are
            // cut off.
            if (value.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
                value = value.mid(4).section(u';', 0, 0);
            if (!value.isEmpty())
                c.phoneNumbers.append({ labelFor(p, phoneLabel(p.types())), value });
        } else if (n == "EMAIL" && c.emailAddresses.size() < limits.maxValuesPerCard) {
            QString value = unescaped(decodedText(p)).trimmed();
            if (value.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
                value = value.mid(7);
            if (!value.isEmpty())
                c.emailAddresses.append({ labelFor(p, emailLabel(p.types())), value });
        } else if (n == "BDAY" || n == "X-ALTBDAY") {
            auto date = parseDate(unescaped(decodedText(p)));
            if (!date)
                continue;
            // Some cards write a placeholder year and name it in this parameter. With
            // X-APPLE-OMIT-YEAR=1604, the date 1604-05-17 becomes 17 May without a year. omitOk
            // keeps a missing parameter from being taken as year 0.
            bool omitOk = false;
            const int omitYear = p.param("X-APPLE-OMIT-YEAR").toInt(&omitOk);
            if (omitOk && date->year == omitYear)
                date->year.reset();
            const QString calendar = p.param("CALSCALE").toLower();
            // The calendar decides the field, not the property name: a BDAY with another CALSCALE
            // also lands in nonGregorianBirthday. An X-ALTBDAY that is Gregorian or states no
            // calendar is ignored.
            if (!calendar.isEmpty() && calendar != u"gregorian") {
                if (!c.nonGregorianBirthday)
                    c.nonGregorianBirthday
                        = ContactCalendarDate { calendar, date->year, date->month, date->day };
            } else if (n == "BDAY" && !c.birthday) {
                c.birthday = date;
            }
        } else if ((n == "ANNIVERSARY" || n == "X-ABDATE" || n == "X-ANNIVERSARY")
            && c.dates.size() < limits.maxValuesPerCard) {
            if (const auto date = parseDate(unescaped(decodedText(p)))) {
                // X-ABDATE can hold any kind of date, so only its group label may name it; the
                // other two mean an anniversary by themselves.
                const QString fallback = n == "X-ABDATE" ? QString() : ContactLabels::anniversary;
                c.dates.append({ labelFor(p, fallback), *date });
            }
        } else if (n == "PHOTO" && !photoSeen) {
            if (auto photo = decodePhoto(p, limits.maxPhotoBytes)) {
                c.thumbnailImageData = *photo;
                // Set only after a successful decode, so a linked or oversized first picture does
                // not keep a later embedded one from being used.
                photoSeen = true;
            }
        }
    }
    // A card that only names its person in the formatted name keeps that name as the
    // given name, unless the formatted name just repeats the organisation.
    if (c.givenName.isEmpty() && c.familyName.isEmpty() && !fullName.isEmpty()
        && fullName != c.organizationName)
        c.givenName = fullName;
    if (c.identifier.isEmpty()) {
        // The hash covers the unfolded lines, so different folding or line ends give the same
        // identifier, while any edited property gives a new one. 32 hex digits are the first 16
        // bytes of the digest. Identical cards without a UID get the same identifier and are
        // merged.
        c.identifier = QStringLiteral("vcard-")
            + QString::fromLatin1(
                QCryptographicHash::hash(cardText, QCryptographicHash::Sha256).toHex().left(32));
    }
    return c;
}

// Adds what the earlier contact lacks and overwrites nothing it has, so the argument order
// matters. The limit on values applies to each card before merging, not to the merged total.
void mergeInto(Contact &into, const Contact &from)
{
    for (const auto &v : from.phoneNumbers) {
        if (!into.phoneNumbers.contains(v))
            into.phoneNumbers.append(v);
    }
    for (const auto &v : from.emailAddresses) {
        if (!into.emailAddresses.contains(v))
            into.emailAddresses.append(v);
    }
    for (const auto &v : from.dates) {
        if (!into.dates.contains(v))
            into.dates.append(v);
    }
    // Each name field is filled on its own, so a merged contact may take its given name from one
    // card and its nickname from another.
    for (auto [mine, theirs] :
        { std::pair { &into.givenName, &from.givenName }, { &into.familyName, &from.familyName },
            { &into.nickname, &from.nickname }, { &into.organizationName, &from.organizationName } }) {
        if (mine->isEmpty())
            *mine = *theirs;
    }
    if (!into.birthday)
        into.birthday = from.birthday;
    if (!into.nonGregorianBirthday)
        into.nonGregorianBirthday = from.nonGregorianBirthday;
    if (into.thumbnailImageData.isEmpty())
        into.thumbnailImageData = from.thumbnailImageData;
}

} // namespace

std::optional<ContactDate> parseDate(const QString &raw)
{
    QString text = raw.trimmed();
    if (const qsizetype t = text.indexOf(u'T'); t >= 0)
        text.truncate(t);
    // The three alternatives fill groups 1-2, 3-5 or 6-8, and the code below relies on this
    // numbering. Dashes must be used throughout or not at all, so "1985-0412" does not match.
    static const QRegularExpression pattern(
        QStringLiteral("^(?:--(\\d{2})-?(\\d{2})|(\\d{4})(\\d{2})(\\d{2})|(\\d{4})-(\\d{2})-(\\d{2}))$"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    ContactDate date;
    if (m.capturedLength(1)) {
        date.month = m.captured(1).toInt();
        date.day = m.captured(2).toInt();
    } else {
        // "19850412" fills groups 3 to 5 and "1985-04-12" groups 6 to 8; base is the group holding
        // the year.
        const int base = m.capturedLength(3) ? 3 : 6;
        date.year = m.captured(base).toInt();
        date.month = m.captured(base + 1).toInt();
        date.day = m.captured(base + 2).toInt();
    }
    // Month and day are checked separately against fixed ranges; the length of the particular
    // month is not considered.
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31)
        return std::nullopt;
    return date;
}

VCardParseResult parse(const QByteArray &input, const VCardParseLimits &limits)
{
    VCardParseResult result;
    QByteArray data = input;
    // A byte order mark would stick to the first line, which would then not equal BEGIN:VCARD, and
    // the first card would be lost.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);

    // Maps an identifier to its position in result.contacts. Positions stay valid because contacts
    // are only ever appended.
    QHash<QString, qsizetype> indexById;
    bool inCard = false;
    int nested = 0;
    bool tooLarge = false;
    qsizetype cardBytes = 0;
    QByteArray cardText;
    QList<Property> props;
    int cardsSeen = 0;

    for (const QByteArray &line : unfold(data)) {
        if (line.trimmed().isEmpty())
            continue;
        const QByteArray upper = line.trimmed().toUpper();
        const bool begin = upper == "BEGIN:VCARD";
        const bool end = upper == "END:VCARD";
        if (!inCard) {
            if (begin) {
                inCard = true;
                nested = 0;
                tooLarge = false;
                cardBytes = 0;
                cardText.clear();
                props.clear();
            }
            continue;
        }
        if (begin) {
            ++nested; // an embedded card (an old "AGENT" value): its lines are not ours
            continue;
        }
        if (end && nested > 0) {
            --nested;
            continue;
        }
        if (end) {
            inCard = false;
            // The counter comes first in the condition so that oversized cards count towards
            // maxCards too; after "||" it would be skipped for them.
            if (++cardsSeen > limits.maxCards || tooLarge) {
                ++result.skippedCards;
                continue;
            }
            const auto contact = buildContact(props, cardText, limits);
            if (!contact) {
                ++result.skippedCards;
                continue;
            }
            if (const auto it = indexById.constFind(contact->identifier); it != indexById.cend()) {
                mergeInto(result.contacts[*it], *contact);
            } else {
                indexById.insert(contact->identifier, result.contacts.size());
                result.contacts.append(*contact);
            }
            continue;
        }
        if (nested > 0 || tooLarge)
            continue;
        // The extra 1 stands for the line break added to cardText below.
        cardBytes += line.size() + 1;
        if (cardBytes > limits.maxCardBytes) {
            // The collected data is dropped at once to bound memory, but reading goes on so that
            // the card's END line is still recognised and the next card starts cleanly.
            tooLarge = true;
            props.clear();
            cardText.clear();
            continue;
        }
        // Lines that parseLine rejects are included too, so they still influence a hashed
        // identifier.
        cardText += line;
        cardText += '\n';
        if (auto p = parseLine(line))
            props.append(std::move(*p));
    }
    if (inCard)
        ++result.skippedCards; // cut off before its end
    return result;
}

} // namespace zarvo::VCardParser
