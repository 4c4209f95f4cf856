#include "conversationdata/ConversationDataLoadersFactory.h"

#include "conversationdata/ConversationListLoader.h"
#include "conversationdata/DataFingerprintCache.h"
#include "conversationdata/MessagesPageCache.h"
#include "conversationdata/TranscriptLoader.h"
#include "conversations/ConversationPageLoader.h"
#include "conversations/WhatsAppListKeeper.h"
#include "core/HeapPolicy.h"
#include "core/PoolJob.h"

#include <memory>

namespace zarvo {

ConversationDataLoaders makeConversationDataLoaders(const ConversationDataLoadersOptions &options)
{
    ConversationDataLoaders loaders;
    const WhatsAppRPCClient::CallOptions whatsapp = options.whatsapp;
    loaders.loadConsolidatedContext
        = [whatsapp](const RecentComposeThread &thread, int limit,
              std::optional<qint64> before) -> std::optional<TranscriptContextPage> {
        TranscriptOutcome outcome
            = TranscriptLoader::loadConsolidatedContext(thread, limit, before, whatsapp);
        if (!outcome.value)
            return std::nullopt;
        return TranscriptContextPage { std::move(outcome.value->messages), outcome.value->hasMore,
            outcome.value->nextCursor, outcome.value->partial };
    };
    auto memo = std::make_shared<ConversationListLoader::CursorMemo>();
    // One kept WhatsApp list for the run, shared by the copies of the loaders.
    auto whatsappList = std::make_shared<WhatsAppListKeeper>();
    auto messagesPages = std::make_shared<MessagesPageCache>();
    loaders.loadPage = [memo, whatsappList, messagesPages](
                           std::optional<QDateTime> before, qsizetype pageSize, bool includeWhatsApp) {
        ConversationPage page = ConversationListLoader::loadPage(
            before, pageSize, includeWhatsApp, memo.get(), whatsappList.get(), messagesPages.get());
        // The first page read anew (the Messages statements run, the WhatsApp cache read whole)
        // frees its temporaries between blocks that live on; on a long history their pages,
        // about 10 MB, would stay resident for the rest of the run. They are handed back by a
        // job of its own, so the page does not wait for it; the later pages, read one after
        // another while the list is scrolled, and a page from what was kept hand nothing back.
        const WhatsAppListKeeper::Read whatsapp = whatsappList->lastRead();
        if (!before
            && (!messagesPages->lastWasKept()
                || (includeWhatsApp
                    && (whatsapp == WhatsAppListKeeper::Read::Whole
                        || whatsapp == WhatsAppListKeeper::Read::Statement))))
            PoolJob::start([] { HeapPolicy::returnFreedMemory(); });
        return page;
    };
    auto fingerprints = std::make_shared<DataFingerprintCache>();
    loaders.dataFingerprint
        = [fingerprints](bool includeWhatsApp) { return fingerprints->fingerprint(includeWhatsApp); };
    return loaders;
}

} // namespace zarvo
