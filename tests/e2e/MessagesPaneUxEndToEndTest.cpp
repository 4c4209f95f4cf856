#include "DemoHomeApp.h"
#include "TranscriptRows.h"

#include "preferences/SettingsStore.h"
#include "support/Eventually.h"
#include "support/ScopedEnv.h"
#include "whatsapppairing/WhatsAppPairingModel.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>

namespace zarvo {
// Its own namespace: the end-to-end files are compiled together.
namespace paneux {
namespace {

// People of the demonstration home: Ava Thompson has a staged draft, Noah Patel none.
const QString kAva = QStringLiteral("Ava Thompson");
const QString kAvaDraft = QStringLiteral("Booked! Table for two at 7:30 on Friday 🍝");
const QString kAvaHandle = QStringLiteral("+12125550100");
const QString kNoah = QStringLiteral("Noah Patel");
const QString kNoahHandle = QStringLiteral("+14155550101");

QObject *paneModel(const DemoHomeApp &app)
{
    QQuickItem *pane = app.waitFor(QStringLiteral("messagesPane"));
    return pane ? pane->property("model").value<QObject *>() : nullptr;
}

// How many rows of the conversation list, searched for the title, carry it.
int rowsTitled(QObject *pane, const QString &title)
{
    pane->setProperty("search", title);
    auto *model = qobject_cast<QAbstractItemModel *>(pane->property("conversations").value<QObject *>());
    if (!model)
        return -1;
    const int role = model->roleNames().key("row", -1);
    int n = 0;
    for (int i = 0; i < model->rowCount(); ++i)
        n += model->data(model->index(i, 0), role).toMap().value(QStringLiteral("title")).toString() == title;
    return n;
}

QStringList listedTitles(QObject *pane)
{
    QStringList titles;
    auto *model = qobject_cast<QAbstractItemModel *>(pane->property("conversations").value<QObject *>());
    if (!model)
        return titles;
    const int role = model->roleNames().key("row", -1);
    for (int i = 0; i < model->rowCount(); ++i)
        titles.append(
            model->data(model->index(i, 0), role).toMap().value(QStringLiteral("title")).toString());
    return titles;
}

// The listed row of that title (and platform, "iMessage" or "WhatsApp", when given).
QVariantMap listedRow(QObject *pane, const QString &title, const QString &platform = {})
{
    auto *model = qobject_cast<QAbstractItemModel *>(pane->property("conversations").value<QObject *>());
    const int role = model ? model->roleNames().key("row", -1) : -1;
    for (int i = 0; model && i < model->rowCount(); ++i) {
        const QVariantMap row = model->data(model->index(i, 0), role).toMap();
        if (row.value(QStringLiteral("title")).toString() == title
            && (platform.isEmpty() || row.value(QStringLiteral("platform")).toString() == platform))
            return row;
    }
    return {};
}

// Opens the conversation as a row of the searched list would, once the row is listed.
bool openListed(const DemoHomeApp &app, QObject *pane, const QString &title, const QString &platform = {})
{
    if (!app.searchConversation(title))
        return false;
    QString id;
    const bool found = eventually([&] {
        id = listedRow(pane, title, platform).value(QStringLiteral("id")).toString();
        return !id.isEmpty();
    });
    if (!found)
        return false;
    QMetaObject::invokeMethod(pane, "selectConversation", Q_ARG(QString, id));
    return eventually([&] { return pane->property("selectedTitle").toString() == title; })
        && app.waitFor(QStringLiteral("transcript")) != nullptr;
}

QQuickItem *visibleComposer(const DemoHomeApp &app)
{
    return app.find(QStringLiteral("composer"), [](QQuickItem *item) { return item->isVisible(); });
}

// Leaving a person's conversation with text in the composer keeps the text as the person's
// autosave draft: the person still has one row, which carries it beside the person's other
// drafts (Ava Thompson has one staged by an AI client; Noah Patel none).
TEST(MessagesPaneUxEndToEnd, TextLeftInTheComposerStaysOnThePersonsOneRow)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    ASSERT_TRUE(app.launch());
    QObject *pane = paneModel(app);
    ASSERT_NE(pane, nullptr);
    for (const QString &person : { kAva, kNoah }) {
        SCOPED_TRACE(person.toStdString());
        const QString other = person == kAva ? kNoah : kAva;
        ASSERT_TRUE(eventually([&] { return rowsTitled(pane, person) == 1; }))
            << listedTitles(pane).join(" | ").toStdString();

        ASSERT_TRUE(openListed(app, pane, person));
        QQuickItem *composer = visibleComposer(app);
        ASSERT_NE(composer, nullptr);
        app.click(composer);
        ASSERT_TRUE(eventually([&] { return composer->hasActiveFocus(); }));
        const QString text = QStringLiteral("Saving this for later, ") + person;
        app.typeText(text);
        ASSERT_TRUE(eventually([&] { return composer->property("text").toString() == text; }));

        ASSERT_TRUE(openListed(app, pane, other));
        QTest::qWait(1500);
        EXPECT_EQ(rowsTitled(pane, person), 1) << listedTitles(pane).join(" | ").toStdString();
        ASSERT_TRUE(openListed(app, pane, person));
        EXPECT_TRUE(eventually([&] {
            QQuickItem *shown = visibleComposer(app);
            return shown && shown->property("text").toString() == text;
        }));
        EXPECT_EQ(rowsTitled(pane, person), 1) << listedTitles(pane).join(" | ").toStdString();
        // Emptied again, for the next person.
        QQuickItem *shown = visibleComposer(app);
        ASSERT_NE(shown, nullptr);
        shown->setProperty("text", QString());
    }
    EXPECT_TRUE(app.sentTexts().isEmpty());
}

// Three lines typed, another conversation, and back: the field is as tall as its text again.
TEST(MessagesPaneUxEndToEnd, RestoredComposerTextShowsWholeAfterSwitchingBack)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    ASSERT_TRUE(app.launch());
    QObject *pane = paneModel(app);
    ASSERT_NE(pane, nullptr);

    ASSERT_NE(app.openConversation(kNoah), nullptr);
    QQuickItem *composer = app.waitFor(QStringLiteral("composer"));
    ASSERT_NE(composer, nullptr);
    app.click(composer);
    ASSERT_TRUE(eventually([&] { return composer->hasActiveFocus(); }));
    app.typeText(QStringLiteral("first line"));
    QTest::keyClick(app.window(), Qt::Key_Return, Qt::ShiftModifier);
    app.typeText(QStringLiteral("second line"));
    QTest::keyClick(app.window(), Qt::Key_Return, Qt::ShiftModifier);
    app.typeText(QStringLiteral("third line"));
    const auto field = [&] {
        return app.find(QStringLiteral("composerField"), [](QQuickItem *item) { return item->isVisible(); });
    };
    // The field holds the text's laid-out height (and its 10 points of padding).
    const auto wholeTextShown = [&] {
        QQuickItem *shown = visibleComposer(app);
        QQuickItem *box = field();
        return shown && box && shown->property("lineCount").toInt() == 3
            && box->height() + 0.5 >= shown->property("contentHeight").toReal() + 10;
    };
    ASSERT_TRUE(eventually(wholeTextShown));
    const qreal typedHeight = field()->height();

    ASSERT_TRUE(openListed(app, pane, kAva));
    ASSERT_TRUE(openListed(app, pane, kNoah));
    ASSERT_TRUE(eventually([&] {
        QQuickItem *shown = visibleComposer(app);
        return shown && shown->property("text").toString().endsWith(QStringLiteral("third line"));
    }));
    EXPECT_TRUE(eventually(wholeTextShown)) << "field " << field()->height() << ", text "
                                            << visibleComposer(app)->property("contentHeight").toReal();
    EXPECT_NEAR(field()->height(), typedHeight, 0.5);

    // Another pane and back: the pane's view is made again around the kept text.
    ASSERT_TRUE(app.openPane(QStringLiteral("history")));
    ASSERT_NE(app.waitFor(QStringLiteral("historyPane")), nullptr);
    ASSERT_TRUE(app.openPane(QStringLiteral("messages")));
    ASSERT_TRUE(eventually([&] {
        QQuickItem *shown = visibleComposer(app);
        return shown && shown->property("text").toString().endsWith(QStringLiteral("third line"));
    }));
    // The view made again has laid itself out before it is judged.
    ASSERT_TRUE(QQuickTest::qWaitForPolish(app.window(), 10000));
    EXPECT_TRUE(eventually(wholeTextShown)) << "field " << field()->height() << ", text "
                                            << visibleComposer(app)->property("contentHeight").toReal();
    EXPECT_NEAR(field()->height(), typedHeight, 0.5);

    // A long line that wraps, another conversation and back.
    QQuickItem *shown = visibleComposer(app);
    ASSERT_NE(shown, nullptr);
    shown->setProperty("text", QString());
    app.click(shown);
    ASSERT_TRUE(eventually([&] { return shown->hasActiveFocus(); }));
    app.typeText(
        QStringLiteral("A long message that goes on and on so that it wraps over more than one line "
                       "of the composer, and then on to a third line at the width of this window, and "
                       "on to a fourth one too, since the window is wide and the words fill it up. ")
            .repeated(2));
    ASSERT_TRUE(eventually([&] { return shown->property("lineCount").toInt() >= 3; }))
        << shown->property("lineCount").toInt();
    const int lines = shown->property("lineCount").toInt();
    const auto wrappedShown = [&] {
        QQuickItem *now = visibleComposer(app);
        QQuickItem *box = field();
        return now && box && now->property("lineCount").toInt() == lines
            && box->height() + 0.5 >= std::min(now->property("contentHeight").toReal(), 96.0) + 10;
    };
    ASSERT_TRUE(eventually(wrappedShown));
    const qreal wrappedHeight = field()->height();
    ASSERT_TRUE(openListed(app, pane, kAva));
    ASSERT_TRUE(openListed(app, pane, kNoah));
    ASSERT_TRUE(QQuickTest::qWaitForPolish(app.window(), 10000));
    EXPECT_TRUE(eventually(wrappedShown))
        << "field " << field()->height() << ", text "
        << visibleComposer(app)->property("contentHeight").toReal() << ", lines "
        << visibleComposer(app)->property("lineCount").toInt();
    EXPECT_NEAR(field()->height(), wrappedHeight, 0.5);
}

// The conversation open when the application quits is open again at the next launch.
TEST(MessagesPaneUxEndToEnd, TheOpenConversationIsOpenAgainAtTheNextLaunch)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    ASSERT_TRUE(app.launch());
    QObject *pane = paneModel(app);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(eventually([&] { return listedTitles(pane).size() > 3; }));
    ASSERT_NE(pane->property("selectedTitle").toString(), kNoah)
        << "the test needs a conversation that is not the first";
    ASSERT_NE(app.openConversation(kNoah), nullptr);
    ASSERT_TRUE(eventually([&] { return pane->property("selectedTitle").toString() == kNoah; }));
    const QString id = pane->property("selectedConversationID").toString();
    app.stop();

    ASSERT_TRUE(app.launch());
    pane = paneModel(app);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(eventually([&] { return pane->property("selectedConversationID").toString() == id; }))
        << pane->property("selectedTitle").toString().toStdString();
    QTest::qWait(1000);
    EXPECT_EQ(pane->property("selectedTitle").toString(), kNoah);
}

// Return, and Return again 0.4 s later: the draft is sent, once, and the hint to press again
// goes as soon as the second press is taken.
TEST(MessagesPaneUxEndToEnd, ASecondReturnSoonAfterTheFirstSendsTheDraft)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    ASSERT_TRUE(app.launch());
    QQuickItem *transcript = app.openConversation(kAva);
    ASSERT_NE(transcript, nullptr);
    QQuickItem *bubble = app.waitFor(
        QStringLiteral("holdableBubble"),
        [&](QQuickItem *item) { return DemoHomeApp::showsText(item, kAvaDraft); }, transcript);
    ASSERT_NE(bubble, nullptr);
    QQuickItem *control = app.waitFor(QStringLiteral("reviewSendControl"), {}, bubble);
    ASSERT_NE(control, nullptr);
    control->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return control->hasActiveFocus(); }));

    QObject *review = control->property("model").value<QObject *>();
    ASSERT_NE(review, nullptr);
    QTest::keyClick(app.window(), Qt::Key_Return);
    EXPECT_TRUE(eventually([&] { return review->property("armed").toBool(); }))
        << app.window()->activeFocusItem()->objectName().toStdString();
    EXPECT_EQ(review->property("toastText").toString(), QStringLiteral("Press Return again to send"));
    // At once, well inside the hold duration.
    QTest::keyClick(app.window(), Qt::Key_Return);
    EXPECT_NE(review->property("toastText").toString(), QStringLiteral("Press Return again to send"));
    EXPECT_TRUE(eventually([&] { return app.sentTexts() == QStringList { kAvaDraft }; }, 30000))
        << app.sentTexts().join(" | ").toStdString();
    QTest::qWait(1500);
    EXPECT_EQ(app.sentTexts(), QStringList { kAvaDraft });
}

// The home's draft to a group not yet made, sent from its row: the console then shows the new group, and
// what is typed next goes to the group, not to one of its people.
TEST(MessagesPaneUxEndToEnd, AfterASendToANewGroupTheGroupStaysSelected)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    // The home's staged draft to Ava and Noah, whose group the Messages database does not hold yet.
    const QString body = QStringLiteral("I'll bring dessert too!");
    ASSERT_TRUE(app.launch());
    QObject *pane = paneModel(app);
    ASSERT_NE(pane, nullptr);

    const QString groupTitle = QStringLiteral("Group thread with Ava Thompson & Noah Patel");
    QQuickItem *transcript = app.openConversation(groupTitle);
    ASSERT_NE(transcript, nullptr) << listedTitles(pane).join(" | ").toStdString();
    QQuickItem *bubble
        = app.waitFor(QStringLiteral("holdableBubble"), DemoHomeApp::showing(body), transcript);
    ASSERT_NE(bubble, nullptr);
    // The whole list again, as the user sees it once the row is open.
    pane->setProperty("search", QString());
    ASSERT_TRUE(eventually([&] { return pane->property("selectedTitle").toString() == groupTitle; }));
    bubble = app.waitFor(QStringLiteral("holdableBubble"), DemoHomeApp::showing(body));
    ASSERT_NE(bubble, nullptr);
    app.pressAndHold(bubble, 1300);
    ASSERT_TRUE(eventually([&] { return app.sentTexts() == QStringList { body }; }, 30000));

    // The group's chat as the Messages database now holds it takes the selection.
    EXPECT_TRUE(eventually(
        [&] {
            const QString id = pane->property("selectedConversationID").toString();
            return id.startsWith(QLatin1String("imessage-"))
                && pane->property("selectedTitle").toString() != kAva
                && pane->property("selectedTitle").toString() != kNoah;
        },
        30000))
        << pane->property("selectedConversationID").toString().toStdString() << " "
        << pane->property("selectedTitle").toString().toStdString();
    QTest::qWait(2000);
    EXPECT_NE(pane->property("selectedTitle").toString(), kAva);
    EXPECT_NE(pane->property("selectedTitle").toString(), kNoah);
    QObject *detail = pane->property("detail").value<QObject *>();
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->property("isGroup").toBool())
        << pane->property("selectedTitle").toString().toStdString();
}

// A WhatsApp draft sent by a hold and a message sent from the composer end the same way: each
// shows as the user's message in its conversation, and the conversation heads the list, as the
// service's own records (its thread pages and its cache) hold the sends.
TEST(MessagesPaneUxEndToEnd, AWhatsAppDraftSentByAHoldShowsLikeAMessageFromTheComposer)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    ScopedEnv companion("ZARVO_FAKE_COMPANION_CONFIG",
        QFile::encodeName(app.home() + QStringLiteral("/bin/birthday-engine.json")).constData());
    ASSERT_TRUE(app.launch());
    ASSERT_NE(app.settings(), nullptr);
    app.settings()->setWhatsappEnabled(true);
    QQuickWindow *window = app.openWindow(QStringLiteral("whatsapp-pairing"));
    ASSERT_NE(window, nullptr);
    QQuickItem *ready = app.waitFor(QStringLiteral("readyToScanButton"), {}, window->contentItem());
    ASSERT_NE(ready, nullptr);
    app.click(ready);
    ASSERT_NE(app.waitFor(QStringLiteral("pairingConnectedTitle"), {}, window->contentItem()), nullptr);
    ASSERT_TRUE(eventually([&] { return !window->isVisible(); }, 10000));
    QObject *pane = paneModel(app);
    ASSERT_NE(pane, nullptr);
    const QString sofia = QStringLiteral("Sofia Lindqvist");
    const QString whatsApp = QStringLiteral("WhatsApp");
    // The row at the head of the whole list, as "title|platform" (rows are newest first).
    const auto headRow = [&] {
        pane->setProperty("search", QString());
        auto *model = qobject_cast<QAbstractItemModel *>(pane->property("conversations").value<QObject *>());
        if (!model || model->rowCount() == 0)
            return QString();
        const QVariantMap row = model->data(model->index(0, 0), model->roleNames().key("row", -1)).toMap();
        return row.value(QStringLiteral("title")).toString() + QLatin1Char('|')
            + row.value(QStringLiteral("platform")).toString();
    };
    const QString sofiaOnWhatsApp = sofia + QStringLiteral("|WhatsApp");
    const auto sentBubbles = [&](QQuickItem *transcript, const QString &body) {
        int n = 0;
        for (const ShownRow &row : shownRows(transcript))
            n += row.body == body && row.fromMe && row.kind != QLatin1String("draft") ? 1 : 0;
        return n;
    };

    // The held draft.
    ASSERT_TRUE(eventually(
        [&] {
            pane->setProperty("search", sofia);
            return !listedRow(pane, sofia, whatsApp).isEmpty();
        },
        30000));
    ASSERT_TRUE(openListed(app, pane, sofia, whatsApp));
    QQuickItem *transcript = app.waitFor(QStringLiteral("transcript"));
    ASSERT_NE(transcript, nullptr);
    const QString body = QStringLiteral("Sunday works for me, see you at the market at 10");
    QQuickItem *bubble
        = app.waitFor(QStringLiteral("holdableBubble"), DemoHomeApp::showing(body), transcript);
    ASSERT_NE(bubble, nullptr);
    pane->setProperty("search", QString());
    bubble = app.waitFor(QStringLiteral("holdableBubble"), DemoHomeApp::showing(body), transcript);
    ASSERT_NE(bubble, nullptr);
    ASSERT_NE(headRow(), sofiaOnWhatsApp) << "the test needs a conversation below the head of the list";
    bubble = app.waitFor(QStringLiteral("holdableBubble"), DemoHomeApp::showing(body), transcript);
    ASSERT_NE(bubble, nullptr);
    app.pressAndHold(bubble, 1300);
    EXPECT_TRUE(eventually([&] { return sentBubbles(transcript, body) == 1; }, 30000))
        << DemoHomeApp::textsUnder(transcript).join(" | ").toStdString();
    // The conversation went to the head of the list with the send.
    EXPECT_TRUE(eventually([&] { return headRow() == sofiaOnWhatsApp; }, 30000)) << headRow().toStdString();

    // The composer's message, in the same conversation.
    pane->setProperty("search", QString());
    QQuickItem *composer = visibleComposer(app);
    ASSERT_NE(composer, nullptr);
    app.click(composer);
    ASSERT_TRUE(eventually([&] { return composer->hasActiveFocus(); }));
    const QString typed = QStringLiteral("And I will bring the coffee");
    app.typeText(typed);
    QTest::keyClick(app.window(), Qt::Key_Return);
    EXPECT_TRUE(eventually([&] { return sentBubbles(transcript, typed) == 1; }, 30000))
        << DemoHomeApp::textsUnder(transcript).join(" | ").toStdString();
    EXPECT_EQ(headRow(), sofiaOnWhatsApp);
    QTest::qWait(1500);
    EXPECT_EQ(sentBubbles(transcript, body), 1);
    EXPECT_EQ(sentBubbles(transcript, typed), 1);
}

} // namespace
} // namespace paneux
} // namespace zarvo
