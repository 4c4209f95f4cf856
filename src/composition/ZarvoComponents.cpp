#include "composition/ZarvoComponents.h"

#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DraftStore.h"
#include "platform/LibsecretSecretStore.h"
#include "platform/ProcfsProcessInspector.h"
#include "priorities/ThreadPriorityStore.h"
#include "viewstate/MessagesViewState.h"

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

} // namespace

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
