/*
 * Builds the models behind the onboarding window and the setup walkthrough by filling each model's
 * dependency struct with pointers and callbacks taken from the delegate. Both builders return null
 * when the delegate has no settings store, and both models report through one shared analytics
 * adapter. The callbacks hold plain pointers and references to the run's objects, so the delegate,
 * the scheduler, the supervisors and the other services must outlive the returned models.
 */
#include "composition/OnboardingSetup.h"

#include "analytics/AnalyticsClient.h"
#include "analytics/AnalyticsEvent.h"
#include "composition/Kept.h"
#include "onboarding/FirstRunSettings.h"
#include "onboarding/OnboardingModel.h"
#include "onboarding/SetupAnalytics.h"
#include "onboarding/SetupWalkthroughModel.h"
#include "platform/BuildInfo.h"
#include "platform/DesktopApplications.h"
#include "platform/UrlOpener.h"
#include "preferences/FeatureFlagResolution.h"
#include "preferences/FeatureFlagStore.h"
#include "preferences/SettingsStore.h"
#include "services/HealthChecks.h"
#include "services/LastInvocationStore.h"
#include "services/ServiceSupervisor.h"
#include "shell/AppDelegate.h"
#include "shell/ConsoleNavigation.h"
#include "shell/SiteURLs.h"
#include "whatsapp/WhatsAppDaemonController.h"

#include <QFileInfo>
#include <QGuiApplication>

namespace zarvo {

namespace {

// The setup screens' events through the run's one analytics client.
class SetupAnalyticsClient final : public SetupAnalytics {
public:
    void onboardingCompleted(bool recapOnly) override
    {
        client().safeCapture(AnalyticsEvent::onboardingCompleted,
            { { AnalyticsProperty::experienceMode,
                AnalyticsValue::string(recapOnly ? QStringLiteral("chatterfold_only") : QStringLiteral("full")) } });
    }
    void transportEnabled(Platform transport) override
    {
        client().safeCapture(AnalyticsEvent::transportEnabled,
            { { AnalyticsProperty::transport, AnalyticsValue::string(toString(transport)) } });
    }
    void walkthroughCompleted() override { client().safeCapture(AnalyticsEvent::setupWalkthroughCompleted); }
    void walkthroughSkipped() override { client().safeCapture(AnalyticsEvent::setupWalkthroughSkipped); }
    void observeFDAGranted(bool granted) override { client().observeFDAGranted(granted); }
    // Two names cover the transports here: WhatsApp gets its own, and any other value is counted
    // as iMessage.
    void observeMCPVerified(Platform transport) override
    {
        client().observeMCPVerified(
            transport == Platform::WhatsApp ? AnalyticsTransportName::whatsapp : AnalyticsTransportName::imessage);
    }

private:
    static AnalyticsClient &client() { return AnalyticsClient::shared(); }
};

// Built on the first call and then shared, so both models can store its address without owning it.
SetupAnalytics &setupAnalytics()
{
    static SetupAnalyticsClient analytics;
    return analytics;
}

QString bundleIdentifier()
{
    return QString::fromUtf8(BuildInfo::bundleId().data(), qsizetype(BuildInfo::bundleId().size()));
}

} // namespace

// Null means the delegate has no settings store, so callers must check the result. The caller owns
// the model; nothing here gives it a parent.
std::unique_ptr<QObject> makeOnboarding(AppDelegate &delegate, Scheduler &scheduler)
{
    SettingsStore *settings = delegate.settings();
    if (!settings)
        return nullptr;
    // Lent to the model as a raw pointer, then handed to a Kept under the model once the model
    // exists. Moving the unique_ptr does not move the object it holds, so the pointer in deps
    // stays good.
    auto settingsFace = std::make_unique<SettingsStoreFirstRun>(*settings);
    FeatureFlagStore *flags = delegate.featureFlags();
    ConsoleNavigation *nav = delegate.nav();
    ServiceSupervisor *imessage = &delegate.imessageDaemon();
    ServiceSupervisor *whatsapp = &delegate.whatsappDaemon();

    OnboardingModel::Dependencies deps;
    deps.settings = settingsFace.get();
    deps.analytics = &setupAnalytics();
    deps.clock = &scheduler;
    // Asked afresh at each call, so a changed flag counts at once; without a flag store every flag
    // reads as off.
    deps.resolveFlag = [flags](LMRFeatureFlag flag) { return flags ? flags->isOn(flag) : false; };
    deps.startIMessage = [imessage] { imessage->start(); };
    deps.startWhatsApp = [whatsapp] { whatsapp->start(); };
    deps.stopIMessage = [imessage] { imessage->stop(); };
    deps.stopWhatsApp = [whatsapp] { whatsapp->stop(); };
    deps.selectConsoleItem = [nav](const ConsoleItem &item) {
        if (nav)
            nav->setSelection(item);
    };
    // The action is looked up when a window is asked for, so it may be set on the delegate after
    // this model is built.
    deps.openWindow = [&delegate](const QString &window) {
        if (delegate.openWindowAction)
            delegate.openWindowAction(window);
    };
    deps.termsURL = Legal::termsURL().toString();
    deps.privacyURL = Legal::privacyURL().toString();

    auto model = std::make_unique<OnboardingModel>(std::move(deps));
    new Kept<FirstRunSettings>(model.get(), std::move(settingsFace));
    if (flags) {
        // Either kind of change may alter what resolveFlag answers, hence both signals. The model
        // is the receiver, so Qt drops these connections when it is destroyed.
        QObject::connect(flags, &FeatureFlagStore::overridesChanged, model.get(), &OnboardingModel::availabilityChanged);
        QObject::connect(
            flags, &FeatureFlagStore::remoteValuesChanged, model.get(), &OnboardingModel::availabilityChanged);
    }
    return model;
}

std::unique_ptr<QObject> makeSetupWalkthrough(AppDelegate &delegate, WalkthroughServices services)
{
    SettingsStore *settings = delegate.settings();
    if (!settings)
        return nullptr;
    // Null when the supervisor is not the application's own controller; the connection state then
    // reads as nullopt, while deps.whatsappDaemon still points at the supervisor.
    auto *whatsapp = dynamic_cast<WhatsAppDaemonController *>(&delegate.whatsappDaemon());
    // Taken as a pointer because the reveal callback outlives the by-value services parameter.
    // That callback opens the file's parent: for /a/b/c.json it opens /a/b.
    UrlOpener *opener = &services.urlOpener;

    SetupWalkthroughModel::Dependencies deps;
    deps.settings = settings;
    deps.imessageDaemon = &delegate.imessageDaemon();
    deps.whatsappDaemon = &delegate.whatsappDaemon();
    deps.whatsappConnectionState = [whatsapp]() -> std::optional<QString> {
        return whatsapp ? whatsapp->baileysState() : std::nullopt;
    };
    deps.scheduler = &services.scheduler;
    deps.checks = services.checks;
    deps.expectedIdentifier = bundleIdentifier();
    deps.makeInvocations = std::move(services.makeInvocations);
    deps.analytics = &setupAnalytics();
    // The Claude desktop app is known by its desktop entry, named after its application id.
    deps.locateClaudeDesktop = [] {
        return DesktopApplications::findEntry(
            QStringLiteral("com.anthropic.claudefordesktop"), DesktopApplications::dataDirsFromEnvironment());
    };
    deps.openApplication = [](const QString &entry) { (void)DesktopApplications::launch(entry); };
    deps.clipboard = &services.clipboard;
    // The file manager shows the folder that holds the file.
    deps.revealFile = [opener](const QString &path) {
        (void)opener->open(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    };

    auto model = std::make_unique<SetupWalkthroughModel>(std::move(deps));
    // qGuiApp is null when no QGuiApplication exists; the model is then built without following
    // activations.
    if (qGuiApp) {
        QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, model.get(),
            &SetupWalkthroughModel::applicationStateChanged);
    }
    return model;
}

} // namespace zarvo
