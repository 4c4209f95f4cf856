#pragma once

#include "conversations/ComposeRecipient.h"
#include "conversations/RecentComposeThread.h"
#include "models/ContextMessage.h"
#include "whatsapp/WhatsAppRPCClient.h"

#include <QList>
#include <optional>

namespace zarvo {

// One page of a conversation's transcript, oldest first.
struct TranscriptPage {
    QList<ContextMessage> messages;
    // The stored time of each message in the platform's cursor unit (chat.db nanoseconds since
    // 2001 for iMessage, Unix milliseconds for WhatsApp), in step with `messages`.
    QList<qint64> cursors;
    // Older messages may exist. Decided from the rows the source returned before tapbacks,
    // empty rows and repeats were dropped, never from the messages left.
    bool hasMore = false;
    // The exclusive cursor of the next older page: the time of the oldest row the source
    // returned. None when nothing was returned.
    std::optional<qint64> nextCursor;
    // A read met a busy or failing database and returned only part of its rows.
    bool partial = false;
};

using TranscriptOutcome = WhatsAppRPCClient::RPCOutcome<TranscriptPage>;

// Loads transcript pages for a recipient or a listed conversation, from chat.db for iMessage and
// from the WhatsApp service's "getThread" for WhatsApp. Blocking: call on worker threads only.
class TranscriptLoader {
public:
    // The page of one recipient, older than `before` (exclusive, in the platform's cursor unit;
    // the newest page when absent). A WhatsApp recipient asks the service and fails with its
    // error, or with a read error when the result does not decode. An iMessage recipient with a
    // chat row id reads chat.db and never fails; any other recipient gets an empty page.
    [[nodiscard]] static TranscriptOutcome loadContext(const ComposeRecipient &recipient, int limit,
        std::optional<qint64> before, const WhatsAppRPCClient::CallOptions &whatsapp = {});

    // The page of a listed conversation: its own thread's page, united with the pages of the
    // threads folded into it (read one after another; a failing sibling adds nothing, a failing
    // own thread fails the load), cut to the newest `limit` messages. A thread whose page shows
    // older messages remain bounds the united page, so that no message of any thread falls
    // between this page and the next.
    [[nodiscard]] static TranscriptOutcome loadConsolidatedContext(const RecentComposeThread &thread,
        int limit, std::optional<qint64> before, const WhatsAppRPCClient::CallOptions &whatsapp = {});

    // The recipient a folded sibling is read for: the one RecentComposeThread::recipient makes.
    [[nodiscard]] static ComposeRecipient siblingRecipient(const RecentComposeThread &sibling);

    // Unites pages of one platform: the messages in time order without repeats, cut to the
    // newest `limit` (with every message of the oldest kept instant), and bounded by the most
    // recent next-cursor among pages that have more.
    [[nodiscard]] static TranscriptPage unitePages(const QList<TranscriptPage> &pages, int limit);
};

} // namespace zarvo
