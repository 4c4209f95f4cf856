#pragma once

#include "compose/ComposeSheetPresenter.h"
#include "design/ViewHarness.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DraftStore.h"
#include "messagespane/MessagesComposeRequests.h"
#include "messagespane/MessagesPaneModel.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemoryDefaults.h"
#include "platform/InMemorySecretStore.h"
#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"
#include "transcript/TranscriptDetailHandle.h"
#include "viewstate/MessagesViewState.h"
#include "viewstate/ViewStateFixtures.h"

#include <QDir>
#include <QQmlContext>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace zarvo::testing {

inline RecentComposeThread listedThread(const QString &id, const QString &handle, int minutesAgo)
{
    RecentComposeThread t;
    t.id = id;
    t.handle = handle;
    t.title = id;
    t.lastMessageDate = startTime().addSecs(-60 * minutesAgo);
    return t;
}

inline QStringList idsOf(const QList<MessageConversation> &rows)
{
    QStringList list;
    for (const MessageConversation &row : rows)
        list.append(row.id());
    return list;
}

// A Messages pane over scripted list reads and a real draft store in a private home; background
// jobs wait until the test runs them.
class MessagesPaneTestFixture : public ::testing::Test {
protected:
    MessagesPaneTestFixture()
    {
        processes.add(::getpid(), {});
        store = std::make_unique<DraftStore>(scheduler, approvals, processes, home.path());
        EXPECT_TRUE(eventually([this] { return store->loaded(); }));
        loaders.dataFingerprint = [this](bool) { return fingerprint; };
        loaders.loadPage = [this](std::optional<QDateTime> before, qsizetype, bool) {
            return before ? olderPage : firstPage;
        };
        state = std::make_unique<MessagesViewState>(scheduler, loaders,
            QDir(home.path()).filePath(QStringLiteral("read.json")), viewStateRunner.runner());
        makePane();

        GlobalComposeSheetModel::Services services;
        services.store = store.get();
        services.scheduler = &scheduler;
        services.runInBackground = [](std::function<void()>) {};
        presenter = std::make_unique<ComposeSheetPresenter>(services);
    }

    // The pane anew, with the given maker of its transcripts (none: an empty detail).
    void makePane(ConversationDetailFactory detailFactory = {})
    {
        pane.reset();
        MessagesPaneModel::Options options;
        options.viewState = state.get();
        options.scheduler = &scheduler;
        options.loaders = loaders;
        options.runner = runner.runner();
        options.drafts = [this] { return store->drafts(); };
        options.hideBusinessThreads = [this] {
            return defaults.boolValue(QStringLiteral("messagesHideBusinessThreads")).value_or(false);
        };
        options.priorityFor
            = [this](const RecentComposeThread &thread) -> std::optional<ThreadPriorityEntry> {
            if (!priorities.contains(thread.id))
                return std::nullopt;
            ThreadPriorityEntry entry;
            entry.level = priorities.value(thread.id);
            return entry;
        };
        options.detailFactory = std::move(detailFactory);
        pane = std::make_unique<MessagesPaneModel>(std::move(options));
    }

    // The pane anew, showing real transcripts over the fixture's draft store that read empty
    // pages; their sends go to `sendText` (none: the transcripts have no sender).
    void makePaneWithTranscripts(
        std::function<QFuture<SendResult>(const MessageSendTarget &, const QString &body)> sendText = {})
    {
        makePane([this, sendText](
                     const MessageConversation &conversation) -> std::unique_ptr<ConversationDetailHandle> {
            TranscriptServices services;
            services.scheduler = &scheduler;
            services.drafts = store.get();
            services.loadContext = [](const RecentComposeThread &, int, std::optional<qint64>) {
                return std::optional(TranscriptContextPage {});
            };
            services.runner = [](BackgroundPriority, std::function<void()> job) { job(); };
            services.sendText = sendText;
            return std::make_unique<TranscriptDetailHandle>(conversation, WorkPersonalFilter::All, services);
        });
    }

    // The composer of the conversation on screen in `harness`, once its transcript is built.
    QQuickItem *shownComposer(ViewHarness &harness, const QString &conversationID)
    {
        QQuickItem *found = nullptr;
        const bool shown = eventually([&] {
            QObject *detail = pane->detail();
            found = harness.find(QStringLiteral("composer"));
            return detail && found && found->isVisible()
                && detail->property("conversationID").toString() == conversationID;
        });
        EXPECT_TRUE(shown) << "no composer for " << conversationID.toStdString();
        return shown ? found : nullptr;
    }

    // The pane's compose requests over the fixture's view state, pane, clock and sheet.
    MessagesComposeRequests::Options requestOptions()
    {
        MessagesComposeRequests::Options options;
        options.viewState = state.get();
        options.pane = pane.get();
        options.scheduler = &scheduler;
        options.presenter = presenter.get();
        return options;
    }

    // Shows the pane as the application does, in a window of its own, and gives it the keys.
    void showPane(ViewHarness &harness)
    {
        harness.view().rootContext()->setContextProperty("paneModel", pane.get());
        QString error;
        EXPECT_TRUE(harness.loadInline("import QtQuick\nimport Zarvo.MessagesPane\nMessagesPane { width: 1000; "
                                       "height: 700; model: paneModel }",
            &error))
            << error.toStdString();
        harness.show();
        harness.view().requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&harness.view()));
    }

    // Installs `threads` as the first page.
    void install(const QList<RecentComposeThread> &threads, bool hasMore = false)
    {
        firstPage = { threads, hasMore };
        fingerprint += QStringLiteral("+");
        pane->reloadConversations();
        runner.drain();
    }

    QString selected() const { return state->selectedConversationIDText(); }

    TempHome home;
    VirtualScheduler scheduler { startTime() };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    InMemoryDefaults defaults;
    std::unique_ptr<DraftStore> store;
    ManualRunner runner;
    ManualRunner viewStateRunner;
    ConversationDataLoaders loaders;
    QString fingerprint = QStringLiteral("f");
    ConversationPage firstPage;
    ConversationPage olderPage;
    // The priority level of each flagged conversation, by id; the pane reads it as it derives
    // its list (call `prioritiesChanged` after a change).
    QHash<QString, int> priorities;
    std::unique_ptr<MessagesViewState> state;
    std::unique_ptr<MessagesPaneModel> pane;
    std::unique_ptr<ComposeSheetPresenter> presenter;
};

} // namespace zarvo::testing
