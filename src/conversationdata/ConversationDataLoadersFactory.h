#pragma once

#include "viewstate/ConversationDataLoaders.h"
#include "whatsapp/WhatsAppRPCClient.h"

namespace zarvo {

struct ConversationDataLoadersOptions {
    // How the WhatsApp transcript pages reach the service (the application's defaults unless a
    // test points them at its own socket).
    WhatsAppRPCClient::CallOptions whatsapp;
};

// The real database readers behind the Messages view state:
// - loadConsolidatedContext: TranscriptLoader::loadConsolidatedContext; none when the load
//   failed (a WhatsApp service error of the conversation's own thread);
// - loadPage: ConversationListLoader::loadPage over both databases, with the exact chat.db
//   cursors of the pages it handed out remembered between calls, the WhatsApp list kept for the
//   run (WhatsAppListKeeper) and the Messages pages kept while that database stays
//   (MessagesPageCache);
// - dataFingerprint: ConversationPageLoader::dataFingerprint, each part read again only when its
//   database changed (DataFingerprintCache).
// Every function blocks its caller and may run on any worker thread at the same time.
[[nodiscard]] ConversationDataLoaders makeConversationDataLoaders(
    const ConversationDataLoadersOptions &options = {});

} // namespace zarvo
