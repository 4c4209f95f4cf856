/*
 * Fetches one page of messages from either source, brings it into a common shape and merges the
 * pages of threads that are shown as one. The consolidated load asks for the thread's own page,
 * then for each sibling's with the same limit and cursor, and hands what succeeded to the uniting
 * step. Nothing is kept between calls: paging goes on by passing a page's `nextCursor` as the next
 * `before`. Cursors are compared as plain numbers, so united pages must share one time unit.
 */
#include "conversationdata/TranscriptLoader.h"

#include "conversations/ConversationConsolidationPolicy.h"
#include "conversations/IMessageTranscriptReader.h"
#include "conversations/TranscriptStableID.h"
#include "core/IsoDate.h"
#include "whatsapp/WhatsAppRPCMethods.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace zarvo {

namespace {

// Goes through the reply twice: decoded into messages for display, then as raw JSON for the paging
// facts, because decoding can leave entries out.
TranscriptOutcome loadWhatsApp(const ComposeRecipient &recipient, int limit, std::optional<qint64> before,
    const WhatsAppRPCClient::CallOptions &options)
{
    WhatsAppRPCClient::RPCOutcome<QByteArray> raw
        = WhatsAppRPCClient::getThreadSync(recipient.handle, limit, before, options);
    if (!raw.value)
        return TranscriptOutcome::failure(raw.error.value_or(WhatsAppRPCClient::RPCError::readError({})));
    DecodeResult<QList<ContextMessage>> decoded = WhatsAppRPCClient::decodeThreadMessages(*raw.value);
    if (!decoded.value) {
        return TranscriptOutcome::failure(WhatsAppRPCClient::RPCError::readError(
            decoded.error ? decoded.error->describe() : QStringLiteral("the result does not decode")));
    }

    TranscriptPage page;
    page.messages = std::move(*decoded.value);
    for (const ContextMessage &message : page.messages) {
        const std::optional<qint64> ms
            = message.sent_at ? IsoDate::parseMSecsSinceEpoch(*message.sent_at) : std::nullopt;
        // A message without a readable time still gets an entry, 0, so that both lists keep the
        // same length and index.
        page.cursors.append(ms.value_or(0));
    }
    // The service's own list, before messages without text or media were left out, decides
    // whether older messages remain and where the next page starts.
    const nlohmann::json result = nlohmann::json::parse(
        raw.value->constData(), raw.value->constData() + raw.value->size(), nullptr, false);
    // A reply that does not parse here yields a discarded value, not an exception; nothing is then
    // listed and the page ends the paging.
    qsizetype listed = 0;
    if (result.is_object() && result.contains("messages") && result["messages"].is_array()) {
        for (const nlohmann::json &entry : result["messages"]) {
            ++listed;
            if (entry.is_object() && entry.contains("ts") && entry["ts"].is_number_integer()) {
                const qint64 ts = entry["ts"].get<qint64>();
                if (!page.nextCursor || ts < *page.nextCursor)
                    page.nextCursor = ts;
            }
        }
    }
    // With a limit of 50, 50 listed entries of which 3 were left out give 47 messages and still
    // `hasMore`; counting messages would end the paging early.
    page.hasMore = limit > 0 && listed >= limit;
    return TranscriptOutcome::success(std::move(page));
}

TranscriptPage loadIMessage(qint64 chatID, int limit, std::optional<qint64> before)
{
    const IMessageTranscriptRead read = IMessageTranscriptReader::loadIMessageContext(chatID, limit, before);
    TranscriptPage page;
    page.messages = read.messages;
    page.cursors = read.rawDates;
    page.hasMore = read.hasMore;
    page.nextCursor = read.nextCursor;
    page.partial = read.status == ChatDbReadStatus::Partial;
    return page;
}

} // namespace

TranscriptOutcome TranscriptLoader::loadContext(const ComposeRecipient &recipient, int limit,
    std::optional<qint64> before, const WhatsAppRPCClient::CallOptions &whatsapp)
{
    if (recipient.platform == Platform::WhatsApp)
        return loadWhatsApp(recipient, limit, before, whatsapp);
    if (recipient.platform == Platform::IMessage && recipient.threadID)
        return TranscriptOutcome::success(loadIMessage(*recipient.threadID, limit, before));
    return TranscriptOutcome::success(TranscriptPage {});
}

ComposeRecipient TranscriptLoader::siblingRecipient(const RecentComposeThread &sibling)
{
    return sibling.recipient();
}

TranscriptOutcome TranscriptLoader::loadConsolidatedContext(const RecentComposeThread &thread, int limit,
    std::optional<qint64> before, const WhatsAppRPCClient::CallOptions &whatsapp)
{
    TranscriptOutcome own = loadContext(thread.recipient(), limit, before, whatsapp);
    if (thread.consolidatedSiblings.isEmpty() || !own.value)
        return own;
    QList<TranscriptPage> pages { std::move(*own.value) };
    for (const RecentComposeThread &sibling : thread.consolidatedSiblings) {
        // The full limit is asked of each thread, since the newest `limit` messages of the union
        // may all come from one of them.
        TranscriptOutcome page = loadContext(siblingRecipient(sibling), limit, before, whatsapp);
        if (page.value)
            pages.append(std::move(*page.value));
    }
    return TranscriptOutcome::success(unitePages(pages, limit));
}

TranscriptPage TranscriptLoader::unitePages(const QList<TranscriptPage> &pages, int limit)
{
    QList<QList<ContextMessage>> lists;
    QHash<QString, qint64> cursorOf;
    std::optional<qint64> floor;
    TranscriptPage united;
    for (const TranscriptPage &page : pages) {
        lists.append(page.messages);
        for (qsizetype i = 0; i < page.messages.size() && i < page.cursors.size(); ++i)
            cursorOf.insert(transcriptStableID(page.messages[i]), page.cursors[i]);
        // The most recent cursor wins. If one thread has more before 100 and another before 40,
        // the floor is 100: below it the first thread still has unread messages.
        if (page.hasMore && page.nextCursor && (!floor || *page.nextCursor > *floor))
            floor = page.nextCursor;
        united.hasMore = united.hasMore || page.hasMore;
        united.partial = united.partial || page.partial;
    }

    qsizetype total = 0;
    // Counted by stable id, because a message present in two pages is no sign of a cut. Two pages
    // of 3 sharing one message make 5, and a cut of 5 has lost nothing.
    QSet<QString> distinct;
    for (const QList<ContextMessage> &list : lists) {
        for (const ContextMessage &message : list)
            distinct.insert(transcriptStableID(message));
    }
    total = distinct.size();

    const QList<ContextMessage> cut = ConversationConsolidationPolicy::unionTranscriptPage(lists, limit);
    if (cut.size() < total)
        united.hasMore = true;
    for (const ContextMessage &message : cut) {
        const qint64 cursor = cursorOf.value(transcriptStableID(message));
        // Older than what a thread with more to give has shown: that thread's messages between
        // here and its own oldest row are unread, so this one waits for the next page.
        if (floor && cursor < *floor) {
            // With a floor of 100, a message at 70 is held back here; the next page starts at 100
            // or later, exclusive, and so reads it again.
            united.hasMore = true;
            continue;
        }
        united.messages.append(message);
        united.cursors.append(cursor);
    }
    for (const qint64 cursor : united.cursors) {
        // Taken from the kept messages, not from the pages, so that messages lost to the limit are
        // read again next time.
        if (!united.nextCursor || cursor < *united.nextCursor)
            united.nextCursor = cursor;
    }
    // Reached when no message was kept, for example when the rows of a thread with more were all
    // left out and the others' are older than the floor. Paging then still moves on.
    if (!united.nextCursor)
        united.nextCursor = floor;
    return united;
}

} // namespace zarvo
