/*
 * Turns the run's shared objects into a factory that makes one transcript detail for each
 * conversation. Each call fills a fresh TranscriptServices with closures for loading, sending and
 * settings and with borrowed pointers, picks the starting Work/Personal filter, and moves it all
 * into the new handle.
 */
#include "composition/TranscriptSetup.h"

#include "conversationdata/ConversationDataLoadersFactory.h"
#include "drafts/DirectMessageSender.h"
#include "platform/AccessibilityDriver.h"
#include "preferences/FeatureFlagStore.h"
#include "preferences/SettingsStore.h"
#include "transcript/TranscriptDetailHandle.h"
#include "viewstate/MessagesViewState.h"
#include "whatsapp/WhatsAppRPCMethods.h"
#include "workpersonal/WorkPersonalStore.h"

namespace zarvo {

ConversationDetailFactory makeTranscriptDetailFactory(const TranscriptRunServices &run)
{
    // Made once and copied into the factory, so the details it makes share the same loading
    // functions.
    const ConversationDataLoaders loaders = makeConversationDataLoaders({});
    // Captures `run` by value, so the caller's struct may go after this returns. Only the pointers
    // are copied: the objects behind them must still outlive the factory and its details.
    return [run, loaders](
               const MessageConversation &conversation) -> std::unique_ptr<ConversationDetailHandle> {
        TranscriptServices services;
        services.loadContext = loaders.loadConsolidatedContext;
        // The closure keeps the sender's pointer itself and not the factory's copy of `run`. It is
        // used without a null test, unlike settings and flags below.
        services.sendText = [sender = run.sender](const MessageSendTarget &target, const QString &body) {
            return sender->sendDirectAsync(target, body);
        };
        services.sendAttachment
            = [sender = run.sender](const MessageSendTarget &target, const QString &path) {
                  return sender->sendDirectAttachmentAsync(target, path);
              };
        services.sendWhatsAppReaction
            = [](const QString &jid, const QString &messageID, const QString &emoji, QObject *context,
                  std::function<void(TranscriptServices::ReactionAnswer)> done) {
                  WhatsAppRPCClient::sendReaction(jid, messageID, emoji, context,
                      [done = std::move(done)](
                          WhatsAppRPCClient::RPCOutcome<WhatsAppRPCClient::SendReactionResult> outcome) {
                          // An outcome carries either an error or a value, so the value may be
                          // read only after the error branch has returned. A failure reaches the
                          // caller as false with a text worded for a reaction; an answer from the
                          // service passes on its own ok flag without a text.
                          if (outcome.error) {
                              done({ false,
                                  outcome.error->userFacingMessage(
                                      WhatsAppRPCClient::RPCError::SendContext::Reaction) });
                              return;
                          }
                          done({ outcome.value->ok, std::nullopt });
                      });
              };
        // A closure and not a stored bool: the setting is read at each call, so a change reaches
        // transcripts that are already open. Without a settings store the answer is false.
        services.whatsappEnabled
            = [settings = run.settings] { return settings && settings->whatsappEnabled(); };
        services.embeddedMediaPreviews
            = [settings = run.settings] { return settings && settings->embeddedMediaPreviews(); };
        services.flagOn
            = [flags = run.featureFlags](const QString &key) { return flags && flags->isEnabled(key); };
        services.iMessageTapbacksAvailable = [] { return UnavailableAccessibilityDriver().isAvailable(); };
        services.drafts = run.drafts;
        services.viewState = run.viewState;
        services.workPersonal = run.workPersonal;
        services.priorities = run.priorities;
        services.defaults = run.defaults;
        services.scheduler = run.scheduler;
        services.reviewHost = run.reviewHost;
        services.avatars = run.avatars;
        // The view state's filter counts only while labelling is enabled. With it off, a narrower
        // filter still held there is ignored and the transcript starts with All; the same happens
        // without a view state.
        const bool filterOn = run.workPersonal && run.workPersonal->enabled();
        const WorkPersonalFilter filter
            = filterOn && run.viewState ? run.viewState->workPersonalFilter() : WorkPersonalFilter::All;
        return std::make_unique<TranscriptDetailHandle>(conversation, filter, std::move(services));
    };
}

} // namespace zarvo
