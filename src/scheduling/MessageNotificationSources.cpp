/*
 * Adapts the conversation data loaders to the two reads the notifications need, cutting the list
 * at the look-back and reducing a transcript page to its messages; a missing loader gives no rows
 * or no page.
 */
#include "scheduling/MessageNotificationSources.h"

namespace zarvo {

MessageNotificationSources MessageNotificationSources::fromDataLoaders(
    ConversationDataLoaders loaders, const Clock &clock)
{
    MessageNotificationSources sources;
    // The clock is held by reference, so it must outlive every copy of this function.
    sources.loadConversations
        = [loadPage = loaders.loadPage, &clock](MessageLookback lookback, bool includeWhatsApp) {
              QList<MessageConversation> rows;
              if (!loadPage)
                  return rows;
              const ConversationPage page = loadPage(std::nullopt, kListCandidates, includeWhatsApp);
              std::optional<QDateTime> cutoff;
              if (const std::optional<qint64> reach = reachSeconds(lookback))
                  cutoff = clock.now().addSecs(-*reach);
              for (const RecentComposeThread &thread : page.page) {
                  // With a reach of 3600 s at 12:00, a row dated 11:00 stays and one dated 10:59
                  // goes. Without a reach, undated rows stay too.
                  if (cutoff && (!thread.lastMessageDate || *thread.lastMessageDate < *cutoff))
                      continue;
                  rows.append(MessageConversation { thread, std::nullopt });
              }
              return rows;
          };
    sources.loadLatestMessages
        = [load = loaders.loadConsolidatedContext](const RecentComposeThread &thread, int limit) {
              if (!load)
                  return std::optional<QList<ContextMessage>>();
              std::optional<TranscriptContextPage> page = load(thread, limit, std::nullopt);
              return page ? std::optional<QList<ContextMessage>>(std::move(page->messages))
                          : std::optional<QList<ContextMessage>>();
          };
    return sources;
}

} // namespace zarvo
