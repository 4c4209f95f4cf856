#include "composition/ZarvoComponents.h"

#include "console/ConsoleController.h"
#include "console/ConsoleDrafts.h"
#include "core/AppStoragePaths.h"
#include "design/Theme.h"
#include "design/ViewHarness.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DraftStore.h"
#include "platform/BuildInfo.h"
#include "platform/DesktopUrlOpener.h"
#include "platform/LibsecretSecretStore.h"
#include "platform/ProcfsProcessInspector.h"
#include "platform/QSettingsDefaults.h"
#include "priorities/ThreadPriorityStore.h"
#include "shell/AppDelegate.h"
#include "viewstate/MessagesViewState.h"

#include <QMessageBox>

#include <algorithm>

namespace zarvo {

namespace {

// The draft store with what it needs, counting the drafts that have not been sent.
class DraftStoreCount final : public DraftCountSource {
public:
    explicit DraftStoreCount(Scheduler &scheduler)
        : m_approvals(m_secrets)
        , m_store(scheduler, m_approvals, m_processes, std::nullopt)
    {
        QObject::connect(&m_store, &DraftStore::draftsChanged, this, &DraftCountSource::draftsChanged);
    }

    DraftStore &store() { return m_store; }

    int unsentDraftCount() const override
    {
        const QList<Draft> &drafts = m_store.drafts();
        return int(std::count_if(drafts.begin(), drafts.end(), [](const Draft &d) { return !d.sent_at; }));
    }

private:
    LibsecretSecretStore m_secrets;
    ProcfsProcessInspector m_processes;
    ApprovalAuthenticator m_approvals;
    DraftStore m_store;
};

class PriorityStoreAccess final : public ThreadPriorityAccess {
public:
    explicit PriorityStoreAccess(Scheduler &scheduler)
        : m_store(scheduler)
    {
    }
    void reload() override { m_store.reload(); }
    // The store watches both files, and the folders above them, from the start.
    void watchParentDirectories() override { }
    void clearPriority(Platform platform, std::optional<qint64> threadId, const QString &handle) override
    {
        m_store.clearPriority(platform, threadId, handle);
    }

private:
    ThreadPriorityStore m_store;
};

// Until the message database readers are linked in, the pane's state reads no history: lists are
// empty and transcript loads fail (a failed load is never cached).
ConversationDataLoaders noDatabaseLoaders()
{
    ConversationDataLoaders loaders;
    loaders.loadConsolidatedContext = [](const RecentComposeThread &, int, std::optional<qint64>) {
        return std::optional<QList<ContextMessage>>();
    };
    loaders.loadPage = [](std::optional<QDateTime>, qsizetype, bool) { return ConversationPage {}; };
    loaders.dataFingerprint = [](bool) { return QStringLiteral("none"); };
    return loaders;
}

class ViewStateAccess final : public MessagesViewStateAccess {
public:
    explicit ViewStateAccess(Clock &clock)
        : m_state(clock, noDatabaseLoaders())
    {
    }
    void warmRecentThreadsCache(bool includeWhatsApp) override
    {
        m_state.warmRecentThreadsCache(includeWhatsApp);
    }
    void clearMessageCaches() override { m_state.clearMessageCaches(); }
    void selectConversation(const QString &conversationId) override
    {
        m_state.setSelectedConversationID(conversationId);
    }

private:
    MessagesViewState m_state;
};

// Keeps a value that is no QObject alive as long as the QObject it is parented to.
template <typename T> class Owned final : public QObject {
public:
    Owned(QObject *parent, std::unique_ptr<T> value)
        : QObject(parent)
        , m_value(std::move(value))
    {
    }
    T &get() { return *m_value; }

private:
    std::unique_ptr<T> m_value;
};

} // namespace

std::unique_ptr<QObject> ZarvoComponents::makeConsole(AppDelegate &delegate, QQmlEngine &engine)
{
    auto *drafts = dynamic_cast<DraftStoreCount *>(&delegate.store());
    if (!drafts)
        return nullptr;
    ViewHarness::prepareEngine(engine);
    Theme::instance()->followDesktop();

    auto holder = std::make_unique<QObject>();
    auto *consoleDrafts = new DraftStoreConsoleDrafts(drafts->store(), holder.get());
    auto *defaults = new Owned<Defaults>(holder.get(), std::make_unique<QSettingsDefaults>());
    auto *opener = new Owned<UrlOpener>(holder.get(), std::make_unique<DesktopUrlOpener>());

    ConsoleController::Options options;
    options.nav = delegate.nav();
    options.settings = delegate.settings();
    options.featureFlags = delegate.featureFlags();
    options.drafts = consoleDrafts;
    options.defaults = &defaults->get();
    options.scheduler = &scheduler();
    options.urlOpener = &opener->get();
    options.home = AppStoragePaths::storageRoot();
    options.appVersion
        = QString::fromLatin1(BuildInfo::shortVersion().data(), qsizetype(BuildInfo::shortVersion().size()));
    options.openWindow = [&delegate](const QString &window) {
        if (delegate.openWindowAction)
            delegate.openWindowAction(window);
    };
    options.automationStore = delegate.automationStore();
    options.showAbout = [version = options.appVersion] {
        QMessageBox::about(nullptr, QStringLiteral("About Zarvo"),
            QStringLiteral("Zarvo %1\n\nAI proposes, you approve.").arg(version));
    };
    // Until the send pipeline is linked in, "Send now" reports that sending is unavailable.
    auto controller = std::make_unique<ConsoleController>(std::move(options));
    holder->setParent(controller.get());
    holder.release();
    return controller;
}

std::unique_ptr<MessagesViewStateAccess> ZarvoComponents::makeMessagesViewState()
{
    return std::make_unique<ViewStateAccess>(scheduler());
}

std::unique_ptr<DraftCountSource> ZarvoComponents::makeDraftStore()
{
    return std::make_unique<DraftStoreCount>(scheduler());
}

std::unique_ptr<ThreadPriorityAccess> ZarvoComponents::makeThreadPriorities()
{
    return std::make_unique<PriorityStoreAccess>(scheduler());
}

} // namespace zarvo
