// A conversation composed to a person who has none yet: whether or not the list draws it a row
// (recent order does, at the top; priority-first order does not), it is selected, its
// transcript and composer are on screen, what is typed there is sent to the person, and the
// person's conversation takes the selection once it is read.
#include "messagespane/MessagesComposeRequests.h"

#include "MessagesPaneTestFixture.h"
#include "design/ViewHarness.h"
#include "drafts/SendResult.h"

#include <QFuture>
#include <QQuickItem>
#include <QTest>

namespace zarvo {
namespace {

using testing::listedThread;

const QString kEveHandle = QStringLiteral("eve@example.com");
const QString kEveID = QStringLiteral("new-eve@example.com");

class PendingViewTest : public testing::MessagesPaneTestFixture {
protected:
    PendingViewTest()
    {
        makePaneWithTranscripts([this](const MessageSendTarget &target, const QString &body) {
            sends.append({ target, body });
            return QtFuture::makeReadyFuture(SendResult::success(QStringLiteral("iMessage"), 1));
        });
        requests = new MessagesComposeRequests(requestOptions(), pane.get());
        pane->setHelpers(requests, nullptr, nullptr);
        install(listed);
        showPane(harness);
    }

    // The ids of the rows the list view draws, top first ("?" for a row not made).
    QStringList drawnRows()
    {
        QQuickItem *list = harness.find(QStringLiteral("conversationList"));
        if (!list || !list->isVisible())
            return {};
        QStringList ids;
        for (int i = 0; i < list->property("count").toInt(); ++i) {
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, i));
            ids.append(row ? row->property("rowData").toMap().value(QStringLiteral("id")).toString()
                           : QStringLiteral("?"));
        }
        return ids;
    }

    const QList<RecentComposeThread> listed { listedThread(QStringLiteral("imessage-1"),
                                                  QStringLiteral("ann@example.com"), 1),
        listedThread(QStringLiteral("imessage-2"), QStringLiteral("bo@example.com"), 2) };
    QList<std::pair<MessageSendTarget, QString>> sends;
    MessagesComposeRequests *requests = nullptr;
    ViewHarness harness;
};

TEST_F(PendingViewTest, APersonWithoutAConversationIsOpenAndSentToWithOrWithoutARow)
{
    const struct {
        const char *what;
        MessagesSortOrder order;
        QHash<QString, int> priorities;
        QList<RecentComposeThread> listed; // before the person's conversation is read
        QStringList rows; // as drawn while the person's conversation is pending
    } cases[] = {
        { "priority-first, nothing prioritised", MessagesSortOrder::PriorityFirst, {}, listed,
            { "imessage-1", "imessage-2" } },
        { "priority-first with a prioritised row", MessagesSortOrder::PriorityFirst, { { "imessage-2", 1 } },
            listed, { "imessage-2", "imessage-1" } },
        { "priority-first, no conversation yet", MessagesSortOrder::PriorityFirst, {}, {}, {} },
        { "recent", MessagesSortOrder::Recent, { { "imessage-2", 1 } }, listed,
            { kEveID, "imessage-1", "imessage-2" } },
        { "recent, no conversation yet", MessagesSortOrder::Recent, {}, {}, { kEveID } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh list without the person (a refresh keeps the threads read before it).
        state->setRecentThreadsCache(std::nullopt);
        install(c.listed);
        priorities = c.priorities;
        state->setSortOrder(c.order);
        pane->prioritiesChanged();

        requests->handleComposePick(MessagesComposePick::newContact(QStringLiteral("Eve Ray"), kEveHandle));
        EXPECT_EQ(selected(), kEveID);
        EXPECT_TRUE(eventually([&] { return drawnRows() == c.rows; }))
            << drawnRows().join(", ").toStdString();
        EXPECT_FALSE(harness.find(QStringLiteral("emptyStateScroll"))->isVisible())
            << "the list area is the list, not its empty state";

        QQuickItem *field = shownComposer(harness, kEveID);
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, ViewHarness::centreOf(field));
        ASSERT_TRUE(eventually([&] { return field->hasActiveFocus(); }));
        const QString text = QStringLiteral("Hello Eve, ") + QString::fromLatin1(c.what);
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, &harness.view(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        const qsizetype before = sends.size();
        QTest::keyClick(&harness.view(), Qt::Key_Return);
        ASSERT_TRUE(eventually([&] { return sends.size() == before + 1; }));
        EXPECT_EQ(sends.last().first.conversationID, kEveID);
        EXPECT_EQ(sends.last().first.handle, kEveHandle);
        EXPECT_EQ(sends.last().second, text);

        // The person's conversation, read now, takes the selection and a row of its own.
        RecentComposeThread eve = listedThread(QStringLiteral("imessage-9"), kEveHandle, 0);
        eve.title = QStringLiteral("Eve Ray");
        install(QList { eve } + c.listed);
        EXPECT_EQ(selected(), QStringLiteral("imessage-9"));
        EXPECT_EQ(pane->pendingNewThread(), std::nullopt);
        EXPECT_TRUE(eventually([&] { return drawnRows().contains(QStringLiteral("imessage-9")); }))
            << drawnRows().join(", ").toStdString();
        EXPECT_FALSE(drawnRows().contains(kEveID));
        EXPECT_NE(shownComposer(harness, QStringLiteral("imessage-9")), nullptr);
    }
}

} // namespace
} // namespace zarvo
