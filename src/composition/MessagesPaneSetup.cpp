#include "composition/MessagesPaneSetup.h"

#include "composition/ComposeSetup.h"

#include "conversationdata/ConversationListLoader.h"
#include "conversations/ContactIdentityStore.h"
#include "drafts/DraftStore.h"
#include "messages/MessagesLiveRefresh.h"
#include "messagespane/MessagesBirthdayNudges.h"
#include "messagespane/MessagesComposeRequests.h"
#include "messagespane/MessagesListToggles.h"
#include "messagespane/MessagesPaneModel.h"
#include "messagespane/MessagesPaneShortcuts.h"
#include "platform/Defaults.h"
#include "platform/VCardContactsSource.h"
#include "preferences/SettingsStore.h"
#include "priorities/ThreadPriorityStore.h"
#include "viewstate/MessagesViewState.h"
#include "workpersonal/WorkPersonalStore.h"

#include <QGuiApplication>
#include <QTimer>

namespace zarvo {

MessagesPaneModel *makeMessagesPane(
    const MessagesPaneStores &stores, ConversationDetailFactory detailFactory, QObject *parent)
{
    DraftStore *drafts = &stores.drafts;
    SettingsStore *settings = &stores.settings;
    WorkPersonalStore *labels = &stores.workPersonal;
    ThreadPriorityStore *priorities = &stores.priorities;
    Defaults *defaults = &stores.defaults;

    MessagesPaneModel::Options options;
    options.viewState = &stores.viewState;
    options.scheduler = &stores.scheduler;
    options.loaders = stores.loaders;
    options.searchAllTime = [](bool includeWhatsApp, int limit) {
        return ConversationListLoader::searchAllTime(includeWhatsApp, limit);
    };
    options.drafts = [drafts] { return drafts->drafts(); };
    options.whatsappEnabled = [settings] { return settings->whatsappEnabled(); };
    options.workPersonalEnabled = [labels] { return labels->enabled(); };
    options.personLabel = [labels](const QString &key) {
        const auto found = labels->personLabels().constFind(key);
        return found == labels->personLabels().cend() ? WorkPersonalLabel::Unknown : found->label;
    };
    options.priorityFor
        = [priorities](const RecentComposeThread &thread) { return priorities->priority(thread); };
    options.hideBusinessThreads = [defaults] {
        return defaults->boolValue(QString::fromLatin1(MessagesListToggles::kHideBusinessKey))
            .value_or(false);
    };
    options.setPriority = [priorities](const RecentComposeThread &thread, std::optional<int> level) {
        if (level)
            priorities->setPriority(static_cast<ThreadPriorityLevel>(*level), thread);
        else
            priorities->clearPriority(thread);
    };
    options.prioritizedIMessageKeys = [priorities] { return priorities->imessage().keys(); };
    options.loadIMessageThreads
        = [](const QList<qint64> &chatIDs) { return ConversationListLoader::loadIMessageThreads(chatIDs); };
    options.detailFactory = std::move(detailFactory);
    options.ticker = stores.relativeTimes;

    // The pane's own identity look-ups over the address book; the book lives as long as the
    // store (its child, so the store's running look-ups finish before it goes).
    auto *contacts = new VCardContactsSource();
    auto *identities = new ContactIdentityStore(*contacts, stores.scheduler);
    contacts->setParent(identities);
    options.contactIdentities = [identities] { return identities->identifiers(); };
    options.lookUpHandles
        = [identities](const QStringList &handles) { identities->registerHandles(handles); };

    auto *pane = new MessagesPaneModel(std::move(options), parent);
    identities->setParent(pane);
    QObject::connect(identities, &ContactIdentityStore::identifiersChanged, pane,
        &MessagesPaneModel::reapplyConsolidation);

    // The databases are watched only while the pane is on screen; coming back, the list is read
    // again when they changed meanwhile (the fingerprint tells).
    auto *live = new MessagesLiveRefresh(stores.scheduler, pane);
    live->setOnChange([pane] { pane->requestReload(); });
    QObject::connect(pane, &MessagesPaneModel::viewShownChanged, live, [pane, live, settings] {
        if (pane->isViewShown()) {
            live->start(settings->whatsappEnabled());
            pane->reloadConversations(false);
        } else {
            live->stop();
        }
    });

    // On a turn of its own: the store's other listeners (the Drafts page, the counts) take theirs
    // in the publication's, and two large lists are not redrawn in one go. A timer of its own,
    // not a posted call: posted calls (QTimer::singleShot with no delay is one) run before the
    // timers of the same turn, so the reload came straight after the publication and the two
    // held the loop as one. A timer waits for the timers and input already due; publications
    // that come before it fires share one reload.
    auto *followDrafts = new QTimer(pane);
    followDrafts->setSingleShot(true);
    followDrafts->setInterval(0);
    QObject::connect(followDrafts, &QTimer::timeout, pane, [pane] { pane->requestReload(); });
    QObject::connect(drafts, &DraftStore::draftsChanged, followDrafts, qOverload<>(&QTimer::start));
    QObject::connect(settings, &SettingsStore::whatsappEnabledChanged, pane, [pane, live, settings] {
        if (pane->isViewShown())
            live->start(settings->whatsappEnabled());
        pane->whatsappSettingChanged();
    });
    QObject::connect(
        labels, &WorkPersonalStore::enabledChanged, pane, &MessagesPaneModel::refreshDerivedList);
    QObject::connect(
        labels, &WorkPersonalStore::personLabelsChanged, pane, &MessagesPaneModel::refreshDerivedList);
    QObject::connect(
        priorities, &ThreadPriorityStore::imessageChanged, pane, &MessagesPaneModel::prioritiesChanged);
    QObject::connect(
        priorities, &ThreadPriorityStore::whatsappChanged, pane, &MessagesPaneModel::refreshDerivedList);
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, pane,
        &MessagesPaneModel::applicationStateChanged);

    MessagesComposeRequests::Options requestOptions;
    requestOptions.viewState = &stores.viewState;
    requestOptions.pane = pane;
    requestOptions.scheduler = &stores.scheduler;
    requestOptions.presenter = stores.composePresenter;
    requestOptions.drafts = [drafts] { return drafts->drafts(); };
    requestOptions.whatsappEnabled = [settings] { return settings->whatsappEnabled(); };
    requestOptions.searchAllTime = [](bool includeWhatsApp, int limit) {
        return ConversationListLoader::searchAllTime(includeWhatsApp, limit);
    };
    requestOptions.pickerServices.searchContacts = addressBookSearch();
    auto *requests = new MessagesComposeRequests(std::move(requestOptions), pane);

    MessagesBirthdayNudges *birthdays = nullptr;
    if (stores.birthdays) {
        MessagesBirthdayNudges::Options nudgeOptions;
        nudgeOptions.generator = stores.birthdays;
        nudgeOptions.pane = pane;
        nudgeOptions.defaults = defaults;
        nudgeOptions.clock = &stores.scheduler;
        nudgeOptions.openConversation = [requests](const QStringList &handles, const QString &name) {
            requests->resolveAndOpenConversation(handles, name);
        };
        birthdays = new MessagesBirthdayNudges(std::move(nudgeOptions), pane);
    }
    auto *toggles = new MessagesListToggles(
        *defaults, *pane, &stores.viewState, [labels] { return labels->enabled(); }, pane);
    QObject::connect(labels, &WorkPersonalStore::enabledChanged, toggles,
        &MessagesListToggles::workPersonalEnabledChanged);
    pane->setHelpers(requests, birthdays, new MessagesPaneShortcuts(pane, pane), toggles);
    pane->reloadConversations(false);
    pane->refreshPinnedPriorities();
    return pane;
}

} // namespace zarvo
