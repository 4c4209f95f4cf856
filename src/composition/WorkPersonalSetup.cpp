/*
 * Builds the run's Work/Personal store and, separately, the pane that works on it. The store gets
 * its own defaults, keychain and model preferences, which become its children. The pane borrows
 * the store and receives the rest as closures: whether WhatsApp is on, whether a model key exists,
 * and how to load threads and their messages.
 */
#include "composition/WorkPersonalSetup.h"

#include "aiusage/AIUsageLedger.h"
#include "composition/Kept.h"
#include "composition/LabKeys.h"
#include "conversationdata/TranscriptLoader.h"
#include "conversations/IMessageListReader.h"
#include "conversations/WhatsAppListReader.h"
#include "core/Scheduler.h"
#include "labs/workpersonal/WorkPersonalPaneModel.h"
#include "platform/QSettingsDefaults.h"
#include "preferences/LabModelPreferences.h"
#include "preferences/SettingsStore.h"
#include "preferences/VadivozArireKeychain.h"
#include "workpersonal/WorkPersonalStore.h"

namespace zarvo {

std::unique_ptr<QObject> makeWorkPersonalStore(SecretStore &secrets, Scheduler &scheduler, QObject &usageLedger)
{
    // The store's own reading of the saved keys and model choices, kept as long as the store.
    auto *defaults = new Kept<Defaults>(nullptr, std::make_unique<QSettingsDefaults>());
    auto *keychain = new Kept<VadivozArireKeychain>(nullptr, std::make_unique<VadivozArireKeychain>(secrets));
    // Built on the two holders above, which therefore have to outlive it.
    auto *preferences = new Kept<LabModelPreferences>(
        nullptr, std::make_unique<LabModelPreferences>(defaults->get(), keychain->get()));
    WorkPersonalStore::Dependencies deps;
    deps.scheduler = &scheduler;
    // Null when the object passed in is not an AIUsageLedger.
    deps.usageLedger = qobject_cast<AIUsageLedger *>(&usageLedger);
    deps.preferences = &preferences->get();
    auto store = std::make_unique<WorkPersonalStore>(std::move(deps));
    // Destroyed after the store itself (children go last), in the reverse order of their making.
    preferences->setParent(store.get());
    // Qt deletes children in the order they were added, so the preferences, which read through the
    // keychain and defaults, must be parented before both.
    keychain->setParent(store.get());
    defaults->setParent(store.get());
    store->setObjectName(QStringLiteral("workPersonal"));
    return store;
}

ToolPane makeWorkPersonalPane(const WorkPersonalRunServices &services, QObject *owner)
{
    const LabKeys keys = makeLabKeys(services.secrets, services.defaults, owner);
    WorkPersonalPaneModel::Dependencies workPersonal;
    // Borrowed: the store must outlive the pane.
    workPersonal.store = &services.store;
    workPersonal.scheduler = &services.scheduler;
    // Copied into a local because the closure outlives this call, while `services` is only a
    // reference to the caller's struct.
    SettingsStore *settings = services.settings;
    workPersonal.whatsappEnabled = [settings] { return settings && settings->whatsappEnabled(); };
    LabModelPreferences *preferences = &keys.preferences;
    // Asks at each call whether a client can be selected for this lab, so a key saved or removed
    // later changes the answer without rebuilding the pane.
    workPersonal.hasModelKey
        = [preferences] { return preferences->clientSelection(AILab::WorkPersonal).has_value(); };
    // The loading closures capture nothing, so they hold no pointer to the pane or its services
    // when they run off the main thread.
    workPersonal.loadIMessage = [](int limit) { return IMessageListReader::loadIMessage(limit).threads(); };
    workPersonal.loadWhatsApp = [](int limit) { return WhatsAppListReader::loadWhatsApp(limit).threads(); };
    workPersonal.loadContext
        = [](const RecentComposeThread &thread, int limit) -> std::optional<QList<ContextMessage>> {
        // A failed read becomes nullopt, which keeps it distinct from a conversation that was read
        // and has no messages: that one gives an empty list.
        const TranscriptOutcome outcome = TranscriptLoader::loadContext(thread.recipient(), limit, std::nullopt);
        if (!outcome.value)
            return std::nullopt;
        return outcome.value->messages;
    };
    auto *pane = new WorkPersonalPaneModel(std::move(workPersonal), owner);
    if (settings) {
        // The closure above only answers when asked; this signal tells the pane that the answer
        // has changed. The connection ends with either object.
        QObject::connect(
            settings, &SettingsStore::whatsappEnabledChanged, pane, &WorkPersonalPaneModel::whatsappSettingChanged);
    }
    return { QUrl(QStringLiteral("qrc:/qt/qml/Zarvo/WorkPersonal/qml/WorkPersonalView.qml")), pane, {},
        QUrl(QStringLiteral("qrc:/qt/qml/Zarvo/WorkPersonal/qml/RorivazirIntroView.qml")) };
}

} // namespace zarvo
