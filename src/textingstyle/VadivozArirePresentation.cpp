/*
 * Turns stored profile values and guide markdown into display text, and assembles the prompt a
 * user hands to an assistant. The functions share no state beyond one compiled pattern and do not
 * call each other. Input that cannot be read as expected comes back as a plain fallback: the
 * stored text, a given title or "0%".
 */
#include "textingstyle/VadivozArirePresentation.h"

#include "core/IsoDate.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace zarvo::VadivozArirePresentation {

QString percent(double share)
{
    const double rounded = std::round(share * 100.0);
    // Must come before the cast, because converting NaN, an infinity or a value beyond the qint64
    // range (about 9.22e18) is undefined. NaN compares false with everything, so the size test
    // alone would let it through.
    if (!std::isfinite(rounded) || std::fabs(rounded) > 9.0e18)
        return QStringLiteral("0%");
    return QString::number(qint64(rounded)) + QLatin1Char('%');
}

QString shortDate(const QString &iso)
{
    // A dot is taken as the sign of fractional seconds, and the text is returned before the parser
    // sees it.
    if (iso.contains(QLatin1Char('.')))
        return iso;
    const std::optional<QDateTime> parsed = IsoDate::parse(iso);
    if (!parsed)
        return iso;
    // The move to local time comes before the date is taken, since the day can differ: 23:30 UTC
    // falls on the next day at UTC+1.
    return QLocale().toString(parsed->toLocalTime().date(), QLocale::ShortFormat);
}

QString scopeLabel(const QString &scope)
{
    if (scope == QLatin1String("conversation-outbound-imessage"))
        return QStringLiteral("Person-specific");
    if (scope == QLatin1String("person-type-outbound-imessage"))
        return QStringLiteral("People type");
    return scope;
}

// Works line by line on trimmed text, so indentation is lost and an indented heading or bullet is
// recognised like any other.
QString cleanedMarkdownPreview(const QString &markdown, const QString &fallbackTitle)
{
    // Each terminator splits on its own, so "\r\n" leaves an empty piece between its two
    // characters; the blank-line check below drops it.
    static const QRegularExpression newline(QStringLiteral("[\\n\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
    QStringList lines;
    for (const QString &raw : markdown.split(newline)) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        // One leading hash is enough, with or without a space after it. The removal takes out
        // every hash in the line, so "## C# notes" becomes "C notes".
        if (line.startsWith(QLatin1Char('#'))) {
            QString heading = line;
            heading.remove(QLatin1Char('#'));
            heading = heading.trimmed();
            const QString lower = heading.toLower();
            // Compared in lower case, so "Chat-12" matches too. The bracket is left open in the
            // second pattern so that both "[redacted]" and "[redacted name]" are caught.
            lines.append(lower.contains(QLatin1String("chat-")) || lower.contains(QLatin1String("[redacted"))
                    ? fallbackTitle
                    : heading);
        } else if (line.startsWith(QLatin1String("- "))) {
            // The line is already trimmed, so something always follows the marker and the result
            // is never empty.
            lines.append(line.mid(2));
        } else {
            lines.append(line);
        }
    }
    if (lines.isEmpty())
        return fallbackTitle;
    // The limit counts cleaned lines, not source lines, and mid() simply returns the whole list
    // when it holds fewer than eight.
    return lines.mid(0, 8).join(QLatin1Char('\n'));
}

// The match is exact and case-sensitive; an empty or unknown provider takes the second name.
QString providerName(const QString &providerRaw)
{
    return providerRaw == QLatin1String("anthropic") ? QStringLiteral("Claude") : QStringLiteral("ChatGPT");
}

QString textingStylePrompt(std::optional<DraftAssistant> assistant, const QString &baseGuide,
    const QString &baseDirectory, const QString &voiceRoot)
{
    QString assistantLine;
    if (!assistant)
        assistantLine = QStringLiteral(
            "For Claude or Codex: use whichever of MCP tools, local files, or the inline fallback is available in this "
            "session.");
    else if (*assistant == DraftAssistant::Claude)
        assistantLine = QStringLiteral("For Claude: prefer the Zarvo MCP tools if they are available in this session.");
    else
        assistantLine = QStringLiteral(
            "For Codex: prefer reading the local guide files when available; use the MCP tools if they are configured "
            "in this session.");
    // The file names are spelled out here and have to stay equal to kGuideFile and kVoiceFile in
    // VadivozArirePaths. The order, guide first and voice file second, is also the one
    // loadProfilesFromDisk follows.
    const QStringList lines {
        QStringLiteral("Use my Zarvo Style before drafting text messages."),
        QString(),
        assistantLine,
        QString(),
        QStringLiteral("Preferred lookup order:"),
        QStringLiteral("1. If Zarvo MCP tools are available, call `get_texting_style` with `profile: \"base\"`. You may "
                       "also call `list_texting_style_profiles` and use a more specific profile if the user or thread "
                       "clearly identifies one."),
        QStringLiteral("2. If local files are accessible, read the base style guide at:"),
        QStringLiteral("   ") + baseDirectory + QStringLiteral("/GUIDE.md"),
        QStringLiteral("   If that file is missing, fall back to:"),
        QStringLiteral("   ") + baseDirectory + QStringLiteral("/VOICE.md"),
        QStringLiteral("   People-specific and people-type profiles live under:"),
        QStringLiteral("   ") + voiceRoot,
        QStringLiteral("3. If neither MCP nor local files are available, use the inline fallback below."),
        QString(),
        QStringLiteral("Use the style only for tone, length, warmth, punctuation, opener/closer habits, and what to "
                       "avoid. Fresh thread context should override the style when the situation is serious, formal, "
                       "logistical, or emotionally sensitive."),
        QString(),
        QStringLiteral("Hard rule: never send automatically. Only stage drafts for my human approval through Zarvo."),
    };
    QString prompt = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    const QString guide = baseGuide.trimmed();
    // A guide of nothing but whitespace adds no section, which avoids an empty code fence.
    // Otherwise the trimmed guide goes between the fences, each on its own line.
    if (!guide.isEmpty())
        prompt += QStringLiteral("\nInline fallback base style guide:\n```markdown\n") + guide + QStringLiteral("\n```");
    return prompt;
}

} // namespace zarvo::VadivozArirePresentation
