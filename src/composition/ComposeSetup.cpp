/*
 * Supplies the compose sheet with its data sources as callbacks: recent threads of both message
 * databases, contact search and the recipient's latest messages. The loaders keep no state between
 * calls and capture nothing, so they can run on whichever thread calls them. The contact search is
 * also handed out on its own for other panes.
 */
#include "composition/ComposeSetup.h"

#include "conversationdata/TranscriptLoader.h"
#include "conversations/IMessageListReader.h"
#include "conversations/WhatsAppListReader.h"
#include "platform/VCardContactsSource.h"
#include "services/ContactSearch.h"

namespace zarvo {

std::function<QList<ContactMatch>(const QString &query, int limit)> addressBookSearch()
{
    return [](const QString &query, int limit) {
        // A new source for each search, so concurrent searches share no source object.
        const VCardContactsSource contacts;
        return ContactSearch::searchContacts(contacts, query, limit);
    };
}

ComposeSheetPresenter *makeComposePresenter(
    DraftStore &store, Scheduler &scheduler, std::function<bool()> whatsappEnabled, QObject *parent)
{
    GlobalComposeSheetModel::Services services;
    services.store = &store;
    services.scheduler = &scheduler;
    services.whatsappEnabled = std::move(whatsappEnabled);
    services.recentIMessage = [](int limit) { return IMessageListReader::loadIMessage(limit).threads(); };
    services.recentWhatsApp = [](int limit) { return WhatsAppListReader::loadWhatsApp(limit).threads(); };
    services.searchContacts = addressBookSearch();
    services.loadContext
        = [](const ComposeRecipient &recipient, int limit) -> std::optional<QList<ContextMessage>> {
        const TranscriptOutcome outcome = TranscriptLoader::loadContext(recipient, limit, std::nullopt);
        // A failed load gives nullopt, which the sheet can tell apart from an empty list, meaning
        // a conversation that was read and has no messages.
        if (!outcome.value)
            return std::nullopt;
        return outcome.value->messages;
    };
    return new ComposeSheetPresenter(std::move(services), parent);
}

} // namespace zarvo
