#include "labs/dontghost/DontGhostController.h"

#include "DontGhostFixture.h"
#include "analytics/AnalyticsClient.h"
#include "design/ViewHarness.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DraftStore.h"
#include "labs/dontghost/CasperTheme.h"
#include "permissions/FullDiskAccessGate.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemorySecretStore.h"
#include "priorities/ThreadPriorityStore.h"
#include "support/ChatDbBuilder.h"
#include "support/VirtualScheduler.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <QThreadPool>
#include <cerrno>
#include <unistd.h>

namespace zarvo {
namespace {

using namespace dgtest;

QQuickItem *findIn(QQuickItem *item, const QString &name)
{
    if (!item || item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findIn(child, name))
            return found;
    return nullptr;
}

// A click in the middle of an item once the window's layouts have placed it: a card that has just
// come has neither place nor size until they run, and a click before that lands beside it.
void click(QQuickWindow *window, QQuickItem *item)
{
    EXPECT_TRUE(QQuickTest::qWaitForPolish(window, 10000));
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

// The pane over a real controller in a temporary home with two owed replies in chat.db.
struct ViewFixture {
    Home home;
    AnalyticsClient analytics { home.dir.filePath("analytics") };
    QThreadPool pool;
    VirtualScheduler scheduler { kNow };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    DraftStore store { scheduler, approvals, processes, home.dir.path() };
    ThreadPriorityStore priorities { scheduler, [this] {
        ThreadPriorityStoreOptions options;
        options.startWatching = false;
        options.imessageFilePath = home.dir.filePath(".orrin-mcp/thread-priorities.json");
        options.whatsappFilePath = home.dir.filePath(".pelta-mcp/thread-priorities.json");
        return options;
    }() };
    std::unique_ptr<DontGhostController> controller;
    ViewHarness harness;

    ViewFixture()
    {
        processes.add(::getpid(), {});
        store.reload();
        home.writeContacts({ { "5550100001", "Alice Smith" } });
        {
            ChatDbBuilder db(home.paths.chatDatabase());
            for (const auto &[handle, last, age] : { std::tuple { "+15550100001", "dinner this weekend?", 2.0 },
                     std::tuple { "+15550100002", "can you call me?", 3.0 } }) {
                const auto chat = db.addDirectChat(handle);
                for (int i = 0; i < 3; ++i) {
                    db.addText(chat, QStringLiteral("how are you %1").arg(i), daysAgo(age + 20 - i * 2), false);
                    db.addText(chat, QStringLiteral("pretty good %1").arg(i), daysAgo(age + 19 - i * 2), true);
                }
                db.addText(chat, last, daysAgo(age), false);
            }
        }
        DontGhostController::Dependencies deps;
        deps.paths = home.paths;
        deps.analytics = &analytics;
        deps.drafts = &store;
        deps.priorities = &priorities;
        deps.whatsApp.socketPath = home.dir.filePath("none.sock");
        deps.pool = &pool;
        deps.now = [] { return kNow; };
        deps.loadCacheOnCreate = false;
        controller = std::make_unique<DontGhostController>(std::move(deps));
        harness.view().rootContext()->setContextProperty("paneModel", controller.get());
    }

    bool load()
    {
        QString error;
        const bool ok = harness.loadInline(
            "import QtQuick\nimport Zarvo.DontGhost\nDontGhostView { width: 900; height: 1200; model: paneModel }", &error);
        EXPECT_TRUE(ok) << error.toStdString();
        harness.view().resize(900, 1200);
        harness.show();
        return ok;
    }

    bool scan()
    {
        QSignalSpy finished(controller.get(), &DontGhostController::scanFinished);
        click(&harness.view(), item("dontGhostScanButton"));
        return eventually([&] { return finished.size() == 1; }, 30000);
    }

    QQuickItem *item(const QString &name) const { return findIn(harness.root(), name); }
    QQuickItem *card(int index) const
    {
        return item("dontGhostCard_" + controller->suggestionIds().value(index));
    }
};

TEST(DontGhostView, EmptyStateThenCardsFromAScan)
{
    ViewFixture f;
    ASSERT_TRUE(f.load());
    EXPECT_TRUE(f.item("dontGhostEmptyState")->isVisible());
    EXPECT_EQ(f.item("dontGhostEmptyTitle")->property("text").toString(), "Ready when you are");
    EXPECT_EQ(f.item("dontGhostStatusLabel")->property("text").toString(), "Ready");
    EXPECT_FALSE(f.item("dontGhostBoostSwitch")->isVisible()) << "no saved key";

    ASSERT_TRUE(f.scan());
    ASSERT_TRUE(eventually([&] { return f.card(1) != nullptr; }));
    EXPECT_FALSE(f.item("dontGhostEmptyState")->isVisible());
    EXPECT_EQ(findIn(f.card(0), "dontGhostCardName")->property("text").toString(), "Alice Smith");
    EXPECT_EQ(findIn(f.card(0), "dontGhostKindBadge")->property("word").toString(), "Waiting on you");
    EXPECT_EQ(findIn(f.card(0), "dontGhostReason")->property("text").toString(),
        "They asked you something and it's still open.");
    EXPECT_FALSE(f.item("dontGhostShowMore")->isVisible());
}

TEST(DontGhostView, TypingKeepsTheCardAndReachesTheCacheAndDismissRemovesIt)
{
    ViewFixture f;
    ASSERT_TRUE(f.load());
    ASSERT_TRUE(f.scan());
    ASSERT_TRUE(eventually([&] { return f.card(0) != nullptr; }));
    QQuickItem *first = f.card(0);
    click(&f.harness.view(), findIn(first, "dontGhostToggle"));
    QQuickItem *field = findIn(first, "dontGhostReplyField");
    ASSERT_TRUE(field);
    ASSERT_TRUE(eventually([&] { return field->isVisible() && field->height() > 0; }));
    click(&f.harness.view(), field);
    ASSERT_TRUE(eventually([&] { return field->hasActiveFocus(); }));
    for (const char c : QByteArray("see you sat"))
        QTest::keyClick(&f.harness.view(), c);
    EXPECT_EQ(f.controller->suggestions().first().draftText, "see you sat");
    EXPECT_EQ(f.card(0), first) << "the card being typed in is never rebuilt";
    EXPECT_TRUE(field->hasActiveFocus());
    f.controller->flushCacheWrites();
    EXPECT_TRUE(readFile(f.home.paths.cacheFile()).contains("see you sat"));

    // Dismiss takes the card away.
    QQuickItem *dismiss = findIn(first, "dontGhostDismiss");
    ASSERT_TRUE(dismiss->isVisible());
    click(&f.harness.view(), dismiss);
    ASSERT_TRUE(eventually([&] { return f.controller->suggestions().size() == 1; }));
    EXPECT_EQ(f.controller->suggestions().first().displayName, "+15550100002");
}

TEST(DontGhostView, TheToggleOpensOneCardAtATime)
{
    ViewFixture f;
    ASSERT_TRUE(f.load());
    ASSERT_TRUE(f.scan());
    ASSERT_TRUE(eventually([&] { return f.card(1) != nullptr; }));
    QQuickItem *view = f.harness.root();
    click(&f.harness.view(), findIn(f.card(0), "dontGhostToggle"));
    EXPECT_EQ(view->property("expandedId").toString(), f.controller->suggestionIds().first());
    // The second card moves down below the opened first one.
    ASSERT_TRUE(eventually([&] { return f.card(1)->y() >= f.card(0)->y() + f.card(0)->height(); }));
    click(&f.harness.view(), findIn(f.card(1), "dontGhostToggle"));
    EXPECT_EQ(view->property("expandedId").toString(), f.controller->suggestionIds().at(1));
    click(&f.harness.view(), findIn(f.card(1), "dontGhostToggle"));
    EXPECT_EQ(view->property("expandedId").toString(), QString());
}

TEST(DontGhostView, AnOpenCardShowsTheConversationTheComposerAndItsStatus)
{
    ViewFixture f;
    ASSERT_TRUE(f.load());
    ASSERT_TRUE(f.scan());
    ASSERT_TRUE(eventually([&] { return f.card(0) != nullptr; }));
    QQuickItem *card = f.card(0);
    EXPECT_FALSE(findIn(card, "dontGhostExpanded")->isVisible());
    EXPECT_EQ(findIn(card, "dontGhostActivity")->property("text").toString(), "Last from them 2 days ago");
    EXPECT_EQ(findIn(card, "casperConfidenceText")->property("text").toString(),
        CasperTheme::confidenceText(f.controller->suggestions().first().confidence));
    click(&f.harness.view(), findIn(card, "dontGhostToggle"));
    ASSERT_TRUE(eventually([&] { return findIn(card, "dontGhostExpanded")->isVisible(); }));

    // Seven messages, all shown; the sender only on incoming messages that open a run.
    QList<QQuickItem *> bubbles;
    std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        if (item->objectName() == "dontGhostPreviewBubble")
            bubbles.append(item);
        for (QQuickItem *child : item->childItems())
            collect(child);
    };
    collect(card);
    ASSERT_EQ(bubbles.size(), 7);
    QList<bool> senders;
    for (QQuickItem *bubble : bubbles)
        senders.append(bubble->property("showSender").toBool());
    EXPECT_EQ(senders, QList<bool>({ true, false, true, false, true, false, true }));

    // Blank text: no prepared reply, Send Now and Schedule disabled; text enables both.
    QQuickItem *field = findIn(card, "dontGhostReplyField");
    QQuickItem *sendNow = findIn(card, "dontGhostSendNow");
    QQuickItem *schedule = findIn(card, "dontGhostSchedule");
    field->setProperty("text", "   ");
    EXPECT_EQ(f.controller->suggestions().first().draftText, "   ");
    EXPECT_FALSE(findIn(card, "dontGhostPreparedReply")->isVisible());
    EXPECT_FALSE(sendNow->isEnabled());
    EXPECT_FALSE(schedule->isEnabled());
    field->setProperty("text", "see you at 8");
    EXPECT_TRUE(findIn(card, "dontGhostPreparedReply")->isVisible());
    EXPECT_TRUE(sendNow->isEnabled());
    ASSERT_TRUE(eventually([&] { return schedule->isEnabled() && schedule->width() > 0; }));
    click(&f.harness.view(), schedule);
    EXPECT_TRUE(findIn(card, "dontGhostScheduleControls")->isVisible());

    // A staged reply's status is green while the card is open; others and closed cards are ink3.
    const qint64 thread = f.controller->suggestions().first().threadID;
    const QColor ink3 = CasperTheme::ink3(false);
    struct Case {
        const char *status;
        bool green;
    };
    for (const Case c : { Case { "Reply ready. Hold the bubble to send.", true }, Case { "Sending reply...", false } }) {
        SCOPED_TRACE(c.status);
        f.controller->mark(thread, c.status);
        QQuickItem *line = findIn(card, "dontGhostExpandedStatus");
        EXPECT_EQ(line->property("text").toString(), c.status);
        EXPECT_EQ(line->property("color").value<QColor>() != ink3, c.green);
    }
    click(&f.harness.view(), findIn(card, "dontGhostToggle"));
    QQuickItem *collapsed = findIn(card, "dontGhostCardStatus");
    EXPECT_TRUE(collapsed->isVisible());
    EXPECT_EQ(collapsed->property("color").value<QColor>(), ink3);
}

TEST(DontGhostView, LeavingThePaneKeepsTheTypedReplyAsAComposerDraft)
{
    ViewFixture f;
    ASSERT_TRUE(f.load());
    ASSERT_TRUE(f.scan());
    ASSERT_TRUE(eventually([&] { return f.card(0) != nullptr; }));
    const DontGhostSuggestion alice = f.controller->suggestions().first();
    click(&f.harness.view(), findIn(f.card(0), "dontGhostToggle"));
    findIn(f.card(0), "dontGhostReplyField")->setProperty("text", "see you at 8 ");
    EXPECT_TRUE(f.store.drafts().isEmpty()) << "typing stages nothing";

    QString error;
    ASSERT_TRUE(f.harness.loadInline("import QtQuick\nItem {}", &error)) << error.toStdString();
    ASSERT_EQ(f.store.drafts().size(), 1);
    const Draft kept = f.store.drafts().first();
    EXPECT_EQ(kept.source, QStringLiteral("Zarvo composer"));
    EXPECT_EQ(kept.body, QStringLiteral("see you at 8"));
    EXPECT_EQ(kept.to_handle, alice.handle);
    EXPECT_EQ(kept.in_reply_to_thread_id, alice.threadID);
    EXPECT_FALSE(kept.scheduled_send_at.has_value());
}

// Another card going leaves the card being typed in as it is: same delegate, same text, nothing
// autosaved; a card that falls behind the limit goes and keeps its text.
TEST(DontGhostView, CardsThatStayKeepTheirDelegates)
{
    ViewFixture f;
    ASSERT_TRUE(f.load());
    ASSERT_TRUE(f.scan());
    ASSERT_TRUE(eventually([&] { return f.card(1) != nullptr; }));
    QQuickItem *first = f.card(0);
    click(&f.harness.view(), findIn(first, "dontGhostToggle"));
    findIn(first, "dontGhostReplyField")->setProperty("text", "half a thought");
    QQuickItem *second = f.card(1);
    click(&f.harness.view(), findIn(second, "dontGhostDismiss"));
    ASSERT_TRUE(eventually([&] { return f.controller->suggestions().size() == 1; }));
    EXPECT_EQ(f.card(0), first);
    EXPECT_EQ(findIn(first, "dontGhostReplyField")->property("text").toString(), "half a thought");
    EXPECT_TRUE(f.store.drafts().isEmpty());
    EXPECT_FALSE(f.item("dontGhostShowMore")->isVisible());

    f.harness.root()->setProperty("visibleLimit", 0);
    EXPECT_EQ(f.card(0), nullptr);
    ASSERT_EQ(f.store.drafts().size(), 1) << "the card that went kept its text as a composer draft";
    EXPECT_EQ(f.store.drafts().first().body, QStringLiteral("half a thought"));
}

TEST(DontGhostView, ShowMoreAddsTwentyFiveCardsAndGoesWhenAllAreShown)
{
    ViewFixture f;
    ASSERT_TRUE(f.load());
    ASSERT_TRUE(f.scan());
    ASSERT_TRUE(eventually([&] { return f.card(1) != nullptr; }));
    QQuickItem *first = f.card(0);
    f.harness.root()->setProperty("visibleLimit", 1);
    EXPECT_EQ(f.card(1), nullptr);
    QQuickItem *more = f.item("dontGhostShowMore");
    ASSERT_TRUE(eventually([&] { return more->isVisible() && more->width() > 0; }));
    click(&f.harness.view(), more);
    EXPECT_EQ(f.harness.root()->property("visibleLimit").toInt(), 26);
    EXPECT_NE(f.card(1), nullptr);
    EXPECT_EQ(f.card(0), first);
    EXPECT_FALSE(more->isVisible());
}

TEST(DontGhostView, ThePriorityButtonFollowsTheStore)
{
    ViewFixture f;
    ASSERT_TRUE(f.load());
    ASSERT_TRUE(f.scan());
    ASSERT_TRUE(eventually([&] { return f.card(0) != nullptr; }));
    QQuickItem *button = findIn(f.card(0), "dontGhostPriority");
    EXPECT_EQ(button->property("text").toString(), "Add to priority");
    click(&f.harness.view(), button);
    EXPECT_EQ(button->property("text").toString(), "In priority queue");
    EXPECT_EQ(f.priorities.imessage().size(), 1);
    f.priorities.clearPriority(Platform::IMessage, f.controller->suggestions().first().threadID, {});
    EXPECT_EQ(button->property("text").toString(), "Add to priority");
}

// The access card stands over the header only while the Messages database is there but not
// readable by this account; it offers no settings button here.
TEST(DontGhostView, TheAccessCardShowsOnlyForAnUnreadableDatabase)
{
    struct Case {
        const char *name;
        int openError;
        bool shown;
    };
    for (const Case c : { Case { "readable", 0, false }, Case { "missing", ENOENT, false },
             Case { "not readable", EACCES, true }, Case { "not permitted", EPERM, true } }) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        FullDiskAccessGate gate(QStringLiteral("Don't Ghost"),
            ChatDbProbe { f.home.paths.chatDatabase(), [&](const QByteArray &) { return c.openError; } });
        f.harness.view().rootContext()->setContextProperty("gateUnderTest", &gate);
        QString error;
        ASSERT_TRUE(f.harness.loadInline("import QtQuick\nimport Zarvo.DontGhost\n"
                                         "DontGhostView { width: 900; height: 1200; model: paneModel; accessGate: gateUnderTest }",
            &error))
            << error.toStdString();
        f.harness.show();
        QQuickItem *card = f.item("dontGhostAccessCard");
        ASSERT_TRUE(card);
        ASSERT_TRUE(eventually([&] { return gate.access() != ChatDbAccessState::unknown; }));
        EXPECT_EQ(card->isVisible(), c.shown);
        EXPECT_TRUE(gate.settingsButtonText().isEmpty());
        if (c.shown) {
            EXPECT_TRUE(gate.explanation().contains(f.home.paths.chatDatabase())) << gate.explanation().toStdString();
            EXPECT_LT(card->mapToScene({}).y(), f.item("dontGhostScanButton")->mapToScene({}).y());
        }
    }
}

// The gallery page draws every state in both schemes, with the kit's colours of each scheme.
TEST(DontGhostGallery, EveryStateDrawsInBothSchemes)
{
    for (const char *scheme : { "light", "dark" }) {
        ViewHarness harness;
        harness.setAppearance(QString::fromLatin1(scheme));
        QString error;
        ASSERT_TRUE(harness.load(QUrl("qrc:/qt/qml/Zarvo/DontGhost/gallery/DontGhost.qml"), &error)) << error.toStdString();
        harness.show();
        const bool dark = std::string_view(scheme) == "dark";
        struct State {
            const char *name;
            const char *shown;
        };
        for (const State state : { State { "cards", "dontGhostCards" }, State { "open", "dontGhostPreview" },
                 State { "empty", "dontGhostEmptyGhost" }, State { "busy", "dontGhostBusyTitle" },
                 State { "intro", "dontGhostIntroGhost" }, State { "kit", "casperKindBadge" } }) {
            SCOPED_TRACE(std::string(scheme) + " " + state.name);
            harness.root()->setState(QString::fromLatin1(state.name));
            ASSERT_TRUE(eventually([&] {
                QQuickItem *item = findIn(harness.root(), QString::fromLatin1(state.shown));
                return item && item->isVisible();
            }));
            const QImage image = harness.grab();
            ASSERT_FALSE(image.isNull());
            // The top left corner is the canvas gradient's top colour of the scheme.
            if (std::string_view(state.name) != "kit") {
                const QColor corner(image.pixel(2, 2));
                const QColor top = CasperTheme::canvasTop(dark);
                EXPECT_LE(std::abs(corner.red() - top.red()) + std::abs(corner.green() - top.green())
                        + std::abs(corner.blue() - top.blue()),
                    6)
                    << corner.name().toStdString();
            }
        }
    }
}

TEST(DontGhostIntro, ReturnContinuesOnce)
{
    ViewHarness harness;
    QString error;
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Zarvo.DontGhost\n"
                                   "DontGhostIntroView { property int continued: 0; property int cancelled: 0;\n"
                                   "  actions: ({ onContinue: function() { continued++ }, onCancel: function() { cancelled++ } }) }",
        &error))
        << error.toStdString();
    harness.show();
    QQuickItem *intro = harness.root();
    intro->forceActiveFocus();
    QTest::keyClick(&harness.view(), Qt::Key_Return);
    EXPECT_EQ(intro->property("continued").toInt(), 1);
    click(&harness.view(), findIn(intro, "dontGhostIntroCancel"));
    EXPECT_EQ(intro->property("cancelled").toInt(), 1);
    EXPECT_EQ(findIn(intro, "dontGhostIntroContinue")->property("text").toString(), "Find my open loops");
}

} // namespace
} // namespace zarvo
