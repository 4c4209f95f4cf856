/*
 * Converts between an argument list and the text of an Exec key, which has two layers of escaping.
 * Writing quotes each argument and then escapes the joined line as a key-file string; reading
 * undoes the string escapes first and then splits the result into arguments. The order matters,
 * because both layers use the backslash. Either direction gives up on the whole value at the first
 * thing it can't represent or understand, so callers never get a partial list.
 */
#include "platform/DesktopEntryExec.h"

namespace zarvo::DesktopEntryExec {

namespace {

// Tab, line feed and carriage return pass because escapeStringValue() has an escape for each of
// them.
bool isForbiddenControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0x7f;
}

// Quotes are written even around an empty argument, which would otherwise vanish between two
// blanks. For example, a$b 5% becomes "a\$b 5%%".
QString quoteArgument(const QString &arg)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    out += '"';
    return out;
}

// Backslashes added by the quoting are doubled here, so an argument a$b, quoted as "a\$b", stands
// in the file as "a\\$b".
QString escapeStringValue(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::optional<QString> unescapeStringValue(const QString &raw)
{
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash at the very end escapes nothing, so the value is malformed.
        if (++i >= raw.size())
            return std::nullopt;
        switch (raw[i].unicode()) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

} // namespace

std::optional<QString> format(const QStringList &arguments)
{
    QStringList quoted;
    for (const QString &arg : arguments) {
        for (const QChar c : arg) {
            if (isForbiddenControl(c))
                return std::nullopt;
        }
        quoted << quoteArgument(arg);
    }
    return escapeStringValue(quoted.join(' '));
}

std::optional<QStringList> parse(const QString &rawValue)
{
    const auto value = unescapeStringValue(rawValue);
    if (!value)
        return std::nullopt;
    QStringList args;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    bool onlyFieldCode = false; // the argument so far is a single field code
    // Ends the current argument. One that was begun but has no text is kept, so "" yields an empty
    // argument, while a lone %f yields none. Between arguments it adds nothing, so runs of blanks
    // are harmless.
    auto finish = [&] {
        if (inArgument && !onlyFieldCode)
            args << current;
        current.clear();
        inArgument = false;
        onlyFieldCode = false;
    };
    const QString &v = *value;
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v[i];
        if (quoted) {
            if (c == '"') {
                // The argument stays open after the closing quote, so "a"b is read as the single
                // argument ab.
                quoted = false;
            } else if (c == '\\') {
                if (++i >= v.size())
                    return std::nullopt;
                const QChar e = v[i];
                if (e != '"' && e != '`' && e != '$' && e != '\\')
                    return std::nullopt;
                current += e;
            } else if (c == '%') {
                // Within quotes only the doubled percent sign is accepted; a field code there
                // makes the whole value malformed.
                if (++i >= v.size() || v[i] != '%')
                    return std::nullopt;
                current += '%';
            } else {
                current += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n') {
            finish();
            continue;
        }
        if (c == '"') {
            inArgument = true;
            onlyFieldCode = false;
            quoted = true;
            continue;
        }
        if (c == '%') {
            if (++i >= v.size())
                return std::nullopt;
            const QChar code = v[i];
            if (code == '%') {
                current += '%';
                onlyFieldCode = false;
                inArgument = true;
                continue;
            }
            if (!QStringLiteral("fFuUdDnNickvm").contains(code))
                return std::nullopt;
            // Only a code that starts an argument marks it for dropping. In --file=%f the argument
            // is already open, so --file= remains; in %fx the following x clears the mark and
            // leaves x.
            if (!inArgument)
                onlyFieldCode = true;
            inArgument = true;
            continue;
        }
        current += c;
        inArgument = true;
        onlyFieldCode = false;
    }
    // The text ended inside a quoted argument.
    if (quoted)
        return std::nullopt;
    finish();
    return args;
}

} // namespace zarvo::DesktopEntryExec
