/*
 * Turns sent messages into texting-style profiles on disk: one base profile over everything
 * usable, one for each of the busiest conversations, and up to four for kinds of conversation.
 * buildAndWrite reads and filters the messages, refuses a sample that is too small before writing,
 * then builds the three groups in that order, with the last two going through writeProfile. The
 * input order, newest first, is kept through grouping and filtering. Errors are passed up as
 * values, and the first one ends the run while profiles already written stay on disk.
 */
#include "textingstyle/VadivozArireBuildRun.h"

#include "conversations/ContactNameResolver.h"
#include "platform/PlatformWording.h"
#include "textingstyle/StyleText.h"
#include "textingstyle/VadivozArireMeasures.h"
#include "textingstyle/VadivozArireMessageReader.h"
#include "textingstyle/VadivozArirePaths.h"
#include "textingstyle/VadivozArireVoiceFolder.h"
#include "textingstyle/VadivozArireVoiceRenderer.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace zarvo::VadivozArireBuilder {

namespace {

using Summaries = VadivozArireResult<QList<VadivozArireProfileSummary>>;

struct Conversation {
    qint64 chatID = 0;
    QList<VoiceMessage> messages; // sample order, newest first
    double newest = -std::numeric_limits<double>::infinity();
    int participantCount = 1;
    int medianLength = 0;
};

// Seven words times two opening quotes, straight and curly, give 14 prefixes, built once on first
// use.
const QStringList &reactionPrefixes()
{
    static const QStringList prefixes = [] {
        QStringList list;
        for (const char *word : { "Loved", "Liked", "Disliked", "Laughed at", "Emphasized", "Questioned", "Removed" }) {
            list.append(QLatin1String(word) + QStringLiteral(" \""));
            list.append(QLatin1String(word) + QStringLiteral(" \u201C"));
        }
        return list;
    }();
    return prefixes;
}

// Conversations with enough usable messages, in order of first appearance.
QList<Conversation> eligibleConversations(const QList<VoiceMessage> &usable)
{
    QHash<qint64, qsizetype> index;
    QList<Conversation> all;
    for (const VoiceMessage &message : usable) {
        auto it = index.constFind(message.chatID);
        if (it == index.constEnd()) {
            // The index stores a position in the list instead of a pointer, because appending can
            // move the conversations in memory.
            it = index.insert(message.chatID, all.size());
            all.append(Conversation { message.chatID, {}, -std::numeric_limits<double>::infinity(), 1, 0 });
        }
        Conversation &conversation = all[*it];
        conversation.messages.append(message);
        conversation.newest = std::max(conversation.newest, message.date);
        // Takes the largest count seen; the starting value of 1 also lifts a reported 0, so such a
        // chat counts as one-to-one.
        conversation.participantCount = std::max(conversation.participantCount, message.participantCount);
    }
    QList<Conversation> eligible;
    StyleText::Characters characters;
    for (Conversation &conversation : all) {
        if (conversation.messages.size() < kConversationNeeds)
            continue;
        QList<int> lengths;
        // Lengths are in user-perceived characters of the untrimmed text, so a family emoji adds
        // 1.
        for (const VoiceMessage &message : conversation.messages)
            lengths.append(characters.count(message.text));
        std::sort(lengths.begin(), lengths.end());
        conversation.medianLength = roundedPercentile(lengths, 0.5);
        eligible.append(std::move(conversation));
    }
    return eligible;
}

// Busiest first: 40 messages come before 35 whatever their dates, and equal counts are settled by
// the newer last message. The stable sort keeps full ties in order of first appearance, so the
// cut-offs that follow pick the same chats for the same input.
void sortByActivity(QList<Conversation> &conversations)
{
    std::stable_sort(conversations.begin(), conversations.end(), [](const Conversation &a, const Conversation &b) {
        if (a.messages.size() != b.messages.size())
            return a.messages.size() > b.messages.size();
        return a.newest > b.newest;
    });
}

// Builds, renders and writes one profile and gives its summary.
VadivozArireResult<VadivozArireProfileSummary> writeProfile(const QList<VoiceMessage> &messages,
    const QString &profileID, const QString &displayName, const QString &scope, const QDateTime &now)
{
    const VadivozArireProfile profile = buildProfile(messages, profileID, displayName, scope, now);
    // The profile ID doubles as the folder name under the voice root, so a rebuild with the same
    // ID writes to the same place.
    VadivozArireResult<Done> written
        = write(profile, renderVoice(profile), VadivozArirePaths::voiceRoot() + QLatin1Char('/') + profileID);
    if (!written.ok())
        return { std::nullopt, written.error };
    // Names are resolved after the write and only for the summary; the written profile keeps the
    // display name it was built with.
    const ContactNameResolver names = ContactNameResolver::load();
    VadivozArireProfileSummary summary;
    summary.id = profile.profile_id;
    summary.displayName
        = names.resolveProfileDisplayName(profile.display_name, profile.participant_handles.value_or(QStringList()));
    summary.scope = profile.scope;
    summary.sampleSize = profile.sample_size;
    summary.windowStart = profile.window_start;
    summary.windowEnd = profile.window_end;
    summary.medianLength = profile.length.median;
    return { summary, std::nullopt };
}

// Filters the whole list instead of joining the chats' own lists, so messages from different chats
// stay interleaved in the order of the input.
QList<VoiceMessage> messagesOf(const QList<VoiceMessage> &usable, const QSet<qint64> &chats)
{
    QList<VoiceMessage> bucket;
    for (const VoiceMessage &message : usable) {
        if (chats.contains(message.chatID))
            bucket.append(message);
    }
    return bucket;
}

} // namespace

bool isUsable(const VoiceMessage &message)
{
    const QString trimmed = message.text.trimmed();
    StyleText::Characters characters;
    if (characters.count(trimmed) < kShortestUsable)
        return false;
    // The opening quote is part of the match: Liked "ok" is dropped, while Liked it a lot is kept.
    for (const QString &prefix : reactionPrefixes()) {
        if (trimmed.startsWith(prefix))
            return false;
    }
    return true;
}

Summaries buildSpecificProfiles(const QList<VoiceMessage> &usable, const QDateTime &now)
{
    QList<Conversation> conversations = eligibleConversations(usable);
    sortByActivity(conversations);
    if (conversations.size() > kConversationProfiles)
        conversations.resize(kConversationProfiles);
    QList<VadivozArireProfileSummary> summaries;
    for (const Conversation &conversation : conversations) {
        // Chat 42 becomes chat-42, and the newest message supplies the display name. Calling
        // front() is valid because an eligible conversation holds at least kConversationNeeds
        // messages.
        auto summary = writeProfile(conversation.messages, QStringLiteral("chat-") + QString::number(conversation.chatID),
            conversation.messages.front().displayName, QStringLiteral("conversation-outbound-imessage"), now);
        if (!summary.ok())
            return Summaries::failure(*summary.error);
        summaries.append(*summary.value);
    }
    sortSummaries(summaries);
    return Summaries::success(summaries);
}

// The buckets may overlap: a busy one-to-one chat with a median of 20 feeds both close contacts
// and quick check-ins.
Summaries buildTypeProfiles(const QList<VoiceMessage> &usable, const QDateTime &now)
{
    QList<Conversation> conversations = eligibleConversations(usable);

    QList<Conversation> oneToOne;
    for (const Conversation &conversation : conversations) {
        if (conversation.participantCount == 1)
            oneToOne.append(conversation);
    }
    sortByActivity(oneToOne);
    QSet<qint64> closeChats;
    for (qsizetype i = 0; i < oneToOne.size() && i < kCloseContactChats; ++i)
        closeChats.insert(oneToOne[i].chatID);

    QSet<qint64> quickChats;
    QSet<qint64> longerChats;
    for (const Conversation &conversation : conversations) {
        // A median of 35 is quick and 80 is longer; from 36 to 79 the chat goes into neither set.
        if (conversation.medianLength <= kQuickCheckInMedian)
            quickChats.insert(conversation.chatID);
        if (conversation.medianLength >= kLongerUpdateMedian)
            longerChats.insert(conversation.chatID);
    }
    QList<VoiceMessage> groupMessages;
    // Group messages are picked one by one from all usable messages, so groups too small to be
    // eligible on their own still count together here.
    for (const VoiceMessage &message : usable) {
        if (message.participantCount >= 2)
            groupMessages.append(message);
    }

    const struct {
        const char *id;
        const char *name;
        QList<VoiceMessage> messages;
    } buckets[] = {
        { "type-close-contacts", "Close-contact voice", messagesOf(usable, closeChats) },
        { "type-group-chats", "Group-chat voice", groupMessages },
        { "type-quick-checkins", "Quick-check-in voice", messagesOf(usable, quickChats) },
        { "type-longer-updates", "Longer-update voice", messagesOf(usable, longerChats) },
    };
    QList<VadivozArireProfileSummary> summaries;
    for (const auto &bucket : buckets) {
        // A thin bucket is left out without an error. The chat-based buckets are either empty or
        // hold at least one eligible chat's 30 messages, so only group chats can fall in between.
        if (bucket.messages.size() < kBucketNeeds)
            continue;
        auto summary = writeProfile(bucket.messages, QLatin1String(bucket.id), QLatin1String(bucket.name),
            QStringLiteral("person-type-outbound-imessage"), now);
        if (!summary.ok())
            return Summaries::failure(*summary.error);
        summaries.append(*summary.value);
    }
    return Summaries::success(summaries);
}

VadivozArireResult<BuildResult> buildAndWrite()
{
    VadivozArireResult<QList<VoiceMessage>> read = loadRecentOutboundMessages(kRowsRead);
    if (!read.ok())
        return { std::nullopt, read.error };
    return buildAndWrite(*read.value, QDateTime::currentDateTimeUtc());
}

VadivozArireResult<BuildResult> buildAndWrite(const QList<VoiceMessage> &messages, const QDateTime &now)
{
    using Result = VadivozArireResult<BuildResult>;
    QList<VoiceMessage> usable;
    for (const VoiceMessage &message : messages) {
        if (isUsable(message))
            usable.append(message);
    }
    // Checked before the first write, so a small sample changes no files; the payload is the
    // usable count, which userFacingError puts in its sentence.
    if (usable.size() < kUsableNeeded)
        return Result::failure(
            { VadivozArireError::Kind::InsufficientSample, QString::number(usable.size()) });

    BuildResult result;
    result.profile = buildProfile(usable, QStringLiteral("base"), QStringLiteral("Base texting style"),
        QStringLiteral("all-outbound-imessage"), now);
    VadivozArireResult<Done> base = write(result.profile, renderVoice(result.profile), VadivozArirePaths::baseDirectory());
    if (!base.ok())
        return Result::failure(*base.error);

    Summaries specific = buildSpecificProfiles(usable, now);
    if (!specific.ok())
        return Result::failure(*specific.error);
    Summaries types = buildTypeProfiles(usable, now);
    if (!types.ok())
        return Result::failure(*types.error);
    result.specific = *specific.value;
    result.types = *types.value;
    // The run itself makes no guides, so those already in the voice folder are read back for the
    // result.
    result.guides = loadProfilesFromDisk().guides;
    // Taken when the writing is over, unlike now, which is handed to the profile builds.
    result.writtenAt = QDateTime::currentDateTimeUtc();
    return Result::success(std::move(result));
}

QString userFacingError(const VadivozArireError &error)
{
    switch (error.kind) {
    case VadivozArireError::Kind::ChatDbMissing:
        return QStringLiteral("Messages database not found.");
    case VadivozArireError::Kind::SqliteOpen:
        return QStringLiteral("Couldn't read Messages. ") + PlatformWording::messagesDatabaseAccessCheckHint() + error.payload;
    case VadivozArireError::Kind::SqlitePrepare:
        return QStringLiteral("Couldn't scan Messages. ") + error.payload;
    case VadivozArireError::Kind::InsufficientSample:
        // The 30 is literal text and has to change together with kUsableNeeded.
        return QStringLiteral("Needs at least 30 sent messages; found ") + error.payload + QLatin1Char('.');
    case VadivozArireError::Kind::WriteFailed:
        return QStringLiteral("Couldn't save voice files. ") + error.payload;
    }
    return error.payload;
}

} // namespace zarvo::VadivozArireBuilder
