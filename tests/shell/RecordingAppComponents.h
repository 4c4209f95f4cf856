/*
 * Supplies the application delegate with collaborators that write creations and calls into one
 * shared journal, so a test can assert the order of events across different objects. Make methods
 * add a "new:" entry and hand over ownership, while plain pointers to the draft store and the two
 * supervisors stay behind for the test to drive. The recorders refer back to the journal or to the
 * component set, so the set must outlive whatever it has made. Answers such as the disk access
 * state are public fields read at the time of the call, and a test sets them before the step that
 * asks.
 */
#pragma once

#include "platform/FakeLoginItem.h"
#include "platform/InMemoryDefaults.h"
#include "shell/AppComponents.h"
#include "shell/ControlManifestController.h"
#include "preferences/FeatureFlagStore.h"
#include "preferences/LoginItemController.h"
#include "preferences/SettingsStore.h"
#include "preferences/UpdateBackend.h"
#include "preferences/UpdaterController.h"
#include "support/VirtualScheduler.h"

#include <QStringList>
#include <memory>

namespace zarvo::test {

// Every call the delegate makes into its collaborators, as one ordered list of short names.
struct Journal {
    // Creations read "new:store", and calls read as object and method, such as "imessage.start",
    // with any argument after a colon.
    QStringList entries;
    void add(const QString &entry) { entries << entry; }
    // Matches whole entries, not prefixes: "log:" does not count an entry "log:x". Use only() to
    // select by prefix.
    int count(const QString &entry) const { return int(entries.count(entry)); }
    // The entries that begin with one of the prefixes, in order.
    QStringList only(const QStringList &prefixes) const
    {
        QStringList out;
        for (const QString &e : entries) {
            for (const QString &p : prefixes) {
                if (e.startsWith(p)) {
                    out << e;
                    // Stops at the first match, so an entry that fits two prefixes is listed once.
                    // With "new:" and "new:s", the entry "new:store" appears a single time.
                    break;
                }
            }
        }
        return out;
    }
};

// Writes nothing to the journal; the test changes its state and the signals carry the change to
// the delegate.
class RecordingDrafts final : public DraftCountSource {
public:
    int unsentDraftCount() const override { return unsent; }
    bool loaded() const override { return isLoaded; }
    void set(int count)
    {
        // Stored before the signal, so a slot that asks for the count sees the new one. The signal
        // goes out even when the count is unchanged.
        unsent = count;
        emit draftsChanged();
    }
    void finishLoading()
    {
        // Set before the signal for the same reason. The draft count is left alone and
        // draftsChanged is not emitted, so a test that needs both calls set() as well.
        isLoaded = true;
        emit loadedChanged();
    }
    int unsent = 0;
    bool isLoaded = true;
};

// One class serves both daemons, and the name given at construction tells their entries apart, as
// in "whatsapp.stop" and "imessage.stop". The status stays idle whatever is started or stopped, so
// state has to be judged from the journal.
class RecordingSupervisor final : public ServiceSupervisor {
public:
    RecordingSupervisor(Journal &journal, QString name)
        : m_journal(journal)
        , m_name(std::move(name))
    {
    }
    void start() override { m_journal.add(m_name + ".start"); }
    void stop() override { m_journal.add(m_name + ".stop"); }
    // Has an entry of its own, so a test can tell a blocking stop from an ordinary one.
    void stopBlocking() override { m_journal.add(m_name + ".stopBlocking"); }
    DaemonStatus status() const override { return DaemonStatus::idle(); }
    std::optional<QString> lastError() const override { return std::nullopt; }
    void setSuppressedCheck(std::function<bool()> check) override
    {
        // The check is kept and not run here. A test can call it later to see what the delegate
        // would answer at that moment, but only after it was set, since calling an empty
        // std::function throws.
        suppressed = std::move(check);
        m_journal.add(m_name + ".suppressedCheck");
    }
    std::function<bool()> suppressed;

private:
    Journal &m_journal;
    QString m_name;
};

// Logs only the start; the creation is logged by the make method that builds it, so the two can be
// ordered separately.
class RecordingController final : public StartableController {
public:
    RecordingController(Journal &journal, QString name)
        : m_journal(journal)
        , m_name(std::move(name))
    {
    }
    void start() override { m_journal.add(m_name + ".start"); }

private:
    Journal &m_journal;
    QString m_name;
};

class RecordingUpdateBackend final : public UpdateBackend {
public:
    explicit RecordingUpdateBackend(Journal &journal)
        : m_journal(journal)
    {
    }
    void start() override { m_journal.add(QStringLiteral("updater.start")); }
    void checkForUpdates() override { m_journal.add(QStringLiteral("updater.check")); }
    bool canCheckForUpdates() const override { return true; }
    bool automaticallyChecksForUpdates() const override { return false; }
    // The choice is discarded, so automatic checks read as off even after being switched on.
    void setAutomaticallyChecksForUpdates(bool) override { }
    bool hasAutomaticCheckChoice() const override { return true; }

private:
    Journal &m_journal;
};

// Components that record each creation and call; the settings store is the real one (below the
// storage home of the test), the rest are recorders.
class RecordingAppComponents : public AppComponents {
public:
    // Declared ahead of the member recorders that bind a reference to it, so it is built before
    // them and destroyed after them.
    Journal journal;
    VirtualScheduler timers;
    // Kept apart from timers, which scheduler() returns, so the manifest controller's timing does
    // not mix with the delegate's.
    VirtualScheduler manifestScheduler;
    InMemoryDefaults defaults;
    FakeLoginItem loginItemService;
    // Hosting reads this, and stopHosting clears it unless told to preserve it. Starting does not
    // set it.
    bool hostingPreference = false;
    bool fullDiskAccess = false;
    bool bundle = false;
    QStringList migratedKeys;
    QStringList refreshedLinks;
    // The folder most recently passed to refreshCompatSymlinks; the journal entry for that call
    // leaves it out.
    QString symlinkFolder;
    // Borrowed from the store made by makeDraftStore: null before that call, and dangling once the
    // store's owner destroys it.
    RecordingDrafts *drafts = nullptr;
    // Whether the draft store made here has read its drafts from the start.
    bool draftsLoaded = true;
    // Borrowed in the same way as drafts, and set by makeIMessageDaemon.
    RecordingSupervisor *imessage = nullptr;
    RecordingSupervisor *whatsapp = nullptr;
    QString selectedConversation;
    // The callback handed to makeMessageNotifications. Calling it lets a test open a conversation
    // as the notifications controller would; it is empty until that method has run.
    std::function<void(const QString &)> openConversation;

    std::unique_ptr<DraftCountSource> makeDraftStore() override
    {
        journal.add(QStringLiteral("new:store"));
        auto store = std::make_unique<RecordingDrafts>();
        // draftsLoaded is read only here, so it must be set before the store is made. After that,
        // finishLoading() is the way to change the state.
        store->isLoaded = draftsLoaded;
        drafts = store.get();
        return store;
    }
    std::unique_ptr<SettingsStore> makeSettings() override
    {
        journal.add(QStringLiteral("new:settings"));
        return std::make_unique<SettingsStore>(std::nullopt);
    }
    std::unique_ptr<LoginItemController> makeLoginItem() override
    {
        journal.add(QStringLiteral("new:loginItem"));
        // The controller is real, so only its creation reaches the journal. Its effects are to be
        // looked for in loginItemService and defaults.
        return std::make_unique<LoginItemController>(loginItemService, defaults);
    }
    std::unique_ptr<ContactsExporting> makeContactsExporter() override
    {
        journal.add(QStringLiteral("new:contactsExporter"));
        struct Exporter final : ContactsExporting {
            Journal &j;
            explicit Exporter(Journal &journal)
                : j(journal)
            {
            }
            void bootstrap() override { j.add(QStringLiteral("contacts.bootstrap")); }
        };
        return std::make_unique<Exporter>(journal);
    }
    std::unique_ptr<ServiceSupervisor> makeWhatsAppDaemon() override
    {
        journal.add(QStringLiteral("new:whatsappDaemon"));
        auto s = std::make_unique<RecordingSupervisor>(journal, QStringLiteral("whatsapp"));
        whatsapp = s.get();
        return s;
    }
    std::unique_ptr<ServiceSupervisor> makeIMessageDaemon() override
    {
        journal.add(QStringLiteral("new:imessageDaemon"));
        auto s = std::make_unique<RecordingSupervisor>(journal, QStringLiteral("imessage"));
        imessage = s.get();
        return s;
    }
    std::unique_ptr<QObject> makeAutomationStore() override { return made("automationStore"); }
    std::unique_ptr<QObject> makeBirthdayGenerator() override { return made("birthdayGenerator"); }
    std::unique_ptr<QObject> makeAIUsageLedger() override { return made("aiUsageLedger"); }
    std::unique_ptr<MessagesViewStateAccess> makeMessagesViewState() override
    {
        journal.add(QStringLiteral("new:messagesViewState"));
        struct ViewState final : MessagesViewStateAccess {
            RecordingAppComponents &c;
            explicit ViewState(RecordingAppComponents &components)
                : c(components)
            {
            }
            void warmRecentThreadsCache(bool whatsapp) override
            {
                // The flag is written as a digit, so true gives "viewState.warm:1".
                c.journal.add(QStringLiteral("viewState.warm:%1").arg(whatsapp));
            }
            void clearMessageCaches() override { c.journal.add(QStringLiteral("viewState.clearCaches")); }
            // Not journaled; each call replaces the id before it, so a test sees the last
            // selection but not its place in the order.
            void selectConversation(const QString &id) override { c.selectedConversation = id; }
        };
        return std::make_unique<ViewState>(*this);
    }
    std::unique_ptr<ThreadPriorityAccess> makeThreadPriorities() override
    {
        journal.add(QStringLiteral("new:threadPriorities"));
        struct Priorities final : ThreadPriorityAccess {
            Journal &j;
            explicit Priorities(Journal &journal)
                : j(journal)
            {
            }
            void reload() override { j.add(QStringLiteral("priorities.reload")); }
            void watchParentDirectories() override { j.add(QStringLiteral("priorities.watch")); }
            void clearPriority(
                zarvo::Platform platform, std::optional<qint64> thread, const QString &handle) override
            {
                // A missing thread is written as "none": thread 42 with handle "x" ends in
                // "|42|x", and no thread ends in "|none|x". All three values go into one arg()
                // call, so a percent sequence inside a handle is not taken for a placeholder.
                j.add(QStringLiteral("priorities.clear:%1|%2|%3")
                          .arg(toString(platform), thread ? QString::number(*thread) : QStringLiteral("none"),
                              handle));
            }
        };
        return std::make_unique<Priorities>(journal);
    }
    std::unique_ptr<QObject> makeKeepTabsStore() override { return made("keepTabsStore"); }
    std::unique_ptr<QObject> makeContactAvatars() override { return made("contactAvatars"); }
    std::unique_ptr<UpdaterController> makeUpdater() override
    {
        journal.add(QStringLiteral("new:updater"));
        // The real controller sits on the recording backend, so what it asks of the backend shows
        // up as "updater.start" or "updater.check".
        return std::make_unique<UpdaterController>(new RecordingUpdateBackend(journal));
    }
    std::unique_ptr<ControlManifestController> makeControlManifest() override
    {
        journal.add(QStringLiteral("new:controlManifest"));
        ControlManifestController::Config config;
        // Copied into the configuration here, so a test has to set cacheFolder before the
        // controller is made. The other settings keep their defaults.
        config.cacheFolder = cacheFolder;
        return std::make_unique<ControlManifestController>(manifestScheduler, defaults, config);
    }
    QString cacheFolder;

    // The object passed in is ignored here and in the next two methods; only the creation is
    // recorded.
    std::unique_ptr<QObject> makeVadivozArire(QObject &) override { return made("vadivozArire"); }
    std::unique_ptr<QObject> makeWorkPersonal(QObject &) override { return made("workPersonal"); }
    std::unique_ptr<QObject> makeKeepTabsController(QObject &, ThreadPriorityAccess &) override
    {
        return made("keepTabsController");
    }
    std::unique_ptr<FeatureFlagStore> makeFeatureFlags(std::function<bool()> analyticsEnabled) override
    {
        journal.add(QStringLiteral("new:featureFlags"));
        FeatureFlagStore::Options options;
        options.filePath = featureFlagFile;
        options.analyticsEnabled = std::move(analyticsEnabled);
        // Records the request and drops the reply callback, so a fetch never completes and the
        // flags cannot change through it. The lambda uses the journal through this, which ties the
        // store to the lifetime of the component set.
        options.transport
            = [this](const FeatureFlagRequest &, QObject *, std::function<void(FeatureFlagTransportReply)>) {
                  journal.add(QStringLiteral("featureFlags.fetch"));
              };
        return std::make_unique<FeatureFlagStore>(std::move(options));
    }
    QString featureFlagFile;
    std::unique_ptr<StartableController> makeScheduledSend(DraftCountSource &, SettingsStore &) override
    {
        journal.add(QStringLiteral("new:scheduledSend"));
        return std::make_unique<RecordingController>(journal, QStringLiteral("scheduledSend"));
    }
    std::unique_ptr<StartableController> makeAutomationController(
        QObject &, DraftCountSource &, SettingsStore &) override
    {
        journal.add(QStringLiteral("new:automationController"));
        return std::make_unique<RecordingController>(journal, QStringLiteral("automationController"));
    }
    std::unique_ptr<StartableController> makeMessageNotifications(SettingsStore &, MessagesViewStateAccess &,
        QObject &, std::function<void(const QString &)> open) override
    {
        journal.add(QStringLiteral("new:messageNotifications"));
        openConversation = std::move(open);
        return std::make_unique<RecordingController>(journal, QStringLiteral("messageNotifications"));
    }

    // Uses the same prefix as the make methods, so creations reported by name fall into the same
    // sequence.
    void didCreate(const QString &field) override { journal.add(QStringLiteral("new:") + field); }

    struct Analytics final : AnalyticsAccess {
        Journal &j;
        explicit Analytics(Journal &journal)
            : j(journal)
        {
        }
        void configure(const AnalyticsClientConfig &, bool enabled) override
        {
            // Only the enabled flag is recorded, as 1 or 0; the client configuration passed with
            // it is ignored.
            j.add(QStringLiteral("analytics.configure:%1").arg(enabled));
        }
        void safeCapture(const QString &event) override
        {
            j.add(QStringLiteral("analytics.capture:") + event);
        }
        void observeFDAGranted(bool granted) override
        {
            j.add(QStringLiteral("analytics.fda:%1").arg(granted));
        }
        void observeMCPVerified(zarvo::Platform platform) override
        {
            j.add(QStringLiteral("analytics.mcp:") + toString(platform));
        }
    } analyticsClient { journal };
    AnalyticsAccess &analytics() override { return analyticsClient; }
    AnalyticsClientConfig analyticsConfig() override { return {}; }

    struct Hosting final : RemoteHosting {
        RecordingAppComponents &c;
        explicit Hosting(RecordingAppComponents &components)
            : c(components)
        {
        }
        bool hostingEnabledPreference() const override { return c.hostingPreference; }
        void startHosting() override { c.journal.add(QStringLiteral("hosting.start")); }
        void stopHosting(bool preserve) override
        {
            c.journal.add(QStringLiteral("hosting.stop:%1").arg(preserve));
            // Stopping for good turns the preference off, while a preserving stop leaves it for a
            // later start. Beginning with true, stopHosting(true) logs "hosting.stop:1" and keeps
            // true; stopHosting(false) logs "hosting.stop:0" and leaves false.
            if (!preserve)
                c.hostingPreference = false;
        }
    } hosting { *this };
    RemoteHosting &remoteHosting() override { return hosting; }

    struct Spools final : AttachmentSpoolCleaner {
        Journal &j;
        explicit Spools(Journal &journal)
            : j(journal)
        {
        }
        void cleanupStaleSpools(const QDateTime &now) override
        {
            // Writes the time the caller passed in, to whole seconds, so a test can check which
            // clock reading was used.
            j.add(QStringLiteral("spools.cleanup:") + now.toString(Qt::ISODate));
        }
    } spools { journal };
    AttachmentSpoolCleaner &spoolCleaner() override { return spools; }

    struct Migration final : ClientConfigMigration {
        RecordingAppComponents &c;
        explicit Migration(RecordingAppComponents &components)
            : c(components)
        {
        }
        QStringList runAtLaunch() override
        {
            c.journal.add(QStringLiteral("migrate.config"));
            // The list is set by the test and is not cleared, so a second run reports the same
            // keys again.
            return c.migratedKeys;
        }
        QStringList refreshCompatSymlinks(const QString &folder) override
        {
            c.journal.add(QStringLiteral("migrate.links"));
            c.symlinkFolder = folder;
            return c.refreshedLinks;
        }
    } migration { *this };
    ClientConfigMigration &configMigration() override { return migration; }
    Scheduler &scheduler() override { return timers; }

    void logDiagnostics(const QString &name, const QVariantMap &metadata) override
    {
        QStringList parts;
        // A QVariantMap iterates in key order, so the entry does not depend on the order of
        // insertion. Name "x" with b=2 and a=1 gives "log:x a=1,b=2", and with no metadata it is
        // "log:x" without a trailing space.
        for (auto it = metadata.cbegin(); it != metadata.cend(); ++it)
            parts << it.key() + QLatin1Char('=') + it.value().toString();
        journal.add(QStringLiteral("log:") + name
            + (parts.isEmpty() ? QString() : QLatin1Char(' ') + parts.join(u',')));
    }
    bool probeFullDiskAccess() override { return fullDiskAccess; }
    bool runningFromApplicationBundle() override { return bundle; }
    void setRegularActivationPolicy() override { journal.add(QStringLiteral("activationPolicy.regular")); }

private:
    // Serves the collaborators that are needed only as plain objects. The name goes into both the
    // journal and the object name, so a test can recognise the object wherever it is passed on.
    std::unique_ptr<QObject> made(const char *name)
    {
        journal.add(QStringLiteral("new:") + QLatin1String(name));
        auto object = std::make_unique<QObject>();
        object->setObjectName(QLatin1String(name));
        return object;
    }
};

} // namespace zarvo::test
