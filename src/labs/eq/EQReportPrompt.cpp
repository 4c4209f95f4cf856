/*
 * Builds the text of a report request. `make` joins the fixed instruction to an indented JSON
 * block from `dataObject`, which embeds the figures of `sampleSummary`. Messages are used in the
 * order given, so the caller must pass them oldest first for the first and last dates to be right.
 * `systemInstruction` stands apart and is not part of what `make` returns.
 */
#include "labs/eq/EQReportPrompt.h"

#include "core/Graphemes.h"
#include "core/IsoDate.h"
#include "labs/eq/EQContextDepthText.h"
#include "labs/eq/EQPreset.h"

#include <algorithm>

namespace zarvo::EQReportPrompt {

namespace {

std::string utf8(const QString &text)
{
    // nlohmann::json keeps strings as UTF-8 in `std::string`, and `toStdString` gives exactly that
    // encoding.
    return text.toStdString();
}

std::string isoSeconds(const QDateTime &when)
{
    return utf8(IsoDate::format(when, IsoDate::Precision::Seconds));
}

} // namespace

QString systemInstruction()
{
    return QStringLiteral("You write relationship reflection reports from selected text excerpts. You never send messages.");
}

QString instructionText(const QString &displayName)
{
    // Each entry becomes one line and an empty entry a blank line. An entry continued with `+`
    // stays a single line, which is how the name gets into a heading and into the sentence about
    // bids.
    QStringList lines {
        QStringLiteral("You are helping the user reflect on a private text thread with emotional intelligence, "
                       "humility, and practical care."),
        QString(),
        QStringLiteral("The goal is not to diagnose the relationship. The goal is to help the user notice concrete "
                       "patterns and choose a thoughtful next move."),
        QString(),
        QStringLiteral("Use these Hearthwise research lenses:"),
        QStringLiteral("- Closeness is built through chosen time, reciprocal disclosure, responsiveness, and mutual care."),
        QStringLiteral("- Volume is not closeness. Logistics, parenting, errands, and reminders can be care, but they "
                       "are not the whole relationship."),
        QStringLiteral("- A text thread is a lower-bound slice of the relationship. In-person time, shared life, phone "
                       "calls, calendar events, and other channels may be invisible."),
        QStringLiteral("- Relationship type matters. For a spouse, partner, family member, or co-parent, do not "
                       "overread silence, logistics, or short messages as decay because much of the relationship can "
                       "happen off-channel."),
        QStringLiteral("- Look for bids: attempts to get attention, support, play, reassurance, repair, help, "
                       "appreciation, or shared meaning."),
        QStringLiteral("- Look for responsiveness: whether each person answers the emotional content, not only the "
                       "factual request."),
        QStringLiteral("- Compare older, middle, and recent excerpts when the sample allows it. If the evidence is thin "
                       "or skewed, say so plainly."),
        QStringLiteral("- Do not infer loneliness, attachment style, gender norms, culture, intent, or mental health. "
                       "Do not shame either person."),
        QString(),
        QStringLiteral("Write a concise markdown report with exactly these sections:"),
        QString(),
        QStringLiteral("# Short Read"),
        QStringLiteral("2-4 sentences answering the user's question directly."),
        QString(),
        QStringLiteral("## Evidence Quality"),
        QStringLiteral("Say what the sample can and cannot show. Mention if this is a sampled excerpt rather than the "
                       "full relationship."),
        QString(),
        QStringLiteral("## What Seems To Matter To ") + displayName,
        QStringLiteral("Name the recurring needs, values, stressors, delights, or care languages visible in the thread. "
                       "Stay grounded."),
        QString(),
        QStringLiteral("## Bids And Responsiveness"),
        QStringLiteral("Identify bids from ") + displayName
            + QStringLiteral(", bids from the user, and whether the response tends to meet the emotional need or only "
                             "the logistical need."),
        QString(),
        QStringLiteral("## Reciprocity, Care, And Repair"),
        QStringLiteral("Discuss initiation, disclosure, practical support, appreciation, tension, apologies, warmth, "
                       "and repair opportunities. Only include what the evidence supports."),
        QString(),
        QStringLiteral("## What The User Might Be Missing"),
        QStringLiteral("3-5 specific blind spots or opportunities, phrased kindly."),
        QString(),
        QStringLiteral("## 3 Thoughtful Moves"),
        QStringLiteral("Three concrete actions. At least one should be non-text if a richer channel or in-person care "
                       "seems more appropriate."),
        QString(),
        QStringLiteral("Return markdown only. Do not include hidden reasoning."),
        QString(),
        QStringLiteral("Data:"),
    };
    // `join` puts line feeds only between entries; the extra one ends the "Data:" line, so that
    // the JSON block starts on a line of its own.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

int characterCount(const QString &text)
{
    // `QString::size` would count UTF-16 units instead: a thumbs-up emoji with a skin tone is four
    // units but one character here.
    return int(Graphemes::count(text));
}

QString firstCharacters(const QString &text, int count)
{
    // Counts in the same unit as `characterCount`, so a cut does not fall inside an emoji or
    // between a letter and its combining accent.
    return Graphemes::left(text, count);
}

nlohmann::json sampleSummary(const QList<EQMessage> &messages, int totalThreadMessages)
{
    // Lengths are taken from the whole bodies, before `dataObject` shortens them, so the median
    // can be above `kMaxBodyCharacters` although no longer body is sent.
    QList<int> lengths;
    int fromUser = 0;
    for (const EQMessage &m : messages) {
        lengths.append(characterCount(m.body));
        if (m.fromMe)
            ++fromUser;
    }
    std::sort(lengths.begin(), lengths.end());
    const int count = int(messages.size());
    // A list of pairs that each begin with a string becomes a JSON object. The sample counts as an
    // excerpt only when it is smaller than the thread: 40 of 500 gives true, 500 of 500 false. An
    // empty sample gives empty dates and a median of 0, because `first`, `last` and the index need
    // an element. With an even count the upper middle value is taken: lengths 10, 20, 30, 40 give
    // index 2, so 30 and not 25.
    return {
        { "sample_message_count", count },
        { "total_readable_thread_messages", totalThreadMessages },
        { "sample_is_excerpt", count < totalThreadMessages },
        { "sample_first_at", messages.isEmpty() ? std::string() : isoSeconds(messages.first().sentAt) },
        { "sample_last_at", messages.isEmpty() ? std::string() : isoSeconds(messages.last().sentAt) },
        { "sample_from_user_count", fromUser },
        { "sample_from_other_count", count - fromUser },
        { "sample_median_body_chars", lengths.isEmpty() ? 0 : lengths[lengths.size() / 2] },
    };
}

nlohmann::json dataObject(const EQPerson &person, const QString &relationship, EQContextDepth depth,
    const QString &prompt, int totalThreadMessages, const QList<EQMessage> &messages)
{
    // Made an array explicitly, so that an empty sample is written as `[]`; a default-constructed
    // value would be written as `null`.
    nlohmann::json rows = nlohmann::json::array();
    // The other side is labelled with the same display name as the "person" field and the
    // question, which lets the model connect them. A body over 600 characters is cut without any
    // mark in the text.
    for (const EQMessage &m : messages)
        rows.push_back({ { "from", m.fromMe ? std::string("me") : utf8(person.displayName) },
            { "sent_at", isoSeconds(m.sentAt) }, { "body", utf8(firstCharacters(m.body, kMaxBodyCharacters)) } });
    // The placeholder in the question is filled here, so callers pass the prompt with `{person}`
    // still in it. The thread total stands both here and inside the summary, from the same
    // argument.
    return {
        { "person", utf8(person.displayName) },
        { "relationship_to_user", utf8(relationship) },
        { "context_depth", utf8(EQContextDepthText::label(depth)) },
        { "context_depth_note", utf8(EQContextDepthText::note(depth)) },
        { "total_readable_thread_messages", totalThreadMessages },
        { "excerpt_messages_sent_to_model", int(messages.size()) },
        { "sample_summary", sampleSummary(messages, totalThreadMessages) },
        { "question", utf8(EQPreset::filledIn(prompt, person.displayName)) },
        { "messages", rows },
    };
}

QString make(const EQPerson &person, const QString &relationship, EQContextDepth depth, const QString &prompt,
    int totalThreadMessages, const QList<EQMessage> &messages)
{
    QString block;
    try {
        // Indents by two spaces and leaves non-ASCII characters as UTF-8 instead of escaping them.
        // Strict handling throws when a string is not valid UTF-8.
        block = QString::fromStdString(dataObject(person, relationship, depth, prompt, totalThreadMessages, messages)
                                           .dump(2, ' ', false, nlohmann::json::error_handler_t::strict));
    } catch (const nlohmann::json::exception &) {
        // If writing the JSON fails, the instruction is followed by an empty object and the
        // exception does not reach the caller.
        block = QStringLiteral("{}");
    }
    return instructionText(person.displayName) + block;
}

} // namespace zarvo::EQReportPrompt
