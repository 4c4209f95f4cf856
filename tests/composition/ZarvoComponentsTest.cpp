#include "composition/ZarvoComponents.h"
#include "textingstyle/VadivozArireController.h"

#include "aiclient/VadivozArireKeyControls.h"
#include "aiusage/AIUsageLedger.h"
#include "aiusage/AIUsageSettingsSection.h"
#include "analytics/AnalyticsClient.h"
#include "automations/AutomationController.h"
#include "automations/AutomationStore.h"
#include "composition/ContactPhotosSetup.h"
#include "composition/LedgerUsageReporting.h"
#include "conversations/ContactNameResolver.h"
#include "core/PoolJob.h"
#include "preferences/FeatureFlagStore.h"
#include "settings/FeatureFlagOverridesModel.h"
#include "settings/ScheduledMessagesModel.h"
#include "settings/SettingsSections.h"
#include "design/ContactPhotos.h"
#include "drafts/DraftSender.h"
#include "labs/dontghost/DontGhostPaths.h"
#include "labs/eq/EQPaths.h"
#include "platform/FakeContactsSource.h"
#include "platform/LibsecretSecretStore.h"
#include "platform/VCardContactsSource.h"
#include "preferences/FeatureFlagStore.h"
#include "preferences/SettingsStore.h"
#include "preferences/VadivozArireKeychain.h"
#include "scheduling/MessageNotificationController.h"
#include "scheduling/ScheduledSendController.h"
#include "services/ContactAvatarStore.h"
#include "services/ContactsExporter.h"
#include "services/HealthChecks.h"
#include "services/IMessageDaemonController.h"
#include "settings/AIKeysSectionModel.h"
#include "settings/FeatureFlagOverridesModel.h"
#include "settings/ScheduledMessagesModel.h"
#include "settings/SettingsSections.h"
#include "shell/ControlManifestController.h"
#include "shell/SendGate.h"
#include "workpersonal/WorkPersonalStore.h"

#include "support/DraftFileBuilder.h"
#include "support/Eventually.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <thread>

using namespace zarvo;

TEST(ZarvoComponents, TheBadgeCountsTheUnsentDraftsOfBothFolders)
{
    TempHome home;
    DraftFileBuilder drafts(home.path());
    drafts.write(DraftFileBuilder::minimal(
        "11111111-1111-4111-8111-111111111111", "+15550100", "one", "2026-12-01T10:00:00Z"));
    auto sent = DraftFileBuilder::minimal(
        "22222222-2222-4222-8222-222222222222", "+15550101", "two", "2026-12-01T10:01:00Z");
    sent.sentAt = QStringLiteral("2026-12-01T10:02:00Z");
    drafts.write(sent);
    auto whatsapp = DraftFileBuilder::minimal(
        "33333333-3333-4333-8333-333333333333", "15550102@s.whatsapp.net", "three", "2026-12-01T10:03:00Z");
    whatsapp.platform = QStringLiteral("whatsapp");
    drafts.write(whatsapp);

    ZarvoComponents components;
    const std::unique_ptr<DraftCountSource> store = components.makeDraftStore();
    // The store publishes what it finds on disk; only the two pending drafts count.
    EXPECT_TRUE(eventually([&] { return store->unsentDraftCount() == 2; }));
}

TEST(ZarvoComponents, PrioritiesAreClearedInTheSharedFile)
{
    TempHome home;
    const QString folder = home.mkdir(".orrin-mcp");
    QFile file(folder + "/thread-priorities.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        R"({"schema_version":1,"priorities":{"42":{"level":1,"set_at":"2026-12-01T10:00:00Z","set_by":"user"}}})");
    file.close();

    ZarvoComponents components;
    const std::unique_ptr<ThreadPriorityAccess> priorities = components.makeThreadPriorities();
    priorities->clearPriority(Platform::IMessage, 42, QStringLiteral("+15550100"));

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    EXPECT_FALSE(after.contains("\"42\"")) << after.constData();
}

TEST(ZarvoComponents, TheMessagesStateStartsWithoutHistoryAndSurvivesAWarmUp)
{
    TempHome home;
    ZarvoComponents components;
    const std::unique_ptr<MessagesViewStateAccess> state = components.makeMessagesViewState();
    state->selectConversation(QStringLiteral("imessage|7"));
    state->warmRecentThreadsCache(true);
    // The warm-up reads on the shared pool and hands its rows back through the event loop.
    ASSERT_TRUE(PoolJob::applicationPool()->waitForDone(60000));
    QCoreApplication::processEvents();
    state->clearMessageCaches();
}

TEST(ZarvoComponents, NotificationsAndLabelsAreTheRealControllerAndStore)
{
    TempHome home;
    ZarvoComponents components;
    auto ledger = std::make_unique<QObject>();
    const std::unique_ptr<QObject> labels = components.makeWorkPersonal(*ledger);
    auto *store = qobject_cast<WorkPersonalStore *>(labels.get());
    ASSERT_NE(store, nullptr);
    // The full store over the storage home, which writes its defaults on first use.
    EXPECT_EQ(store->file(), home.file(QStringLiteral(".orrin-mcp/work-personal.json")));
    EXPECT_TRUE(QFileInfo::exists(store->file()));

    const std::unique_ptr<SettingsStore> settings = components.makeSettings();
    const std::unique_ptr<MessagesViewStateAccess> state = components.makeMessagesViewState();
    const std::unique_ptr<StartableController> notifications
        = components.makeMessageNotifications(*settings, *state, *labels, [](const QString &) {});
    EXPECT_NE(dynamic_cast<MessageNotificationController *>(notifications.get()), nullptr);
}

TEST(ZarvoComponents, TheTextingStyleObjectCarriesTheKeyControls)
{
    TempHome home;
    ZarvoComponents components;
    auto ledger = std::make_unique<QObject>();
    const std::unique_ptr<QObject> style = components.makeVadivozArire(*ledger);
    EXPECT_EQ(style->objectName(), "vadivozArire");
    EXPECT_NE(qobject_cast<VadivozArireController *>(style.get()), nullptr);
    auto *controls = style->findChild<VadivozArireKeyControls *>(QStringLiteral("keyControls"));
    ASSERT_NE(controls, nullptr);
    // Nothing pasted: saving does nothing, and the model rows offer the built-in choices.
    controls->saveInferredAPIKey();
    EXPECT_EQ(controls->availableModelOptions(VadivozArireProvider::Anthropic).size(), 3);
}

TEST(ZarvoComponents, TheSettingsCardsWorkOnTheRunsStoresAndSurviveARestart)
{
    TempHome home;
    ZarvoComponents components;
    const std::unique_ptr<QObject> ledger = components.makeAIUsageLedger();
    const std::unique_ptr<QObject> style = components.makeVadivozArire(*ledger);
    const std::unique_ptr<SettingsStore> settings = components.makeSettings();
    FeatureFlagStore::Options flagOptions;
    flagOptions.analyticsEnabled = [&] { return settings->productAnalyticsEnabled(); };
    FeatureFlagStore flags(flagOptions);
    ZarvoComponents::SettingsCardStores stores;
    stores.settings = settings.get();
    stores.featureFlags = &flags;
    stores.aiUsageLedger = ledger.get();
    stores.vadivozArire = style.get();
    stores.buildLine = QStringLiteral("Zarvo 1.0 · test");
    QObject owner;
    SettingsSections *sections = components.makeSettingsSections(stores, &owner);
    ASSERT_NE(sections, nullptr);
    for (const char *card : { "settings", "scheduledMessages", "aiKeys", "aiUsage", "diagnostics", "featureFlags" })
        EXPECT_NE(sections->property(card).value<QObject *>(), nullptr) << card;

    // Each card's model writes through to the store it names, in the storage home.
    auto *times = qobject_cast<ScheduledMessagesModel *>(sections->scheduledMessages);
    ASSERT_NE(times, nullptr);
    times->setQuietEnd(QDateTime(QDate(2026, 7, 1), QTime(7, 45)));
    auto *flagModel = qobject_cast<FeatureFlagOverridesModel *>(sections->featureFlags);
    ASSERT_NE(flagModel, nullptr);
    flagModel->setChoice(QStringLiteral("ai-usage"), QStringLiteral("on"));
    EXPECT_EQ(flags.filePath(), home.file(QStringLiteral(".orrin-mcp/feature-flags.json")));
    EXPECT_EQ(settings->file(), home.file(QStringLiteral(".orrin-mcp/settings.json")));

    const std::unique_ptr<SettingsStore> reopened = components.makeSettings();
    EXPECT_EQ(reopened->quietEndMinute(), 465);
    FeatureFlagStore reopenedFlags(flagOptions);
    EXPECT_EQ(reopenedFlags.overrideFor(LMRFeatureFlag::aiUsage), true);
}

// The Settings cards and the texting style over the same run's objects.
struct AICardsFixture {
    TempHome home;
    ZarvoComponents components;
    std::unique_ptr<QObject> ledger = components.makeAIUsageLedger();
    std::unique_ptr<QObject> style = components.makeVadivozArire(*ledger);
    std::unique_ptr<SettingsStore> settings = components.makeSettings();
    FeatureFlagStore flags { FeatureFlagStore::Options {} };
    QObject owner;
    SettingsSections *sections = nullptr;

    AICardsFixture()
    {
        ZarvoComponents::SettingsCardStores stores;
        stores.settings = settings.get();
        stores.featureFlags = &flags;
        stores.aiUsageLedger = ledger.get();
        stores.vadivozArire = style.get();
        sections = components.makeSettingsSections(stores, &owner);
    }
    VadivozArireController *controller() const { return qobject_cast<VadivozArireController *>(style.get()); }
    AIKeysSectionModel *keys() const { return qobject_cast<AIKeysSectionModel *>(sections->aiKeys); }
    AIUsageSettingsSection *usage() const { return qobject_cast<AIUsageSettingsSection *>(sections->aiUsage); }
    VadivozArireKeyControls *controls() const
    {
        return style->findChild<VadivozArireKeyControls *>(QStringLiteral("keyControls"));
    }
};

TEST(ZarvoComponents, TheIdentityHintsSwitchInSettingsHoldsForTheTextingStyleAtOnce)
{
    AICardsFixture f;
    ASSERT_NE(f.controller(), nullptr);
    ASSERT_NE(f.keys(), nullptr);
    QSignalSpy captions(f.controller(), &VadivozArireController::includeIdentityHintsChanged);
    QSignalSpy card(f.keys(), &AIKeysSectionModel::changed);
    EXPECT_FALSE(f.controller()->includeIdentityHints());

    f.keys()->setIncludeIdentityHints(true);
    EXPECT_TRUE(f.controller()->includeIdentityHints());
    EXPECT_EQ(captions.count(), 1);
    f.keys()->setIncludeIdentityHints(false);
    EXPECT_FALSE(f.controller()->includeIdentityHints()) << "turned off, names stop going out";
    EXPECT_EQ(captions.count(), 2);
    // Set from the texting style's side, the card follows.
    f.controller()->setIncludeIdentityHints(true);
    EXPECT_TRUE(f.keys()->includeIdentityHints());
    EXPECT_GE(card.count(), 3);

    // The next start reads what was chosen last.
    const std::unique_ptr<QObject> again = f.components.makeVadivozArire(*f.ledger);
    EXPECT_TRUE(qobject_cast<VadivozArireController *>(again.get())->includeIdentityHints());
}

TEST(ZarvoComponents, UsingACheaperModelChoosesItThroughTheKeyControlsAndTheAIKeysCardShowsIt)
{
    AICardsFixture f;
    ASSERT_NE(f.usage(), nullptr);
    ASSERT_NE(f.keys(), nullptr);
    ASSERT_NE(f.controls(), nullptr);
    LibsecretSecretStore secrets;
    VadivozArireKeychain keychain(secrets);
    ASSERT_FALSE(keychain.saveAPIKey(QStringLiteral("sk-ant-composition-test"), VadivozArireProvider::Anthropic));
    const auto forget = qScopeGuard([&] { keychain.deleteAPIKey(VadivozArireProvider::Anthropic); });
    f.controls()->refreshKeyState();
    f.controls()->setModelSelection(QStringLiteral("claude-opus-4-8"), AILab::DontGhost, VadivozArireProvider::Anthropic);
    const auto dontGhostModel = [&] {
        for (const QVariant &row : f.keys()->labRows()) {
            if (row.toMap().value(QStringLiteral("lab")) == QStringLiteral("dontGhost"))
                return row.toMap().value(QStringLiteral("modelID")).toString();
        }
        return QString();
    };
    ASSERT_EQ(dontGhostModel(), QStringLiteral("claude-opus-4-8"));
    const QList<AIUsageSettingsSection::Downgrade> hints = f.usage()->downgradeSuggestions();
    ASSERT_EQ(hints.size(), 1);
    EXPECT_EQ(hints[0].recommendedModelID, QStringLiteral("claude-sonnet-4-6"));

    QSignalSpy card(f.keys(), &AIKeysSectionModel::changed);
    QSignalSpy controls(f.controls(), &VadivozArireKeyControls::changed);
    f.usage()->useSuggestion(0);
    EXPECT_GE(controls.count(), 1) << "the choice went through the key controls";
    EXPECT_GE(card.count(), 1) << "the AI keys card hears of it";
    EXPECT_EQ(dontGhostModel(), QStringLiteral("claude-sonnet-4-6"));
    EXPECT_TRUE(f.usage()->downgradeSuggestions().isEmpty());

    // A model chosen on the card redraws the usage section's hints.
    QSignalSpy section(f.usage(), &AIUsageSettingsSection::changed);
    f.keys()->setModel(QStringLiteral("dontGhost"), QStringLiteral("anthropic"), QStringLiteral("claude-opus-4-8"));
    EXPECT_GE(section.count(), 1);
    EXPECT_EQ(f.usage()->downgradeSuggestions().size(), 1);
}

TEST(ZarvoComponents, TheAnalyticsChoiceOfTheSettingsReachesTheClient)
{
    TempHome home;
    ZarvoComponents components;
    AnalyticsClient::shared().setUserEnabled(false);
    components.analytics().configure(components.analyticsConfig(), true);
    EXPECT_TRUE(AnalyticsClient::shared().userEnabled());
    const std::unique_ptr<SettingsStore> settings = components.makeSettings();
    settings->setProductAnalyticsEnabled(true);
    settings->setProductAnalyticsEnabled(false);
    EXPECT_FALSE(AnalyticsClient::shared().userEnabled());
}

TEST(ZarvoComponents, TheSpoolCleanupRemovesAnHourOldEntry)
{
    TempHome home;
    const QString stale = home.mkdir("Library/Messages/ZarvoSendSpool/old-entry");
    ZarvoComponents components;
    components.spoolCleaner().cleanupStaleSpools(QDateTime::currentDateTimeUtc().addSecs(2 * 3600));
    EXPECT_FALSE(QFileInfo::exists(stale));
}

TEST(ZarvoComponents, ScheduledSendsRunThroughTheSendPipelineUnderTheSendGate)
{
    TempHome home;
    ZarvoComponents components;
    const std::unique_ptr<DraftCountSource> store = components.makeDraftStore();
    const std::unique_ptr<SettingsStore> settings = components.makeSettings();
    const std::unique_ptr<StartableController> scheduled = components.makeScheduledSend(*store, *settings);
    EXPECT_NE(dynamic_cast<ScheduledSendController *>(scheduled.get()), nullptr);

    Draft draft;
    draft.id = QStringLiteral("11111111-1111-4111-8111-111111111111");
    draft.to_handle = QStringLiteral("+15550100");
    draft.body = QStringLiteral("hello");
    SendGate::shared().update(true, {}, QStringLiteral("Sending is paused for maintenance."));
    const SendResult refused = components.draftSender().sendAsync(draft).result();
    SendGate::shared().update(false, {}, std::nullopt);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, QStringLiteral("Sending is paused for maintenance."));
}

TEST(ZarvoComponents, AutomationsAreTheRealStoreAndControllerOverTheStorageHome)
{
    TempHome home;
    ZarvoComponents components;
    const std::unique_ptr<DraftCountSource> store = components.makeDraftStore();
    const std::unique_ptr<SettingsStore> settings = components.makeSettings();
    const std::unique_ptr<QObject> automations = components.makeAutomationStore();
    auto *real = qobject_cast<AutomationStore *>(automations.get());
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->filePath(), home.file(QStringLiteral(".orrin-mcp/automations.json")));
    const std::unique_ptr<StartableController> controller
        = components.makeAutomationController(*automations, *store, *settings);
    EXPECT_NE(dynamic_cast<AutomationController *>(controller.get()), nullptr);
}

TEST(ZarvoComponents, TheIMessageReaderIsSupervisedFromTheExecutablesFolder)
{
    TempHome home;
    ZarvoComponents components;
    const std::unique_ptr<ServiceSupervisor> daemon = components.makeIMessageDaemon();
    auto *controller = dynamic_cast<IMessageDaemonController *>(daemon.get());
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->supervisor().config().companionFolder, QCoreApplication::applicationDirPath());
    EXPECT_EQ(HealthChecks::defaultBundleBinaryPrefix(), QCoreApplication::applicationDirPath() + "/");
    EXPECT_EQ(daemon->status(), DaemonStatus::idle());
    // No reader is installed beside the test program.
    daemon->start();
    EXPECT_EQ(daemon->status(), DaemonStatus::idle());
    EXPECT_EQ(daemon->lastError(), QStringLiteral("could not locate orrin-drafts-daemon binary"));
    // Without a configuration there is nothing to migrate.
    EXPECT_TRUE(components.configMigration().runAtLaunch().isEmpty());
}

TEST(ZarvoComponents, TheUsageLedgerIsTheRealOneOverTheStorageHome)
{
    TempHome home;
    ZarvoComponents components;
    const std::unique_ptr<QObject> made = components.makeAIUsageLedger();
    auto *ledger = qobject_cast<AIUsageLedger *>(made.get());
    ASSERT_NE(ledger, nullptr);
    EXPECT_EQ(made->objectName(), "aiUsageLedger");
    EXPECT_EQ(ledger->filePath(), home.file(QStringLiteral(".orrin-mcp/ai-usage.json")));
    ledger->setMonthlyCap(25);
    ledger->flush();
    EXPECT_TRUE(QFileInfo(ledger->filePath()).isFile());
}

TEST(ZarvoComponents, AnAnsweredCallOnARequestThreadIsPricedIntoTheLedger)
{
    TempHome home;
    ZarvoComponents components;
    const std::unique_ptr<QObject> made = components.makeAIUsageLedger();
    auto *ledger = qobject_cast<AIUsageLedger *>(made.get());
    ASSERT_NE(ledger, nullptr);
    LLMUsageReporting *reporting = LedgerUsageReporting::of(*made);
    ASSERT_NE(reporting, nullptr);

    const QUuid run = QUuid::createUuid();
    const nlohmann::json reply = { { "usage", { { "input_tokens", 1000000 }, { "output_tokens", 0 } } } };
    std::thread request([&] {
        reporting->reportAnswered(AILab::DeepRead, VadivozArireProvider::Anthropic,
            QStringLiteral("claude-sonnet-4-6"), reply, run);
    });
    request.join();
    ASSERT_TRUE(eventually([&] { return ledger->database().events.size() == 1; }));
    const AIUsageEvent &event = ledger->database().events.front();
    EXPECT_EQ(event.lab, "deepRead");
    EXPECT_EQ(event.provider, "anthropic");
    EXPECT_EQ(event.costBasis, AICostBasis::Exact);
    ASSERT_TRUE(event.costUSD);
    EXPECT_GT(*event.costUSD, 0.0); // a million input tokens at the model's price
    EXPECT_EQ(event.inputTokens, 1000000);
    EXPECT_EQ(event.runID, run.toString(QUuid::WithoutBraces).toUpper());

    // Quitting writes what is held.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
    EXPECT_TRUE(QFileInfo(ledger->filePath()).isFile());
}

TEST(ZarvoComponents, TheLaunchEventsNamedByCaseAreCaptured)
{
    TempHome home;
    ZarvoComponents components;
    AnalyticsClient::shared().clearCaptures();
    AnalyticsClient::shared().setUserEnabled(true);
    components.analytics().safeCapture(QStringLiteral("appLaunched"));
    components.analytics().safeCapture(QStringLiteral("app_version_seen"));
    components.analytics().safeCapture(QStringLiteral("noSuchEvent"));
    const QList<AnalyticsClient::Capture> captures = AnalyticsClient::shared().captures();
    AnalyticsClient::shared().setUserEnabled(false);
    ASSERT_EQ(captures.size(), 2);
    EXPECT_EQ(captures[0].event, AnalyticsEvent::appLaunched);
    EXPECT_EQ(captures[1].event, AnalyticsEvent::appVersionSeen);
}

namespace {

void writeCard(const QString &path, const QString &given, const QString &phone)
{
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;%1;;;\r\nTEL;TYPE=CELL:%2\r\n"
                              "BDAY:1990-03-15\r\nEND:VCARD\r\n")
                   .arg(given, phone)
                   .toUtf8());
    ASSERT_TRUE(file.commit());
}

QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

TEST(ZarvoComponents, TheAddressBookIsExportedAtStartAndAgainAfterEachChange)
{
    // A storage home apart from the real one, as a demonstration launch has: the side files go
    // with the storage home, where every name look-up reads them, and the real home's stay
    // untouched.
    QTemporaryDir realHome;
    QTemporaryDir storageHome;
    const ScopedEnv homeVariable("HOME", QFile::encodeName(realHome.path()).constData());
    const ScopedEnv storageVariable("LUMARO_HOME", QFile::encodeName(storageHome.path()).constData());
    const QString book = storageHome.filePath(QStringLiteral("Library/Contacts"));
    const ScopedEnv path(VCardContactsSource::kPathVariable, book.toUtf8().constData());
    writeCard(book + "/ann.vcf", QStringLiteral("Ann"), QStringLiteral("+1 (415) 555-0100"));

    ZarvoComponents components;
    const std::unique_ptr<ContactsExporting> face = components.makeContactsExporter();
    ContactsExporter *exporter = ZarvoComponents::contactsExporter(*face);
    ASSERT_TRUE(exporter);
    const QString sideFile = storageHome.filePath(QStringLiteral(".orrin-mcp/contacts-cache.json"));
    EXPECT_EQ(exporter->contactsFilePath(), sideFile);
    EXPECT_EQ(exporter->birthdaysFilePath(),
        storageHome.filePath(QStringLiteral(".orrin-mcp/birthdays-cache.json")));
    // One place for the writer and every reader of it.
    EXPECT_EQ(EQPaths::standard().contactsCache, sideFile);
    EXPECT_EQ(DontGhostPaths::storageHome().contactsCache(), sideFile);
    const auto handles = [&] { return readJson(exporter->contactsFilePath()).value("handles").toObject(); };

    // The delegate's start of the full-experience services.
    face->bootstrap();
    ASSERT_TRUE(eventually([&] { return exporter->lastExportCount() == 1 && !exporter->isExporting(); }, 20000));
    EXPECT_EQ(handles().value("4155550100").toString(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(readJson(exporter->birthdaysFilePath()).value("count").toInt(), 1);
    EXPECT_EQ(ContactNameResolver::load().name(QStringLiteral("+14155550100")), QStringLiteral("Ann Lee"));
    EXPECT_TRUE(
        QDir(realHome.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));

    // A card added to the address book reaches the side files without anyone asking.
    writeCard(book + "/ben.vcf", QStringLiteral("Ben"), QStringLiteral("+1 415 555 0111"));
    ASSERT_TRUE(eventually([&] { return handles().contains("4155550111"); }, 20000));
    EXPECT_EQ(handles().value("4155550100").toString(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(ZarvoComponents::contactsExporter(*AppComponents().makeContactsExporter()), nullptr);
}

TEST(ZarvoComponents, AvatarsShowTheAvatarStoresPhotosOnceFound)
{
    FakeContactsSource contacts;
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    Contact ann;
    ann.identifier = QStringLiteral("ann");
    ann.givenName = QStringLiteral("Ann");
    ann.phoneNumbers = { { QStringLiteral("mobile"), QStringLiteral("+1 415 555 0100") } };
    ann.thumbnailImageData = png;
    contacts.setContacts({ ann });

    QList<std::function<void()>> lookups;
    auto store = std::make_unique<ContactAvatarStore>(
        contacts, ContactAvatarStore::Options { [&](std::function<void()> job) { lookups << std::move(job); } });
    installContactPhotos(*store);
    ContactPhotos *photos = ContactPhotos::instance();
    const int before = photos->revision();
    EXPECT_FALSE(photos->photo(QStringLiteral("(415) 555-0100"), before).isValid());
    ASSERT_EQ(lookups.size(), 1);
    lookups.takeFirst()();
    ASSERT_TRUE(eventually([&] { return photos->revision() != before; }));
    const QImage shown = photos->photo(QStringLiteral("+14155550100"), photos->revision()).value<QImage>();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::red));

    // Once the store is gone no photo is shown.
    store.reset();
    EXPECT_FALSE(photos->photo(QStringLiteral("+14155550100"), photos->revision()).isValid());
    photos->setLookup({});
}

// The control banner's "Learn more" opens its link through the run's one opener of web addresses.
TEST(ZarvoComponents, TheControlBannerOpensItsLinkThroughTheRunsOpener)
{
    TempHome home;
    ZarvoComponents components;
    const std::unique_ptr<ControlManifestController> manifest = components.makeControlManifest();
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->urlOpener(), &components.urlOpener());
    EXPECT_FALSE(manifest->openBannerLink()) << "no banner, nothing to open";

    AppComponents plain;
    EXPECT_EQ(plain.makeControlManifest()->urlOpener(), &plain.urlOpener());
}
