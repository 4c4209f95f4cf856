/*
 * Creates the objects the delegate asks for and gives access to process-wide services. Some makers
 * return working objects, such as the settings, the updater and the control manifest; others
 * return empty implementations, bare named objects or null. The platform objects they share live
 * in one PlatformPieces, built when pieces() is first called and kept until AppComponents is
 * destroyed. Several made objects are given references into it, and one callback captures this
 * object, so AppComponents has to outlive what it makes.
 */
#include "shell/AppComponents.h"

#include "core/AppStoragePaths.h"
#include "core/QtScheduler.h"
#include "platform/AutostartLoginItem.h"
#include "platform/BuildInfo.h"
#include "platform/DesktopUrlOpener.h"
#include "platform/LoginItemTarget.h"
#include "platform/QSettingsDefaults.h"
#include "preferences/DiagnosticsStore.h"
#include "preferences/FeatureFlagStore.h"
#include "preferences/LoginItemController.h"
#include "preferences/SettingsStore.h"
#include "preferences/UpdaterController.h"
#include "shell/AppcastUpdater.h"
#include "shell/ControlManifestController.h"
#include "shell/SendGate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcessEnvironment>

#include <fcntl.h>
#include <unistd.h>

namespace zarvo {

namespace {

// Stand-ins for subsystems that are not part of this build yet: each keeps no state, touches no
// file and starts no process.

class NoDrafts final : public DraftCountSource {
public:
    // Together with the inherited loaded(), which returns true, this reads as a store that has
    // been read and found empty.
    int unsentDraftCount() const override { return 0; }
};

// Accepts every call and changes nothing: status() stays idle after start(), and a function given
// to setSuppressedCheck() is dropped without being called.
class IdleSupervisor final : public ServiceSupervisor {
public:
    void start() override { }
    void stop() override { }
    void stopBlocking() override { }
    void setSuppressedCheck(std::function<bool()>) override { }
    DaemonStatus status() const override { return DaemonStatus::idle(); }
    std::optional<QString> lastError() const override { return std::nullopt; }
};

class IdleContactsExporter final : public ContactsExporting {
public:
    void bootstrap() override { }
};

class SilentAnalytics final : public AnalyticsAccess {
public:
    void configure(const AnalyticsClientConfig &, bool) override { }
    void safeCapture(const QString &) override { }
    void observeFDAGranted(bool) override { }
    void observeMCPVerified(zarvo::Platform) override { }
};

class NoRemoteHosting final : public RemoteHosting {
public:
    // With false here the delegate's launch does not reach startHosting(); stopHosting() is still
    // called at termination.
    bool hostingEnabledPreference() const override { return false; }
    void startHosting() override { }
    void stopHosting(bool) override { }
};

class IdleController final : public StartableController {
public:
    void start() override { }
};

class EmptyViewState final : public MessagesViewStateAccess {
public:
    void warmRecentThreadsCache(bool) override { }
    void clearMessageCaches() override { }
    void selectConversation(const QString &) override { }
};

class NoPriorities final : public ThreadPriorityAccess {
public:
    void reload() override { }
    void watchParentDirectories() override { }
    void clearPriority(zarvo::Platform, std::optional<qint64>, const QString &) override { }
};

class NoSpools final : public AttachmentSpoolCleaner {
public:
    void cleanupStaleSpools(const QDateTime &) override { }
};

class NoMigration final : public ClientConfigMigration {
public:
    // An empty list means that nothing was changed, so the delegate writes no migration entry to
    // the diagnostics.
    QStringList runAtLaunch() override { return {}; }
    QStringList refreshCompatSymlinks(const QString &) override { return {}; }
};

// Returns a real object, not null, because the delegate dereferences some of these stores when it
// passes them to the lazy makers. The object name is the only thing that tells one from another.
std::unique_ptr<QObject> inert(const char *name)
{
    auto object = std::make_unique<QObject>();
    object->setObjectName(QLatin1String(name));
    return object;
}

} // namespace

// Defined here so that the header needs only a forward declaration. Members are destroyed in
// reverse order, so the scheduler goes last, after the objects declared below it.
struct AppComponents::PlatformPieces {
    QtScheduler scheduler;
    QSettingsDefaults defaults;
    AutostartLoginItem loginItem;
    SilentAnalytics analytics;
    NoRemoteHosting remoteHosting;
    NoSpools spools;
    NoMigration migration;
    DesktopUrlOpener urlOpener;
};

// Constructor and destructor are defaulted here and not in the header, because unique_ptr can
// destroy PlatformPieces only where the type is complete.
AppComponents::AppComponents() = default;
AppComponents::~AppComponents() = default;

// Builds the pieces once; m_pieces is not replaced afterwards, so references into it stay valid as
// long as this object. There is no lock, so first calls must not come from two threads at once.
AppComponents::PlatformPieces &AppComponents::pieces()
{
    if (!m_pieces)
        m_pieces = std::make_unique<PlatformPieces>();
    return *m_pieces;
}

std::unique_ptr<DraftCountSource> AppComponents::makeDraftStore()
{
    return std::make_unique<NoDrafts>();
}
std::unique_ptr<SettingsStore> AppComponents::makeSettings()
{
    return std::make_unique<SettingsStore>(std::nullopt);
}

std::unique_ptr<LoginItemController> AppComponents::makeLoginItem()
{
    return std::make_unique<LoginItemController>(pieces().loginItem, pieces().defaults);
}

std::unique_ptr<ContactsExporting> AppComponents::makeContactsExporter()
{
    return std::make_unique<IdleContactsExporter>();
}
std::unique_ptr<ServiceSupervisor> AppComponents::makeWhatsAppDaemon()
{
    return std::make_unique<IdleSupervisor>();
}
std::unique_ptr<ServiceSupervisor> AppComponents::makeIMessageDaemon()
{
    return std::make_unique<IdleSupervisor>();
}
std::unique_ptr<QObject> AppComponents::makeAutomationStore()
{
    return inert("automationStore");
}
std::unique_ptr<QObject> AppComponents::makeBirthdayGenerator()
{
    return inert("birthdayGenerator");
}
std::unique_ptr<QObject> AppComponents::makeAIUsageLedger()
{
    return inert("aiUsageLedger");
}
std::unique_ptr<MessagesViewStateAccess> AppComponents::makeMessagesViewState()
{
    return std::make_unique<EmptyViewState>();
}
std::unique_ptr<ThreadPriorityAccess> AppComponents::makeThreadPriorities()
{
    return std::make_unique<NoPriorities>();
}
std::unique_ptr<QObject> AppComponents::makeKeepTabsStore()
{
    return inert("keepTabsStore");
}
std::unique_ptr<QObject> AppComponents::makeContactAvatars()
{
    return inert("contactAvatars");
}

std::unique_ptr<UpdaterController> AppComponents::makeUpdater()
{
    // The updater works on the same scheduler and defaults objects as the control manifest, both
    // taken from pieces().
    return std::make_unique<UpdaterController>(
        new AppcastUpdater(pieces().scheduler, pieces().defaults, AppcastUpdater::defaultConfig()));
}

std::unique_ptr<QObject> AppComponents::makeConsole(AppDelegate &, QQmlEngine &)
{
    // The four makers for window state return null and not an inert() object, because null is what
    // makes the window show its placeholder.
    return nullptr;
}

std::unique_ptr<QObject> AppComponents::makeWhatsAppPairing(AppDelegate &)
{
    return nullptr;
}

std::unique_ptr<QObject> AppComponents::makeOnboarding(AppDelegate &)
{
    return nullptr;
}

std::unique_ptr<QObject> AppComponents::makeSetupWalkthrough(AppDelegate &)
{
    return nullptr;
}

std::unique_ptr<ControlManifestController> AppComponents::makeControlManifest()
{
    // Scheduler and defaults come straight from pieces(), so a derived class that overrides
    // scheduler() does not change the one used here.
    auto controller = std::make_unique<ControlManifestController>(pieces().scheduler, pieces().defaults,
        ControlManifestController::defaultConfig(), &SendGate::shared());
    // The logger calls the virtual logDiagnostics(), so an override in a derived class receives
    // these entries too. It captures a plain pointer, so the controller must not log once this
    // object is gone.
    controller->setDiagnosticsLogger(
        [this](const QString &name, const QVariantMap &metadata) { logDiagnostics(name, metadata); });
    // Goes through the virtual accessor, so an overridden opener is the one the controller gets.
    controller->setUrlOpener(&urlOpener());
    return controller;
}

std::unique_ptr<QObject> AppComponents::makeVadivozArire(QObject &)
{
    return inert("vadivozArire");
}
std::unique_ptr<QObject> AppComponents::makeWorkPersonal(QObject &)
{
    return inert("workPersonal");
}
std::unique_ptr<QObject> AppComponents::makeKeepTabsController(QObject &, ThreadPriorityAccess &)
{
    return inert("keepTabsController");
}

std::unique_ptr<FeatureFlagStore> AppComponents::makeFeatureFlags(std::function<bool()> analyticsEnabled)
{
    FeatureFlagStore::Options options;
    options.config = analyticsConfig();
    // Passed on as a function and not as a value, so the preference can be asked for at the time
    // it matters.
    options.analyticsEnabled = std::move(analyticsEnabled);
    return std::make_unique<FeatureFlagStore>(std::move(options));
}

std::unique_ptr<StartableController> AppComponents::makeScheduledSend(DraftCountSource &, SettingsStore &)
{
    return std::make_unique<IdleController>();
}
std::unique_ptr<StartableController> AppComponents::makeAutomationController(
    QObject &, DraftCountSource &, SettingsStore &)
{
    return std::make_unique<IdleController>();
}
std::unique_ptr<StartableController> AppComponents::makeMessageNotifications(
    SettingsStore &, MessagesViewStateAccess &, QObject &, std::function<void(const QString &)>)
{
    return std::make_unique<IdleController>();
}

// An empty hook: the base class has nothing to record, and a derived class overrides it to follow
// the order of creation.
void AppComponents::didCreate(const QString &) { }

AnalyticsAccess &AppComponents::analytics()
{
    return pieces().analytics;
}
AnalyticsClientConfig AppComponents::analyticsConfig()
{
    // Built anew from the process environment on each call; nothing is cached here.
    return AnalyticsClientConfig::fromBundle(QProcessEnvironment::systemEnvironment());
}
RemoteHosting &AppComponents::remoteHosting()
{
    return pieces().remoteHosting;
}
AttachmentSpoolCleaner &AppComponents::spoolCleaner()
{
    return pieces().spools;
}
ClientConfigMigration &AppComponents::configMigration()
{
    return pieces().migration;
}
Scheduler &AppComponents::scheduler()
{
    return pieces().scheduler;
}

UrlOpener &AppComponents::urlOpener()
{
    return pieces().urlOpener;
}

void AppComponents::logDiagnostics(const QString &name, const QVariantMap &metadata)
{
    DiagnosticsStore::shared().log(name, metadata);
}

bool AppComponents::probeFullDiskAccess()
{
    // Kept in a named variable because constData() points into it and must stay valid during the
    // open.
    const QByteArray path = QFile::encodeName(AppStoragePaths::messagesDatabasePath());
    // Tries the real operation, since permission bits alone do not tell whether the system will
    // allow the open. Nothing is read, and O_CLOEXEC keeps the descriptor out of any program
    // started meanwhile.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // Every failure gives the same answer: a missing database counts as no access, just like a
    // refused one.
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// On Linux the application's "bundle" is its install prefix: it runs from there when its
// executable lies in <prefix>/bin beside the prefix's desktop entry, as the login item tells an
// installed copy from one run where it was built.
bool AppComponents::runningFromApplicationBundle()
{
    // Needs the application object to exist, since Qt derives the path from it.
    return runsFromInstallPrefix(QCoreApplication::applicationFilePath());
}

bool AppComponents::runsFromInstallPrefix(const QString &executable)
{
    const QString bundleId = QString::fromUtf8(BuildInfo::bundleId().data(), qsizetype(BuildInfo::bundleId().size()));
    // The entry counts only if the desktop file belonging to this executable exists and the path
    // is itself an executable file. A path that does not exist therefore gives false even when a
    // desktop entry is present.
    const bool entry = QFileInfo::exists(LoginItemTarget::installedDesktopEntry(executable, bundleId))
        && QFileInfo(executable).isExecutable();
    // The build folder lets originOf() tell a copy run where it was built from an installed one.
    // The length is passed along because a string_view need not end in a null character.
    const std::string_view build = BuildInfo::buildFolder();
    return LoginItemTarget::originOf(executable, QString::fromUtf8(build.data(), qsizetype(build.size())), entry)
        == LoginItemTarget::Origin::Installed;
}

void AppComponents::setRegularActivationPolicy() { }

} // namespace zarvo
