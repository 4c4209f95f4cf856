/*
 * Turns the numbers of one profile into the Markdown text of a voice guide. renderVoice collects
 * the text line by line in a list, with percentLabel for the shares and tokenList for counted
 * words, then joins the list with line feeds. The first part states the measured values; the
 * second gives drafting advice, some of it chosen by thresholds over the same shares.
 */
#include "textingstyle/VadivozArireVoiceRenderer.h"

#include <QStringList>

#include <cmath>

namespace zarvo::VadivozArireBuilder {

QString percentLabel(double share)
{
    // A share of 0.125 gives 12.5 and so "13%"; 0.004 gives "0%", so a share that is not zero can
    // still read as none.
    return QString::number(qint64(std::round(share * 100.0))) + QLatin1Char('%');
}

QString tokenList(const QList<VadivozArireProfile::TokenCount> &tokens, const QString &prefix)
{
    // The prefix goes too when there are no tokens, so a caller can put its full stop straight
    // after: an empty list of openers gives "- Common safe openers."
    if (tokens.isEmpty())
        return {};
    QStringList items;
    for (const VadivozArireProfile::TokenCount &token : tokens)
        items.append(token.token + QStringLiteral(" (") + QString::number(token.count) + QLatin1Char(')'));
    return prefix + items.join(QStringLiteral(", "));
}

QString renderVoice(const VadivozArireProfile &p)
{
    const auto n = [](int value) { return QString::number(value); };
    QStringList lines;
    lines << QStringLiteral("# ") + p.display_name << QString();
    lines << QStringLiteral("- Generated: ") + p.generated_at;
    lines << QStringLiteral("- Sample: ") + n(p.sample_size) + QStringLiteral(" sent iMessages, ") + p.window_start
            + QStringLiteral(" to ") + p.window_end;
    lines << QStringLiteral("- Privacy: aggregate-only; no raw message bodies are stored here.");
    if (!p.warnings.isEmpty())
        lines << QStringLiteral("- Caveat: ") + p.warnings.join(QLatin1Char(' '));
    lines << QString() << QStringLiteral("## Voice fingerprint") << QString();
    lines << QStringLiteral("- Typical message length: median ") + n(p.length.median)
            + QStringLiteral(" chars (middle range ") + n(p.length.p25) + QLatin1Char('-') + n(p.length.p75)
            + QStringLiteral(").");
    lines << QStringLiteral("- Short messages under 20 chars: ") + percentLabel(p.length.pct_under_20)
            + QLatin1Char('.');
    lines << QStringLiteral("- Lowercase starts: ") + percentLabel(p.capitalization.pct_lowercase_start)
            + QStringLiteral("; all-lowercase messages: ") + percentLabel(p.capitalization.pct_all_lowercase)
            + QLatin1Char('.');
    lines << QStringLiteral("- Endings: no punctuation ") + percentLabel(p.punctuation.pct_ending_none)
            + QStringLiteral(", periods ") + percentLabel(p.punctuation.pct_ending_period)
            + QStringLiteral(", questions ") + percentLabel(p.punctuation.pct_ending_question)
            + QStringLiteral(", exclamation ") + percentLabel(p.punctuation.pct_ending_exclaim) + QLatin1Char('.');
    // The token prefix brings its own semicolon, so without common emoji the sentence ends after
    // "of messages".
    lines << QStringLiteral("- Emoji appears in ") + percentLabel(p.emoji.pct_messages_with_emoji)
            + QStringLiteral(" of messages") + tokenList(p.emoji.top, QStringLiteral("; common emoji: "))
            + QLatin1Char('.');
    lines << QStringLiteral("- Common shorthand") + tokenList(p.abbreviations, QStringLiteral(": ")) + QLatin1Char('.');
    lines << QStringLiteral("- Common safe openers") + tokenList(p.openers, QStringLiteral(": ")) + QLatin1Char('.');
    lines << QStringLiteral("- Common safe closers") + tokenList(p.closers, QStringLiteral(": ")) + QLatin1Char('.');
    lines << QStringLiteral("- Burst pattern: median ") + n(p.bursts.median_messages_per_burst)
            + QStringLiteral(" message(s), p75 ") + n(p.bursts.p75_messages_per_burst)
            + QStringLiteral(", grouped within ") + n(p.bursts.burst_definition_minutes) + QStringLiteral(" minutes.");
    lines << QString() << QStringLiteral("## Drafting defaults") << QString();
    lines << QStringLiteral("- Use this profile as style guidance; fresh thread context should override it.");
    lines << QStringLiteral("- Aim near ") + n(p.length.median)
            + QStringLiteral(" characters unless the conversation calls for more.");
    // The threshold is tested on the raw share, not on the rounded label: 0.496 is shown above as
    // 50% but does not bring in this line.
    if (p.capitalization.pct_lowercase_start >= 0.5)
        lines << QStringLiteral("- Lowercase openings are normal for this user; do not over-polish capitalization.");
    // At most one of these two lines is added; with both shares at 0.5 the one about no
    // punctuation wins.
    if (p.punctuation.pct_ending_none >= 0.5)
        lines << QStringLiteral("- Prefer no terminal punctuation for casual drafts.");
    else if (p.punctuation.pct_ending_period >= 0.5)
        lines << QStringLiteral("- Period endings are normal for this user.");
    // From 0.1 up to but not including 0.3 neither line is added, and the measured share above
    // stands without advice.
    if (p.emoji.pct_messages_with_emoji < 0.1)
        lines << QStringLiteral("- Use emoji rarely unless the thread already uses it.");
    else if (p.emoji.pct_messages_with_emoji >= 0.3)
        lines << QStringLiteral("- Emoji is part of the voice; use lightly and match the thread.");
    // The empty string added last makes the join end with a line feed.
    lines << QStringLiteral("- Never send automatically. Stage a draft for user approval.") << QString();
    return lines.join(QLatin1Char('\n'));
}

} // namespace zarvo::VadivozArireBuilder
