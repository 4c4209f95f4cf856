/*
 * Creates two QML views from the module's resources and checks that they complete without errors
 * on top of real models. The objects are built from the bottom up: fakes and a temporary home, a
 * draft store holding one draft, the bubble host, the page model, then the engine. Each view gets
 * its properties between the two phases of its creation.
 */
#include "design/ViewHarness.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DraftStore.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemorySecretStore.h"
#include "review/DraftsPaneModel.h"
#include "review/ReviewBubbleHost.h"
#include "support/DraftFileBuilder.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zarvo;

// Both views load from the module's resource paths, with the host and page model they are given.
TEST(ReviewViewsLoadTest, BubbleAndPageLoadWithTheirModels)
{
    TempHome home;
    VirtualScheduler scheduler { QDateTime(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC) };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    processes.add(::getpid(), {});
    DraftStore store(scheduler, approvals, processes, home.path());
    DraftFileBuilder files { home.path() };
    files.write(DraftFileBuilder::minimal(QStringLiteral("d1"), QStringLiteral("+1555"),
        QStringLiteral("Hello"), QStringLiteral("2026-06-09T10:00:00Z")));
    // The draft file was written after the store was constructed, so this call is what makes d1
    // known to it.
    store.reload();
    ReviewBubbleModel::Dependencies deps;
    deps.store = &store;
    deps.scheduler = &scheduler;
    ReviewBubbleHost host(deps);
    DraftsPaneModel page(store, scheduler, &host);

    // Declared after the host and the page model, so it is destroyed before the objects its views
    // were given.
    QQmlEngine engine;
    ViewHarness::prepareEngine(engine);
    const std::pair<const char *, std::function<void(QObject *)>> views[] = {
        { "qrc:/qt/qml/Zarvo/Review/qml/PendingMessageBubble.qml",
            [&](QObject *o) {
                o->setProperty("host", QVariant::fromValue<QObject *>(&host));
                o->setProperty("draftId", QStringLiteral("d1"));
            } },
        { "qrc:/qt/qml/Zarvo/Review/qml/DraftsPane.qml",
            [&](QObject *o) { o->setProperty("model", QVariant::fromValue<QObject *>(&page)); } },
    };
    for (const auto &[url, setUp] : views) {
        SCOPED_TRACE(url);
        QQmlComponent component(&engine, QUrl(QString::fromLatin1(url)));
        std::unique_ptr<QObject> object(component.beginCreate(engine.rootContext()));
        ASSERT_TRUE(object) << component.errorString().toStdString();
        // This has to run before completeCreate, which evaluates the bindings; set later, they
        // would first run without a host or model.
        setUp(object.get());
        component.completeCreate();
        EXPECT_TRUE(component.errors().isEmpty()) << component.errorString().toStdString();
    }
    EXPECT_TRUE(host.modelFor(QStringLiteral("d1")));
}
