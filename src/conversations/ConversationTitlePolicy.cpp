/*
 * Chooses the title of a conversation row by comparing names as text, keeping no state between
 * calls. The chat's own name and the contact's name are first cleaned, then split into parts and
 * folded, and the contact's name wins only when it extends the other. A group title is built from
 * the participants, each looked up in the resolver that the caller passes in.
 */
#include "conversations/ConversationTitlePolicy.h"

#include <QLocale>
#include <QRegularExpression>

namespace zarvo {

namespace {

bool isNameSeparator(QChar c)
{
    return c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('_');
}

// Case- and diacritic-insensitive form for comparing names, trimmed.
QString fold(const QString &name)
{
    // Decomposing splits an accented letter into its base letter and its marks, so dropping the
    // marks leaves the base: "É" ends up as "e".
    const QString decomposed = name.normalized(QString::NormalizationForm_D);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            stripped.append(c);
    }
    return QLocale().toLower(stripped.normalized(QString::NormalizationForm_C)).trimmed();
}

} // namespace

std::optional<QString> ConversationTitlePolicy::cleanDisplayName(const std::optional<QString> &name)
{
    if (!name)
        return std::nullopt;
    const QString cleaned = name->simplified();
    if (cleaned.isEmpty())
        return std::nullopt;
    return cleaned;
}

QStringList ConversationTitlePolicy::nameParts(const QString &name)
{
    QStringList parts;
    QString current;
    for (QChar c : name) {
        if (isNameSeparator(c)) {
            if (!current.isEmpty())
                parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    // The last piece has no separator after it, so the loop has not added it yet.
    if (!current.isEmpty())
        parts.append(current);
    return parts;
}

bool ConversationTitlePolicy::shouldPreferResolvedName(const QString &chatName, const QString &resolvedName)
{
    const QStringList chatParts = nameParts(chatName);
    const QStringList resolvedParts = nameParts(resolvedName);
    // With as many parts as the contact's name, the chat name stays: "Anna Lee" holds against
    // "Anna Smith", while "Anna" goes on to the checks below.
    if (chatParts.isEmpty() || chatParts.size() >= resolvedParts.size())
        return false;
    if (fold(resolvedName).startsWith(fold(chatName) + QLatin1Char(' ')))
        return true;
    // Catches names that differ in their separators: "Mary-Jane" is no prefix of "Mary Jane
    // Smith", but both start with the part "mary".
    return fold(chatParts.first()) == fold(resolvedParts.first());
}

QString ConversationTitlePolicy::preferredDisplayTitle(const std::optional<QString> &chatName,
    const std::optional<QString> &resolvedName, const QString &fallback)
{
    const std::optional<QString> chat = cleanDisplayName(chatName);
    const std::optional<QString> resolved = cleanDisplayName(resolvedName);
    if (!chat)
        return resolved ? *resolved : fallback;
    if (resolved && shouldPreferResolvedName(*chat, *resolved))
        return *resolved;
    return *chat;
}

QString ConversationTitlePolicy::groupTitle(
    const QStringList &participants, const ContactNameResolver &resolver)
{
    QStringList labels;
    for (qsizetype i = 0; i < participants.size() && i < 3; ++i) {
        const QString &handle = participants[i];
        if (const std::optional<QString> name = resolver.name(handle)) {
            const QStringList pieces = name->split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // A name of nothing but spaces has no pieces, and first() needs at least one.
            labels.append(pieces.isEmpty() ? *name : pieces.first());
        } else {
            labels.append(handle);
        }
    }
    QString title = labels.join(QStringLiteral(", "));
    if (participants.size() > 3)
        title += QStringLiteral(" +") + QString::number(participants.size() - 3);
    return title;
}

} // namespace zarvo
