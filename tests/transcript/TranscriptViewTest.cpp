// The transcript view over a real detail: its scroll rules, the composer's keys and drops.
#include "conversations/TranscriptStableID.h"
#include "design/ViewHarness.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DraftStore.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemorySecretStore.h"
#include "shell/SlicedIncubationController.h"
#include "support/Eventually.h"
#include "support/VirtualScheduler.h"
#include "transcript/MessageConversationDetail.h"

#include <QAccessible>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPointer>
#include <QPromise>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using namespace zarvo;

namespace {

const QDateTime kViewStart(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);

ContextMessage viewMessage(int n, bool fromMe = false)
{
    ContextMessage m;
    m.guid = QStringLiteral("m%1").arg(n, 3, 10, QLatin1Char('0'));
    m.message_id = m.guid;
    m.from_me = fromMe;
    m.body = QStringLiteral("Message number %1 with enough words to take a line").arg(n);
    m.sent_at = kViewStart.addSecs(n * 30).toString(Qt::ISODateWithMs);
    return m;
}

QList<ContextMessage> viewMessages(int from, int to)
{
    QList<ContextMessage> out;
    for (int n = from; n <= to; ++n)
        out.append(viewMessage(n, n % 3 == 0));
    return out;
}

// A transcript view in a window, its reads answered by the test and its jobs run at once.
class TranscriptView : public ::testing::Test {
protected:
    // `rowsFirst`: the detail holds its rows before the view is built (a conversation shown again).
    void open(QList<ContextMessage> first, bool hasMore = true, bool rowsFirst = false)
    {
        answers.push_back(TranscriptContextPage { first, hasMore, 1000, false });
        if (rowsFirst)
            answers.push_back(TranscriptContextPage { first, hasMore, 1000, false });
        TranscriptServices s;
        s.scheduler = &scheduler;
        s.loadContext = [this](const RecentComposeThread &, int limit, std::optional<qint64> before) {
            reads.append({ limit, before });
            std::optional<TranscriptContextPage> next;
            if (!answers.empty()) {
                next.swap(answers.front());
                answers.pop_front();
            }
            return next;
        };
        s.runner = [this](BackgroundPriority, std::function<void()> job) {
            if (holdReads)
                heldJobs.push_back(std::move(job));
            else
                job();
        };
        s.sendText = [this](const MessageSendTarget &, const QString &body) {
            sent.append(body);
            auto promise = std::make_shared<QPromise<SendResult>>();
            promise->start();
            promises.push_back(promise);
            return promise->future();
        };
        s.dropsFolder = dir.filePath(QStringLiteral("lumaro-drops"));
        s.drafts = store.get();
        MessageConversation c;
        c.recent.id = QStringLiteral("imessage-7");
        c.recent.platform = whatsAppChat ? Platform::WhatsApp : Platform::IMessage;
        c.recent.handle = QStringLiteral("+15551234567");
        c.recent.title = QStringLiteral("Anna Berg");
        c.recent.threadID = 7;
        c.recent.isGroup = groupChat;
        detail = std::make_unique<MessageConversationDetail>(c, WorkPersonalFilter::All, s);
        if (rowsFirst) {
            detail->loadMessages(0, false);
            ASSERT_TRUE(eventually([&] { return detail->messages().size() == first.size(); }));
        }
        harness.view().rootContext()->setContextProperty(QStringLiteral("transcriptDetail"), detail.get());
        QString error;
        // As the messages pane shows it when the rows came first: built by a loader with its
        // detail, and sized by the loader afterwards.
        ASSERT_TRUE(harness.loadInline(rowsFirst
                ? QByteArray("import QtQuick\n"
                             "Item { width: 640; height: 560\n"
                             "  Loader { objectName: \"detailLoader\"; anchors.fill: parent\n"
                             "    Component.onCompleted: setSource("
                             "\"qrc:/qt/qml/Zarvo/Transcript/qml/MessageConversationDetail.qml\","
                             " { detail: transcriptDetail }) } }")
                : QByteArray(
                    "import QtQuick\nimport Zarvo.Transcript\n"
                    "MessageConversationDetail { width: 640; height: 560; detail: transcriptDetail }"),
            &error))
            << error.toStdString();
        harness.show();
        list = harness.find(QStringLiteral("transcript"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(eventually([&] { return list->property("count").toInt() == int(first.size()); }));
        settle();
    }

    // Waits until every scroll the view was asked for has run (follows included) and the
    // window has laid out what they moved.
    void settle()
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(eventually(
            [&] {
                // Found again each time: a reloaded view replaces the list.
                QQuickItem *view = harness.find(QStringLiteral("transcript"));
                return !view || !view->property("scrolling").toBool();
            },
            10000));
        EXPECT_TRUE(QQuickTest::qWaitForPolish(&harness.view(), 10000));
    }

    [[nodiscard]] bool atBottom() const { return list->property("markerShown").toBool(); }
    [[nodiscard]] qreal contentY() const { return list->property("contentY").toReal(); }
    void scrollToTopBy(qreal delta)
    {
        list->setProperty("contentY", contentY() - delta);
        settle();
    }

    // The row's top in the list's viewport.
    [[nodiscard]] std::optional<qreal> rowTop(const QString &rowID) const
    {
        for (QQuickItem *item : list->property("contentItem").value<QQuickItem *>()->childItems()) {
            if (item->objectName() == QLatin1String("transcriptRow")
                && item->property("rowID").toString() == rowID && item->isVisible())
                return item->mapToItem(list, QPointF(0, 0)).y();
        }
        return std::nullopt;
    }

    // Scrolls to a screen below the top with reads held, so the older page of messages 1 to 120
    // is asked for ahead of the reader; the first row shown, `firstShown`, is then above the top.
    void askForTheFirstPageAhead(int firstShown)
    {
        holdReads = true;
        answers.push_back(TranscriptContextPage { viewMessages(1, 120), true, 10, false });
        const qreal top = list->property("originY").toReal() - list->property("topMargin").toReal();
        list->setProperty("contentY", top + 400);
        settle();
        ASSERT_EQ(heldJobs.size(), 1u) << "the page is asked for a screen ahead";
        ASSERT_FALSE(rowTop(transcriptStableID(viewMessage(firstShown, false))).value_or(-1) >= 0)
            << "the first row is above the top";
    }

    // The first of messages `from` to `to` below the viewport's middle, and where it stands.
    struct WatchedRow {
        QString id;
        qreal top = 0;
    };
    [[nodiscard]] WatchedRow rowBelowTheMiddle(int from, int to) const
    {
        for (int n = from; n <= to; ++n) {
            const QString id = transcriptStableID(viewMessage(n, n % 3 == 0));
            if (const auto y = rowTop(id); y && *y > list->height() / 2)
                return { id, *y };
        }
        return {};
    }

    // Lets the one held read finish.
    void releaseHeldRead()
    {
        holdReads = false;
        heldJobs.front()();
        heldJobs.pop_front();
    }

    void typeText(const QString &text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, &harness.view(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // Types the text into the composer and presses Return.
    void sendFromComposer(const QString &text)
    {
        QQuickItem *composer = harness.find(QStringLiteral("composer"));
        ASSERT_NE(composer, nullptr);
        composer->forceActiveFocus();
        typeText(text);
        QTest::keyClick(&harness.view(), Qt::Key_Return);
    }

    // A small picture file in the test's folder; empty when it could not be written.
    QString writePhoto()
    {
        const QString photo = dir.filePath(QStringLiteral("photo.png"));
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        return image.save(photo) ? photo : QString();
    }

    // Drags the data over the view and drops it; whether the overlay showed while it hovered.
    bool dropData(QMimeData &data)
    {
        const QPoint at(320, 280);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&harness.view(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&harness.view(), &move);
        const bool overlay = harness.find(QStringLiteral("dropOverlay"))->isVisible();
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&harness.view(), &dropped);
        settle();
        return overlay;
    }

    void answerSend(const SendResult &result)
    {
        auto promise = promises.front();
        promises.pop_front();
        promise->addResult(result);
        promise->finish();
        settle();
    }

    // A real draft store in a folder of the test's, for what the composer stages.
    void useDraftStore()
    {
        processes.add(::getpid(), {});
        store = std::make_unique<DraftStore>(scheduler, approvals, processes, dir.filePath(QStringLiteral("home")));
        ASSERT_TRUE(eventually([this] { return store->loaded(); }));
    }

    void click(const QString &objectName)
    {
        QQuickItem *item = harness.find(objectName);
        ASSERT_NE(item, nullptr) << objectName.toStdString();
        QTest::mouseClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, ViewHarness::centreOf(item));
        QCoreApplication::processEvents();
    }
    [[nodiscard]] bool shows(const QString &objectName) const
    {
        QQuickItem *item = harness.find(objectName);
        return item && item->isVisible();
    }
    [[nodiscard]] bool enabled(const QString &objectName) const
    {
        QQuickItem *item = harness.find(objectName);
        return item && item->isEnabled();
    }
    [[nodiscard]] bool actionsMenuOpened() const
    {
        // A menu is a popup, not an item of the window's tree.
        const QObject *menu = harness.root()->findChild<QObject *>(QStringLiteral("composerActionsMenu"));
        return menu && menu->property("opened").toBool();
    }
    // The menu's entries that are offered, in its order, once it is laid out on screen.
    [[nodiscard]] QStringList offeredActions()
    {
        EXPECT_TRUE(QQuickTest::qWaitForPolish(&harness.view(), 10000));
        QObject *menu = harness.root()->findChild<QObject *>(QStringLiteral("composerActionsMenu"));
        QStringList texts;
        if (!menu)
            return texts;
        const int count = menu->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
            if (item && item->isVisible() && item->height() > 0)
                texts.append(item->property("text").toString());
        }
        return texts;
    }

    QTemporaryDir dir;
    VirtualScheduler scheduler { kViewStart };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    std::unique_ptr<DraftStore> store;
    bool groupChat = false;
    bool whatsAppChat = false;
    bool holdReads = false; // reads wait in heldJobs until the test runs them
    std::deque<std::function<void()>> heldJobs;
    std::deque<std::optional<TranscriptContextPage>> answers;
    QList<std::pair<int, std::optional<qint64>>> reads;
    QStringList sent;
    std::deque<std::shared_ptr<QPromise<SendResult>>> promises;
    std::unique_ptr<MessageConversationDetail> detail;
    ViewHarness harness;
    QQuickItem *list = nullptr;
};

TEST_F(TranscriptView, OpensAtTheBottomAndAScrolledUpReaderStaysPut)
{
    open(viewMessages(1, 60));
    EXPECT_TRUE(atBottom()) << "opens at the bottom";
    EXPECT_GT(contentY(), 1000) << "sixty rows are taller than the window";

    // Still at the bottom, a new message is followed.
    answers.push_back(TranscriptContextPage { viewMessages(1, 61), true, 1000, false });
    detail->loadMessages(0, true);
    settle();
    ASSERT_TRUE(eventually([&] { return atBottom(); }));

    // Scrolled up, the next one leaves the reading position alone.
    scrollToTopBy(600);
    ASSERT_FALSE(atBottom());
    const qreal reading = contentY();
    answers.push_back(TranscriptContextPage { viewMessages(1, 62), true, 1000, false });
    detail->loadMessages(0, true);
    settle();
    EXPECT_EQ(list->property("count").toInt(), 62);
    EXPECT_DOUBLE_EQ(contentY(), reading);
    EXPECT_FALSE(atBottom());
}

TEST_F(TranscriptView, OpensAtTheBottomWhenTheRowsCameBeforeTheView)
{
    open(viewMessages(1, 18), true, true);
    EXPECT_TRUE(atBottom()) << "contentY " << contentY() << ", content "
                            << list->property("contentHeight").toReal() << " in " << list->height();
    EXPECT_GT(contentY(), 100);
    EXPECT_TRUE(detail->scrollState().nearBottom);

    // Away to another pane and back: a new view over the same rows opens at the bottom again.
    scheduler.advance(600);
    QQuickItem *loader = harness.find(QStringLiteral("detailLoader"));
    ASSERT_NE(loader, nullptr);
    loader->setProperty("active", false);
    settle();
    loader->setProperty("active", true);
    settle();
    list = harness.find(QStringLiteral("transcript"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(eventually([&] { return list->property("count").toInt() == 18; }));
    settle();
    EXPECT_TRUE(atBottom()) << "contentY " << contentY();
    EXPECT_GT(contentY(), 100);
}

// The last row grows after it was shown: in place as its receipt line appears, or made again
// with a reaction on it. The end stays in sight for a reader who stood there; a reader who
// scrolled up a little, with the last row still built below, stays where they were.
struct LastRowGrowthCase {
    const char *name;
    void (*grow)(ContextMessage &);
    bool scrolledUp;
};

void PrintTo(const LastRowGrowthCase &c, std::ostream *out)
{
    *out << c.name;
}

class LastRowGrowth : public TranscriptView, public ::testing::WithParamInterface<LastRowGrowthCase> { };

void markDelivered(ContextMessage &m)
{
    m.deliveredAt = kViewStart.addSecs(3600);
}

void addReaction(ContextMessage &m)
{
    MessageReaction loved;
    loved.kind = MessageReaction::Kind::Loved;
    loved.sender_handle = QStringLiteral("+15551234567");
    m.reactions.append(loved);
}

TEST_P(LastRowGrowth, KeepsTheEndInSightForAReaderWhoStoodThere)
{
    // The last message is the user's, not yet delivered: no receipt line under it.
    open(viewMessages(1, 60));
    ASSERT_TRUE(atBottom());
    if (GetParam().scrolledUp)
        scrollToTopBy(60);
    ASSERT_EQ(atBottom(), !GetParam().scrolledUp);
    const qreal reading = contentY();
    QList<ContextMessage> grown = viewMessages(1, 60);
    ASSERT_TRUE(grown.last().from_me);
    const auto rowItem = [&](const QString &id) -> QQuickItem * {
        for (QQuickItem *item : list->property("contentItem").value<QQuickItem *>()->childItems())
            if (item->objectName() == QLatin1String("transcriptRow") && item->isVisible()
                && item->property("rowID").toString() == id)
                return item;
        return nullptr;
    };
    QQuickItem *shownRow = rowItem(transcriptStableID(grown.last()));
    ASSERT_NE(shownRow, nullptr);
    const qreal before = shownRow->height();
    GetParam().grow(grown.last());
    const QString grownID = transcriptStableID(grown.last());

    answers.push_back(TranscriptContextPage { grown, true, 1000, false });
    detail->loadMessages(0, true);
    ASSERT_TRUE(eventually([&] {
        QQuickItem *row = rowItem(grownID);
        return row && row->height() > before + 5;
    })) << "the last row grew";
    settle();
    if (GetParam().scrolledUp) {
        EXPECT_DOUBLE_EQ(contentY(), reading) << "a reader who scrolled up stays put";
        EXPECT_FALSE(atBottom());
        return;
    }
    EXPECT_TRUE(atBottom()) << "contentY " << contentY();
    const auto top = rowTop(grownID);
    ASSERT_TRUE(top.has_value());
    EXPECT_LE(*top + rowItem(grownID)->height(), list->height() + 0.5) << "the grown row ends in sight";
}

INSTANTIATE_TEST_SUITE_P(TranscriptView, LastRowGrowth,
    ::testing::Values(LastRowGrowthCase { "ItsReceiptLineAppearsAtTheEnd", markDelivered, false },
        LastRowGrowthCase { "AReactionIsAddedAtTheEnd", addReaction, false },
        LastRowGrowthCase { "ItsReceiptLineAppearsScrolledUp", markDelivered, true },
        LastRowGrowthCase { "AReactionIsAddedScrolledUp", addReaction, true }),
    [](const ::testing::TestParamInfo<LastRowGrowthCase> &info) { return std::string(info.param.name); });

// A long transcript of rows of many heights, its rows ahead of the viewport built in slices as
// the application builds them: the list's estimated height moves as each row is made, and the
// view comes to rest at its end all the same, without dropping rows it is still building. (The
// launch of the built application on a long history, tests/app, checks the same from outside.)
TEST_F(TranscriptView, ALongTranscriptComesToRestAtItsEnd)
{
    static QStringList warnings;
    warnings.clear();
    static QtMessageHandler previous = nullptr;
    previous
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
              if (text.contains(QLatin1String("destroyed during incubation")))
                  warnings.append(text);
              previous(type, context, text);
          });
    const auto restore = qScopeGuard([] { qInstallMessageHandler(previous); });

    SlicedIncubationController incubation;
    harness.view().engine()->setIncubationController(&incubation);
    QList<ContextMessage> history = viewMessages(1, 600);
    for (int i = 0; i < history.size(); ++i) {
        ContextMessage &m = history[i];
        if (i % 7 == 0)
            m.body = QStringLiteral("A longer message that wraps over several lines of the bubble, ")
                         .repeated(1 + i % 4);
        if (i % 5 == 0)
            m.body = m.body.value_or(QString()) + QStringLiteral(" \U0001F35D\U0001F389");
        if (i % 9 == 0) {
            MessageReaction liked;
            liked.kind = MessageReaction::Kind::Liked;
            m.reactions.append(liked);
        }
    }
    open(history, false);
    ASSERT_EQ(list->property("count").toInt(), 600);

    int moves = 0;
    // At rest: a second with neither a move of the view nor a row being built.
    qreal lastY = contentY();
    QElapsedTimer still;
    still.start();
    const bool rested = eventually(
        [&] {
            const qreal y = contentY();
            if (y != lastY)
                ++moves;
            if (y != lastY || incubation.incubatingObjectCount() > 0)
                still.restart();
            lastY = y;
            return still.elapsed() >= 1000;
        },
        15000);
    EXPECT_TRUE(rested) << moves << " moves of the view, " << incubation.incubatingObjectCount()
                        << " rows still being built";
    EXPECT_LT(moves, 20) << "the view kept moving to its end";
    EXPECT_TRUE(atBottom()) << "contentY " << contentY();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.size()
                                    << " rows dropped while being built: " << warnings.value(0).toStdString();
    harness.view().setSource(QUrl());
    harness.view().engine()->setIncubationController(nullptr);
}

TEST_F(TranscriptView, LiveRowsStayWithinTwiceTheVisibleOnes)
{
    open(viewMessages(1, 120));
    const auto counts = [&] {
        int live = 0;
        int visible = 0;
        for (QQuickItem *item : list->property("contentItem").value<QQuickItem *>()->childItems()) {
            if (item->objectName() != QLatin1String("transcriptRow") || !item->isVisible())
                continue;
            ++live;
            const qreal top = item->mapToItem(list, QPointF(0, 0)).y();
            if (top + item->height() > 0 && top < list->height())
                ++visible;
        }
        return std::pair(live, visible);
    };
    for (const qreal up : { 0.0, 1500.0, 1500.0 }) {
        if (up > 0)
            scrollToTopBy(up);
        const auto [live, visible] = counts();
        EXPECT_GT(visible, 5);
        EXPECT_LE(live, 2 * visible) << "after scrolling up " << up;
    }
}

TEST_F(TranscriptView, ARightClickOnABubbleOffersItsMessagesReactions)
{
    open(viewMessages(1, 5), false);
    QQuickItem *row = nullptr;
    for (QQuickItem *item : list->property("contentItem").value<QQuickItem *>()->childItems())
        if (!row && item->objectName() == QLatin1String("transcriptRow") && item->isVisible()
            && item->property("kind").toString() == QLatin1String("message"))
            row = item;
    ASSERT_NE(row, nullptr);
    const QString rowID = row->property("rowID").toString();
    QStringList expected;
    for (const QVariant &entry : detail->reactionMenu(rowID))
        if (!entry.toMap().value(QStringLiteral("separator")).toBool())
            expected.append(entry.toMap().value(QStringLiteral("title")).toString());
    ASSERT_FALSE(expected.isEmpty());

    QQuickItem *text = nullptr;
    for (QQuickItem *item : row->findChildren<QQuickItem *>(QStringLiteral("bubbleText")))
        if (item->isVisible())
            text = item;
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(&harness.view(), Qt::RightButton, Qt::NoModifier,
        text->mapToScene(QPointF(text->width() / 2, text->height() / 2)).toPoint());
    QObject *menu = row->findChild<QObject *>(QStringLiteral("bubbleMenu"));
    ASSERT_NE(menu, nullptr) << "the menu is made as it is asked for";
    ASSERT_TRUE(eventually([&] { return menu->property("opened").toBool(); }));
    EXPECT_TRUE(QQuickTest::qWaitForPolish(&harness.view(), 10000));
    QStringList offered;
    for (int i = 0; i < menu->property("count").toInt(); ++i) {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
        if (item && item->objectName() == QLatin1String("bubbleMenuItem"))
            offered.append(item->property("entry").toMap().value(QStringLiteral("title")).toString());
    }
    EXPECT_EQ(offered, expected);
}

TEST_F(TranscriptView, ADirectSendFollowsItsBubbleFromAnywhere)
{
    open(viewMessages(1, 60));
    scrollToTopBy(900);
    ASSERT_FALSE(atBottom());
    sendFromComposer(QStringLiteral("On my way"));
    ASSERT_EQ(sent, QStringList { "On my way" });
    ASSERT_TRUE(eventually([&] { return atBottom(); }));
    const QString bubble = QStringLiteral("optimistic-") + detail->optimisticMessages().first().id;
    ASSERT_TRUE(eventually([&] { return rowTop(bubble).has_value(); }));
    EXPECT_LT(*rowTop(bubble), list->height());
}

TEST_F(TranscriptView, ASendThatEndsWithoutAResultFailsItsBubbleAndGivesTheTextBack)
{
    open(viewMessages(1, 10));
    sendFromComposer(QStringLiteral("Running late"));
    ASSERT_EQ(sent, QStringList { "Running late" });
    ASSERT_TRUE(detail->isSending());
    promises.pop_front(); // the sender drops its promise: cancelled, with no result
    ASSERT_TRUE(eventually([&] { return !detail->isSending(); }));
    EXPECT_EQ(detail->composeBody(), QStringLiteral("Running late"));
    EXPECT_FALSE(detail->composeErrorText().isEmpty());
    ASSERT_EQ(detail->optimisticMessages().size(), 1);
    EXPECT_EQ(detail->optimisticMessages().first().state, OptimisticDirectMessageState::Failed);
}

TEST_F(TranscriptView, ScrollingToTheTopLoadsOneOlderPageAndKeepsTheAnchorRow)
{
    open(viewMessages(121, 180));
    scheduler.advance(600); // the first snap has settled: the history loader may show
    settle();
    ASSERT_TRUE(detail->showsHistoryLoader());
    answers.push_back(TranscriptContextPage { viewMessages(1, 120), true, 10, false });
    const QString anchor = transcriptStableID(viewMessage(121));
    list->setProperty("contentY", list->property("originY").toReal() - list->property("topMargin").toReal());
    settle();
    ASSERT_TRUE(eventually([&] { return detail->messages().size() == 180; }));
    settle();
    EXPECT_EQ(reads.size(), 2) << "one page for one trip to the top";
    EXPECT_EQ(reads.last(), (std::pair<int, std::optional<qint64>>(120, 1000)));
    ASSERT_TRUE(eventually([&] { return rowTop(anchor).has_value(); }));
    EXPECT_NEAR(*rowTop(anchor), 0, 2) << "the row that stood first is at the top again";
    EXPECT_FALSE(atBottom());
}

// A page asked for ahead, before the reader reached the top, arrives while the row that stood
// first is above the viewport: the rows in sight stay where they are (no jump over rows not yet
// read), and every message is there once.
TEST_F(TranscriptView, AnOlderPageArrivingAheadLeavesTheRowsInSightWhereTheyAre)
{
    open(viewMessages(121, 180));
    scheduler.advance(600);
    settle();
    ASSERT_TRUE(detail->showsHistoryLoader());
    askForTheFirstPageAhead(121);
    if (HasFatalFailure())
        return;
    const WatchedRow watched = rowBelowTheMiddle(121, 180);
    ASSERT_FALSE(watched.id.isEmpty());

    releaseHeldRead();
    ASSERT_TRUE(eventually([&] { return detail->messages().size() == 180; }));
    settle();
    ASSERT_TRUE(rowTop(watched.id).has_value());
    EXPECT_NEAR(*rowTop(watched.id), watched.top, 1);
    QStringList shown;
    QStringList expected;
    for (const TranscriptRow &row : static_cast<TranscriptRowModel *>(detail->rowModel())->rows())
        shown.append(row.id);
    for (int n = 1; n <= 180; ++n)
        expected.append(transcriptStableID(viewMessage(n, n % 3 == 0)));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(list->property("count").toInt(), 180);
}

// The list takes in rows that arrive at its next frame, and the view's own scroll for an older
// page runs on the next turn of the event loop, which on a display is usually the sooner: the
// scroll must judge where the reader is from the rows as they are then, not from the list's
// places of the frame before. A second page (the first row no longer the one the view opened on)
// comes in ahead of the reader, and the view's scroll runs before any frame.
TEST_F(TranscriptView, AnOlderPageWhoseScrollRunsBeforeTheNextFrameLeavesTheRowsInSightWhereTheyAre)
{
    open(viewMessages(241, 300));
    scheduler.advance(600);
    settle();
    answers.push_back(TranscriptContextPage { viewMessages(121, 240), true, 20, false });
    list->setProperty("contentY", list->property("originY").toReal() - list->property("topMargin").toReal());
    settle();
    ASSERT_TRUE(eventually([&] { return detail->messages().size() == 180; }));
    settle();

    askForTheFirstPageAhead(121);
    if (HasFatalFailure())
        return;
    const WatchedRow watched = rowBelowTheMiddle(121, 300);
    ASSERT_FALSE(watched.id.isEmpty());

    releaseHeldRead();
    // Posted events only, no frame: the page's result, then the view's scroll it asks for.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(detail->messages().size(), 300);
    QCoreApplication::sendPostedEvents();
    ASSERT_FALSE(list->property("scrolling").toBool()) << "the view's scroll has run";
    settle();
    ASSERT_TRUE(rowTop(watched.id).has_value()) << "the view jumped to the row that stood first";
    EXPECT_NEAR(*rowTop(watched.id), watched.top, 1);
    EXPECT_EQ(list->property("count").toInt(), 300);
}

TEST_F(TranscriptView, ReturnSendsShiftReturnBreaksAndNothingHappensDuringComposition)
{
    open(viewMessages(1, 3), false);
    QQuickItem *composer = harness.find(QStringLiteral("composer"));
    ASSERT_NE(composer, nullptr);
    composer->forceActiveFocus();

    // An input method is composing: Return is its own.
    QInputMethodEvent preedit(QStringLiteral("にほ"), {});
    QCoreApplication::sendEvent(composer, &preedit);
    QTest::keyClick(&harness.view(), Qt::Key_Return);
    EXPECT_TRUE(sent.isEmpty());
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("日本"));
    QCoreApplication::sendEvent(composer, &commit);
    EXPECT_EQ(detail->composeBody(), QStringLiteral("日本"));

    QTest::keyClick(&harness.view(), Qt::Key_Return, Qt::ShiftModifier);
    typeText(QStringLiteral("ok"));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(detail->composeBody(), QStringLiteral("日本\nok"));

    QTest::keyClick(&harness.view(), Qt::Key_Return);
    EXPECT_EQ(sent, QStringList { "日本\nok" });
    EXPECT_TRUE(composer->property("text").toString().isEmpty());
    // A second Return while the send is out does nothing.
    typeText(QStringLiteral("more"));
    QTest::keyClick(&harness.view(), Qt::Key_Return);
    EXPECT_EQ(sent.size(), 1);
    answerSend(SendResult::success(QStringLiteral("iMessage"), 5));
    EXPECT_EQ(composer->property("text").toString(), QStringLiteral("more"));
}

// Tab and Shift+Tab move the focus out of the composer instead of typing a tab character.
TEST_F(TranscriptView, TabAndShiftTabLeaveTheComposer)
{
    open(viewMessages(1, 3), false);
    QQuickItem *composer = harness.find(QStringLiteral("composer"));
    ASSERT_NE(composer, nullptr);
    for (const Qt::KeyboardModifiers modifiers :
        { Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier) }) {
        composer->forceActiveFocus();
        typeText(QStringLiteral("hi"));
        ASSERT_TRUE(composer->hasActiveFocus());
        QTest::keyClick(
            &harness.view(), modifiers == Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, modifiers);
        EXPECT_FALSE(composer->hasActiveFocus()) << "Shift: " << (modifiers == Qt::ShiftModifier);
        EXPECT_FALSE(detail->composeBody().contains(QLatin1Char('\t')));
        detail->setComposeBody(QString());
    }
}

TEST_F(TranscriptView, SyntheticDropsAttachTheFirstLocalFile)
{
    open(viewMessages(1, 3), false);
    const QString photo = writePhoto();
    ASSERT_FALSE(photo.isEmpty());
    const auto drop = [&](const QList<QUrl> &urls) {
        QMimeData data;
        data.setUrls(urls);
        return dropData(data);
    };

    EXPECT_FALSE(drop({ QUrl(QStringLiteral("https://example.com/remote.png")) }))
        << "a web address alone is neither a file nor an image: no overlay";
    EXPECT_TRUE(detail->composeAttachment().isEmpty()) << "a remote address is no attachment";

    EXPECT_TRUE(drop({ QUrl(QStringLiteral("https://example.com/remote.png")), QUrl::fromLocalFile(photo) }))
        << "the overlay shows while a file hovers";
    EXPECT_EQ(detail->composeAttachment(), photo);
    EXPECT_FALSE(harness.find(QStringLiteral("dropOverlay"))->isVisible());
    EXPECT_EQ(harness.find(QStringLiteral("attachmentName"))->property("text").toString(),
        QStringLiteral("photo.png"));
}

// Image data without a file (a picture dragged out of a web page): the PNG type is read, written
// into the drops folder under a fresh name and attached; undecodable data keeps the attachment
// and says so; text is not taken at all.
TEST_F(TranscriptView, DroppedImageDataIsWrittenAsAPngAndAttached)
{
    open(viewMessages(1, 3), false);
    QByteArray png;
    QByteArray jpeg;
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer pngBuffer(&png);
        ASSERT_TRUE(pngBuffer.open(QIODevice::WriteOnly) && image.save(&pngBuffer, "PNG"));
        QBuffer jpegBuffer(&jpeg);
        ASSERT_TRUE(jpegBuffer.open(QIODevice::WriteOnly) && image.save(&jpegBuffer, "JPEG"));
    }
    const QString folder = dir.filePath(QStringLiteral("lumaro-drops"));

    {
        QMimeData data;
        data.setData(QStringLiteral("image/jpeg"), jpeg);
        data.setData(QStringLiteral("image/png"), png);
        EXPECT_TRUE(dropData(data)) << "image data lights the overlay";
    }
    const QString attached = detail->composeAttachment();
    EXPECT_EQ(QFileInfo(attached).absolutePath(), folder);
    EXPECT_TRUE(QRegularExpression(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.png$"))
                    .match(QFileInfo(attached).fileName())
                    .hasMatch())
        << attached.toStdString();
    {
        QFile written(attached);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), png) << "PNG bytes are written as they came";
    }
    EXPECT_TRUE(shows(QStringLiteral("attachmentChip")));

    {
        QMimeData data;
        data.setData(QStringLiteral("image/jpeg"), QByteArray("not a picture"));
        EXPECT_TRUE(dropData(data));
    }
    EXPECT_EQ(detail->composeAttachment(), attached) << "the earlier attachment stays";
    EXPECT_EQ(detail->composeError(), QStringLiteral("Couldn't read the dropped image."));

    {
        QMimeData data;
        data.setData(QStringLiteral("image/jpeg"), jpeg);
        EXPECT_TRUE(dropData(data));
    }
    EXPECT_NE(detail->composeAttachment(), attached);
    EXPECT_TRUE(QImage(detail->composeAttachment(), "PNG").size() == QSize(4, 4))
        << "a JPEG is re-encoded as PNG";
    EXPECT_FALSE(detail->composeError().has_value()) << "a good drop clears the error line";

    {
        QMimeData data;
        data.setText(QStringLiteral("just words"));
        EXPECT_FALSE(dropData(data)) << "text is no attachment: no overlay";
    }
}

TEST_F(TranscriptView, TheDropOverlaySaysWhatADropDoes)
{
    open(viewMessages(1, 3), false);
    QMimeData data;
    data.setData(QStringLiteral("image/png"), QByteArray("\x89PNG"));
    const QPoint at(320, 280);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&harness.view(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&harness.view(), &move);
    QQuickItem *card = harness.find(QStringLiteral("dropCard"));
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->isVisible());
    QStringList texts;
    for (QQuickItem *child : card->childItems().first()->childItems())
        if (child->inherits("QQuickText"))
            texts.append(child->property("text").toString());
    EXPECT_EQ(texts, (QStringList { "Drop to attach", "First file becomes the attachment" }));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&harness.view(), &leave);
    EXPECT_FALSE(card->isVisible());
}

TEST_F(TranscriptView, TheDropHelperTakesAFileAheadOfThePictureBesideIt)
{
    open(viewMessages(1, 3), false);
    const QString photo = writePhoto();
    ASSERT_FALSE(photo.isEmpty());
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(photo) });
    data.setData(QStringLiteral("image/png"), QByteArray("\x89PNG"));
    EXPECT_TRUE(dropData(data));
    EXPECT_EQ(detail->composeAttachment(), photo);
}

// The "+" menu offers attaching, staging and scheduling in that order; "Schedule" opens the row
// whose button stays off until there is something to send and then stages the text for the
// row's time, after which the row closes.
TEST_F(TranscriptView, TheActionsMenuOpensTheScheduleRowWhichStagesForItsTime)
{
    useDraftStore();
    open(viewMessages(1, 3), false);
    EXPECT_FALSE(shows(QStringLiteral("scheduleRow")));
    click(QStringLiteral("composerActions"));
    ASSERT_TRUE(eventually([&] { return actionsMenuOpened(); }));
    EXPECT_EQ(offeredActions(), (QStringList { "Attach Photo or File…", "Stage Draft", "Schedule" }));
    click(QStringLiteral("scheduleAction"));
    ASSERT_TRUE(eventually([&] { return shows(QStringLiteral("scheduleRow")); }));
    EXPECT_TRUE(detail->showingScheduleControls());
    EXPECT_EQ(harness.find(QStringLiteral("scheduleDateField"))->property("selection").toDateTime(),
        kViewStart.addSecs(3600));

    // Blank text is nothing to send: both buttons stay off.
    detail->setComposeBody(QStringLiteral("  \n "));
    QCoreApplication::processEvents();
    EXPECT_FALSE(enabled(QStringLiteral("scheduleButton")));
    EXPECT_FALSE(enabled(QStringLiteral("sendButton")));

    const QDateTime when = kViewStart.addDays(1);
    detail->setScheduleDate(when);
    detail->setComposeBody(QStringLiteral("Happy birthday!"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(enabled(QStringLiteral("scheduleButton")));
    click(QStringLiteral("scheduleButton"));
    ASSERT_TRUE(eventually([&] { return !store->drafts().isEmpty(); }));
    const Draft staged = store->drafts().first();
    EXPECT_EQ(staged.body, QStringLiteral("Happy birthday!"));
    ASSERT_TRUE(staged.scheduled_send_at.has_value());
    EXPECT_EQ(Draft::parseISO(*staged.scheduled_send_at), when);
    EXPECT_TRUE(sent.isEmpty()) << "scheduling sends nothing now";
    EXPECT_TRUE(eventually([&] { return !shows(QStringLiteral("scheduleRow")); }));
    EXPECT_TRUE(harness.find(QStringLiteral("composer"))->property("text").toString().isEmpty());
}

// An iMessage group takes no drafts: its menu only attaches.
TEST_F(TranscriptView, AGroupsActionsMenuOnlyAttaches)
{
    groupChat = true;
    open(viewMessages(1, 3), false);
    click(QStringLiteral("composerActions"));
    ASSERT_TRUE(eventually([&] { return actionsMenuOpened(); }));
    EXPECT_EQ(offeredActions(), QStringList { "Attach Photo or File…" });
}

// While the first read runs the transcript shows the skeleton, read as one element; a read that
// finds nothing leaves the empty line.
TEST_F(TranscriptView, TheSkeletonShowsWhileTheFirstReadRunsAndTheEmptyLineAfter)
{
    holdReads = true;
    open({}, false);
    ASSERT_EQ(heldJobs.size(), 1u);
    EXPECT_EQ(detail->loadPhaseText(), QStringLiteral("loading"));
    QQuickItem *skeleton = harness.find(QStringLiteral("loadingSkeleton"));
    ASSERT_NE(skeleton, nullptr);
    EXPECT_TRUE(skeleton->isVisible());
    EXPECT_FALSE(shows(QStringLiteral("emptyTranscript")));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(skeleton);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Loading messages"));

    heldJobs.front()();
    heldJobs.pop_front();
    settle();
    EXPECT_EQ(detail->loadPhaseText(), QStringLiteral("idle"));
    EXPECT_FALSE(shows(QStringLiteral("loadingSkeleton")));
    EXPECT_TRUE(shows(QStringLiteral("emptyTranscript")));
}

TEST_F(TranscriptView, AnEmptyWhatsAppReadRetriesWithTheReconnectLineUntilMessagesArrive)
{
    whatsAppChat = true;
    holdReads = true;
    open({}, false);
    ASSERT_EQ(heldJobs.size(), 1u);
    QQuickItem *skeleton = harness.find(QStringLiteral("loadingSkeleton"));
    ASSERT_NE(skeleton, nullptr);
    // The first read: the skeleton alone.
    EXPECT_TRUE(skeleton->isVisible());
    EXPECT_FALSE(shows(QStringLiteral("reconnectLine")));

    // It comes back empty; the retry 700 ms later shows the reconnect line under the skeleton.
    heldJobs.front()();
    heldJobs.pop_front();
    settle();
    scheduler.advance(700);
    settle();
    ASSERT_EQ(heldJobs.size(), 1u) << "one retry after the empty answer";
    EXPECT_EQ(detail->loadPhaseText(), QStringLiteral("reconnecting"));
    EXPECT_TRUE(skeleton->isVisible());
    EXPECT_TRUE(shows(QStringLiteral("reconnectLine")));
    EXPECT_FALSE(shows(QStringLiteral("emptyTranscript")));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(skeleton);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(
        iface->text(QAccessible::Name), QStringLiteral("Loading messages, WhatsApp may be reconnecting"));

    // The retry finds messages: the rows replace the skeleton and its line.
    answers.push_back(TranscriptContextPage { viewMessages(1, 12), true, 1000, false });
    heldJobs.front()();
    heldJobs.pop_front();
    ASSERT_TRUE(eventually([&] { return list->property("count").toInt() == 12; }));
    settle();
    EXPECT_EQ(detail->loadPhaseText(), QStringLiteral("idle"));
    EXPECT_FALSE(shows(QStringLiteral("loadingSkeleton")));
    EXPECT_FALSE(shows(QStringLiteral("reconnectLine")));
}

} // namespace
