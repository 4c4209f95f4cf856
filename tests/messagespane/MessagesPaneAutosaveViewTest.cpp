// Text typed into one conversation's composer survives leaving that conversation, whichever way
// the pane leaves it: the pane hands the outgoing transcript its last word before letting it go.
#include "messagespane/MessagesComposeRequests.h"

#include "MessagesPaneTestFixture.h"
#include "design/ViewHarness.h"
#include "drafts/ComposerAutosavePolicy.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QTest>
#include <functional>

namespace zarvo {
namespace {

using testing::listedThread;

// The pane as the application shows it, with real transcripts over the fixture's draft store.
class AutosaveViewTest : public testing::MessagesPaneTestFixture {
protected:
    // The pane has to exist before the requests object is built on it, and the helpers are in
    // place before the list is installed and the window shows it.
    AutosaveViewTest()
    {
        makePaneWithTranscripts();
        requests = new MessagesComposeRequests(requestOptions(), pane.get());
        pane->setHelpers(requests, nullptr, nullptr);
        install(listed);

        showPane(harness);
    }

    QQuickItem *composer(const QString &conversationID) { return shownComposer(harness, conversationID); }

    // Sends real mouse and key events, so the text takes the road a user's typing takes. An
    // assertion that fails in here ends this helper alone, so the caller has to look at
    // HasFatalFailure itself.
    void typeInto(const QString &conversationID, const QString &text)
    {
        QQuickItem *field = composer(conversationID);
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, ViewHarness::centreOf(field));
        // The composer can still hold the text put back at the end of the round before; the new
        // characters would otherwise be added to it.
        field->setProperty("text", QString());
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, &harness.view(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCoreApplication::processEvents();
        ASSERT_EQ(field->property("text").toString(), text);
    }

    // Looks among the list's delegates for a visible row with this id. A row that is not there
    // fails the test but lets it go on, unlike the two assertions above the loop.
    void clickRow(const QString &conversationID)
    {
        QQuickItem *list = harness.find(QStringLiteral("conversationList"));
        ASSERT_NE(list, nullptr);
        auto *content = list->property("contentItem").value<QQuickItem *>();
        ASSERT_NE(content, nullptr);
        for (QQuickItem *row : content->childItems()) {
            if (row->isVisible() && row->objectName() == QLatin1String("conversationRow")
                && row->property("rowData").toMap().value("id").toString() == conversationID) {
                QTest::mouseClick(
                    &harness.view(), Qt::LeftButton, Qt::NoModifier, ViewHarness::centreOf(row));
                QCoreApplication::processEvents();
                // Left at once, because the click may have replaced the rows whose pointers the
                // loop still holds.
                return;
            }
        }
        ADD_FAILURE() << "no row " << conversationID.toStdString();
    }

    // No draft at all gives nullopt, while a draft with an empty body gives an empty string, so a
    // test can tell the two apart.
    std::optional<QString> autosaveOf(const QString &handle) const
    {
        const std::optional<Draft> draft
            = ComposerAutosavePolicy::findDraft(store->drafts(), Platform::IMessage, handle);
        return draft ? std::optional(draft->body) : std::nullopt;
    }

    // Ann's conversation is the newer one and stands first, which is why the keyboard's step down
    // from it lands on imessage-2.
    const QList<RecentComposeThread> listed { listedThread(QStringLiteral("imessage-1"),
                                                  QStringLiteral("ann@example.com"), 1),
        listedThread(QStringLiteral("imessage-2"), QStringLiteral("bo@example.com"), 2) };
    MessagesComposeRequests *requests = nullptr;
    // Declared last, so the window is destroyed before the pane of the base class that it shows.
    ViewHarness harness;
};

TEST_F(AutosaveViewTest, LeavingAConversationKeepsItsTypedTextAsItsAutosaveDraft)
{
    const struct {
        const char *road;
        std::function<void()> leave;
        const char *opens; // empty: no conversation is left open
    } roads[] = {
        { "a click on another row", [this] { clickRow(QStringLiteral("imessage-2")); }, "imessage-2" },
        { "the keyboard's next conversation",
            [this] {
                QTest::keyClick(&harness.view(), Qt::Key_Down, Qt::ControlModifier);
                QCoreApplication::processEvents();
            },
            "imessage-2" },
        { "a conversation picked to compose to",
            [this] {
                requests->handleComposePick(MessagesComposePick::conversation(QStringLiteral("imessage-2")));
            },
            "imessage-2" },
        { "a search that leaves no conversation shown",
            [this] { pane->setSearch(QStringLiteral("nobody at all")); }, "" },
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.road);
        pane->setSearch(QString());
        pane->selectConversation(QStringLiteral("imessage-1"));
        // The road's name makes each round's text different. With one text for all, the draft left
        // by an earlier round would pass for the one this round has to save.
        const QString text = QStringLiteral("Typed before ") + QString::fromLatin1(road.road);
        typeInto(QStringLiteral("imessage-1"), text);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_NE(autosaveOf(QStringLiteral("ann@example.com")), text) << "nothing is saved while typing";

        road.leave();
        EXPECT_EQ(selected(), QString::fromLatin1(road.opens));
        EXPECT_EQ(autosaveOf(QStringLiteral("ann@example.com")), text);

        // Coming back puts the text into the composer again.
        pane->setSearch(QString());
        pane->selectConversation(QStringLiteral("imessage-1"));
        QQuickItem *field = composer(QStringLiteral("imessage-1"));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->property("text").toString(), text);
    }
}

} // namespace
} // namespace zarvo
