/*
 * Reads guides out of a language model's reply and redacts guide text meant for one. Both parsers
 * start with parseObject, which strips a code fence and parses under a size cap, and then fetch
 * their strings with textMember. A malformed reply comes back as std::nullopt or a skipped entry,
 * so callers need no exception handling for wrong member types.
 */
#include "textingstyle/VadivozArireGuideParsing.h"

#include "core/JsonReader.h"
#include "textingstyle/StyleText.h"

#include <QRegularExpression>
#include <QStringList>

namespace zarvo::VadivozArireGuideParsing {

namespace {

constexpr int kMaxProfileIDCharacters = 80;
constexpr qint64 kMaxReplyBytes = 8 * 1024 * 1024;

std::optional<nlohmann::json> parseObject(const QString &reply)
{
    JsonCaps caps;
    caps.maxBytes = kMaxReplyBytes;
    caps.requireObject = true;
    const QByteArray bytes = stripCodeFence(reply).toUtf8();
    JsonReadResult parsed = JsonReader::parse(bytes, caps);
    if (!parsed)
        return std::nullopt;
    return std::move(*parsed.value);
}

// A member of another type counts as missing; get<std::string>() would throw on it.
std::optional<QString> textMember(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

// Letters, digits, "_" and "-" are accepted, so "type-work_2" passes while an id with a slash, dot
// or space fails.
bool isSafeProfileID(const QString &id)
{
    if (id.isEmpty())
        return false;
    StyleText::Characters characters;
    if (characters.count(id) > kMaxProfileIDCharacters)
        return false;
    for (const char32_t c : id.toUcs4()) {
        if (!StyleText::isAlphanumeric(c) && c != U'_' && c != U'-')
            return false;
    }
    return true;
}

// The whole first line goes, language tag included: "```json", "{}", "```" on three lines gives
// "{}". A missing closing fence is tolerated, and a lone "```" gives an empty string.
QString stripCodeFence(const QString &reply)
{
    const QString trimmed = reply.trimmed();
    if (!trimmed.startsWith(QLatin1String("```")))
        return trimmed;
    QStringList lines = trimmed.split(QRegularExpression(QStringLiteral("\\r\\n|[\\n\\r\\x{2028}\\x{2029}\\x{0085}\\x{000B}\\x{000C}]")));
    lines.removeFirst();
    if (!lines.isEmpty() && lines.back().trimmed() == QLatin1String("```"))
        lines.removeLast();
    return lines.join(QLatin1Char('\n')).trimmed();
}

std::optional<QHash<QString, QString>> parseGuides(const QString &reply)
{
    const std::optional<nlohmann::json> object = parseObject(reply);
    if (!object)
        return std::nullopt;
    const auto list = object->find("guides");
    if (list == object->end() || !list->is_array())
        return std::nullopt;
    // One element that is not an object voids the whole list, whereas an object with a bad id or
    // blank markdown is only skipped below. The result can therefore be an empty hash.
    for (const nlohmann::json &element : *list) {
        if (!element.is_object())
            return std::nullopt;
    }
    QHash<QString, QString> guides;
    for (const nlohmann::json &element : *list) {
        const std::optional<QString> id = textMember(element, "profile_id");
        const std::optional<QString> markdown = textMember(element, "markdown");
        if (!id || !isSafeProfileID(*id) || !markdown || isBlank(*markdown))
            continue;
        guides.insert(*id, *markdown);
    }
    return guides;
}

// Expects the two members at the top level, without a "guides" list, and the id must match
// exactly.
std::optional<QString> parseSingleGuide(const QString &reply, const QString &expectedProfileID)
{
    const std::optional<nlohmann::json> object = parseObject(reply);
    if (!object)
        return std::nullopt;
    const std::optional<QString> id = textMember(*object, "profile_id");
    const std::optional<QString> markdown = textMember(*object, "markdown");
    if (!id || *id != expectedProfileID || !markdown || isBlank(*markdown))
        return std::nullopt;
    return markdown;
}

QString genericTitle(const QString &profileID)
{
    if (profileID == QLatin1String("base"))
        return QStringLiteral("Base texting style");
    if (profileID.startsWith(QLatin1String("type-")))
        return QStringLiteral("People-type style");
    return QStringLiteral("Frequent conversation style");
}

QString sanitizeGuideForLLM(const QString &markdown, const QString &profileID)
{
    static const QRegularExpression email(QStringLiteral("[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,}"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // Needs at least eight characters, first and last being digits: "555-0134" just fits.
    static const QRegularExpression phone(
        QStringLiteral("\\+?\\d[\\d\\s().-]{6,}\\d"), QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression heading(QStringLiteral("^# .*$"),
        QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption);

    QString text = markdown;
    // Emails go first: the phone pattern could otherwise take the digits of an address and leave
    // its domain behind.
    text.replace(email, QStringLiteral("[redacted email]"));
    text.replace(phone, QStringLiteral("[redacted phone]"));
    // Matched after the redactions, because the offsets must refer to the changed text. Only the
    // first "# " line is replaced, and none is added if there is none.
    const QRegularExpressionMatch first = heading.match(text);
    if (first.hasMatch())
        text.replace(first.capturedStart(), first.capturedLength(), QStringLiteral("# ") + genericTitle(profileID));
    return text;
}

} // namespace zarvo::VadivozArireGuideParsing
