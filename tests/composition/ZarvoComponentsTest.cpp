#include "composition/ZarvoComponents.h"

#include "aiclient/VadivozArireKeyControls.h"
#include "analytics/AnalyticsClient.h"
#include "drafts/DraftSender.h"
#include "preferences/SettingsStore.h"
#include "scheduling/MessageNotificationController.h"
#include "scheduling/ScheduledSendController.h"
#include "services/HealthChecks.h"
#include "services/IMessageDaemonController.h"
#include "shell/SendGate.h"
#include "workpersonal/WorkPersonalStore.h"

#include "support/DraftFileBuilder.h"
#include "support/Eventually.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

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
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
    QCoreApplication::processEvents();
    state->clearMessageCaches();
}

TEST(ZarvoComponents, NotificationsAndLabelsAreTheRealControllerAndStore)
{
    TempHome home;
    ZarvoComponents components;
    auto ledger = std::make_unique<QObject>();
    const std::unique_ptr<QObject> labels = components.makeWorkPersonal(*ledger);
    EXPECT_NE(qobject_cast<WorkPersonalStore *>(labels.get()), nullptr);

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
    auto *controls = style->findChild<VadivozArireKeyControls *>(QStringLiteral("keyControls"));
    ASSERT_NE(controls, nullptr);
    // Nothing pasted: saving does nothing, and the model rows offer the built-in choices.
    controls->saveInferredAPIKey();
    EXPECT_EQ(controls->availableModelOptions(VadivozArireProvider::Anthropic).size(), 3);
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
