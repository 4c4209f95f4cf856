// What a screen reader meets: every pane of the console, opened on the demonstration home, read
// through the accessibility interfaces the desktop bridge reads. Each pane has a heading, every
// control a user can operate has a name, a switch reads as checkable with its state, a control
// reads as unavailable exactly while it is drawn disabled, static text gives the characters it
// draws, a staged draft's bubble says what it would send, and a transcript reads in the order of
// time.
#include "DemoHomeApp.h"

#include "design/QuickItemAccessible.h"
#include "design/ReadableTexts.h"
#include "support/Eventually.h"

#include <QAccessible>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

struct AccessiblePane {
    const char *railItem;
    const char *root;
};

constexpr AccessiblePane kAccessiblePanes[] = {
    { "messages", "messagesPane" },
    { "drafts", "threadList" },
    { "scheduled", "scheduledPane" },
    { "automations", "automationsView" },
    { "tool(\"dontGhost\")", "dontGhostView" },
    { "tool(\"eq\")", "eqPane" },
    { "tool(\"birthdays\")", "birthdayToolView" },
    { "tool(\"keepTabs\")", "keepTabsView" },
    { "tool(\"chatterfold\")", "chatterfoldToolView" },
    { "tool(\"workPersonal\")", "workPersonalView" },
    { "tool(\"textingAnalytics\")", "textingAnalyticsPane" },
    { "tool(\"babysitter\")", "babysitterView" },
    { "vadivozArire", "vadivozArireView" },
    { "history", "historyPane" },
    { "settings", "settingsView" },
};

bool isOperable(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::PageTab:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

QQuickItem *accessibleItem(QAccessibleInterface *iface)
{
    return qobject_cast<QQuickItem *>(iface->object());
}

bool liesUnder(QQuickItem *item, QQuickItem *ancestor)
{
    for (QQuickItem *up = item; up; up = up->parentItem()) {
        if (up == ancestor)
            return true;
    }
    return false;
}

// A short line naming an interface for a failure message.
std::string accessibleLine(QAccessibleInterface *iface)
{
    QQuickItem *item = accessibleItem(iface);
    QString where;
    for (QQuickItem *up = item; up && where.size() < 160; up = up->parentItem()) {
        if (!up->objectName().isEmpty())
            where += u'/' + up->objectName();
    }
    return QStringLiteral("role 0x%1 name \"%2\" description \"%3\" at %4 (%5)")
        .arg(int(iface->role()), 0, 16)
        .arg(iface->text(QAccessible::Name), iface->text(QAccessible::Description), where,
            item ? QString::fromUtf8(item->metaObject()->className()) : QStringLiteral("?"))
        .toStdString();
}

// The pane's interfaces as a reader walks them: depth first, children in their order, nothing
// hidden.
void readerWalk(QAccessibleInterface *iface, QList<QAccessibleInterface *> &out, int depth = 0)
{
    if (!iface || !iface->isValid() || depth > 200 || iface->state().invisible)
        return;
    out << iface;
    for (int i = 0; i < iface->childCount(); ++i)
        readerWalk(iface->child(i), out, depth + 1);
}

// The transcript row an interface's item stands in, or null.
QQuickItem *transcriptRowAt(QQuickItem *item)
{
    for (QQuickItem *up = item; up; up = up->parentItem()) {
        if (up->objectName() == QStringLiteral("transcriptRow"))
            return up;
    }
    return nullptr;
}

class AccessibilityTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.ready());
        ASSERT_TRUE(app.turnEveryFeatureFlagOn());
        ASSERT_TRUE(app.launch());
        ASSERT_NE(app.waitFor(QStringLiteral("messagesPane")), nullptr);
    }

    // The interfaces of a window as a reader walks them, once its texts were made readable as the
    // application does on its own twice a second while a reader is active.
    static QList<QAccessibleInterface *> walkWindow(QQuickWindow *window)
    {
        (void)ReadableTexts::expose(window->contentItem());
        QList<QAccessibleInterface *> all;
        readerWalk(QAccessible::queryAccessibleInterface(window), all);
        return all;
    }

    // What is wrong with one interface whatever the pane: a control without a name, a switch
    // without its state, a control that reads available while drawn disabled or the other way
    // round, static text whose characters are not what it draws.
    static QStringList findingsOf(QAccessibleInterface *iface)
    {
        QStringList findings;
        QQuickItem *item = accessibleItem(iface);
        const QAccessible::Role role = iface->role();
        const QString name = iface->text(QAccessible::Name).trimmed();
        const QString description = iface->text(QAccessible::Description).trimmed();
        const auto line = [&] { return QString::fromStdString(accessibleLine(iface)); };
        if (isOperable(role) && name.isEmpty())
            findings << QStringLiteral("unnamed control: ") + line();
        // A switch reads its state as a state, not only in words.
        const QString lowered = description.toLower();
        if (isOperable(role)
            && (lowered == u"on" || lowered == u"off" || lowered.startsWith(u"on;")
                || lowered.startsWith(u"off;"))
            && !iface->state().checkable)
            findings << QStringLiteral("switch without a checked state: ") + line();
        if (item && isOperable(role) && bool(iface->state().disabled) == item->isEnabled())
            findings << (item->isEnabled() ? QStringLiteral("control drawn enabled but read as unavailable: ")
                                           : QStringLiteral("control drawn disabled but read as enabled: "))
                    + line();
        if (item && role == QAccessible::StaticText) {
            // A Text reads what it draws; a row or chip read as static text reads its name.
            const QString drawn = item->inherits("QQuickText") ? QuickItemAccessible::shownCharacters(item)
                                                               : iface->text(QAccessible::Name);
            QAccessibleTextInterface *text = iface->textInterface();
            if (!text)
                findings << QStringLiteral("static text without its characters: ") + line();
            else if (text->characterCount() != drawn.size() || text->text(0, text->characterCount()) != drawn)
                findings << QStringLiteral("static text reads \"%1\" where \"%2\" is drawn: ")
                                .arg(text->text(0, text->characterCount()), drawn)
                        + line();
        }
        return findings;
    }

    // Every failure of the shown pane's tree, one line each.
    QStringList findingsOfPane(const QString &paneName)
    {
        QStringList findings;
        QQuickItem *detail = app.find(QStringLiteral("consoleDetail"));
        const QList<QAccessibleInterface *> all = walkWindow(app.window());
        bool heading = false;
        int texts = 0;
        QList<int> rowOrder;
        QSet<QQuickItem *> rowsSeen;
        for (QAccessibleInterface *iface : all) {
            QQuickItem *item = accessibleItem(iface);
            if (!item)
                continue;
            const QAccessible::Role role = iface->role();
            const QString name = iface->text(QAccessible::Name).trimmed();
            const QString description = iface->text(QAccessible::Description).trimmed();
            const bool inPane = liesUnder(item, detail);
            if (inPane && role == QAccessible::Heading && !name.isEmpty())
                heading = true;
            // Text that reads its characters.
            if (inPane && role == QAccessible::StaticText && !name.isEmpty())
                ++texts;
            findings << findingsOf(iface);
            if (item->objectName() == QStringLiteral("reviewSendControl")) {
                QObject *model = item->property("model").value<QObject *>();
                const QString text = model ? model->property("bubbleText").toString() : QString();
                if (text.isEmpty() || !description.contains(text))
                    findings << QStringLiteral("draft bubble hides its text \"%1\": ").arg(text)
                            + QString::fromStdString(accessibleLine(iface));
            }
            if (item->objectName() == QStringLiteral("scheduleSendNow") && description.isEmpty())
                findings << QStringLiteral("scheduled send without its message: ")
                        + QString::fromStdString(accessibleLine(iface));
            if (QQuickItem *row = transcriptRowAt(item); row && !rowsSeen.contains(row)) {
                rowsSeen.insert(row);
                rowOrder << row->property("index").toInt();
            }
        }
        if (!heading)
            findings << QStringLiteral("no heading in the pane ") + paneName;
        if (texts == 0)
            findings << QStringLiteral("no readable text in the pane ") + paneName;
        for (int i = 1; i < rowOrder.size(); ++i) {
            if (rowOrder.at(i) <= rowOrder.at(i - 1)) {
                QStringList order;
                for (int index : rowOrder)
                    order << QString::number(index);
                findings << QStringLiteral("transcript out of time order: rows ") + order.join(u' ');
                break;
            }
        }
        return findings;
    }

    DemoHomeApp app;
};

TEST_F(AccessibilityTree, EveryPaneHasAHeadingAndNamedControlsAndSwitchesWithTheirState)
{
    QStringList findings;
    for (const AccessiblePane &pane : kAccessiblePanes) {
        const QString railItem = QString::fromUtf8(pane.railItem);
        if (!app.openPane(railItem)
            || !app.waitFor(QString::fromUtf8(pane.root), {}, app.find(QStringLiteral("consoleDetail")))) {
            findings << QStringLiteral("pane %1 did not open").arg(railItem);
            continue;
        }
        // What the pane loads on show arrives in its own time: its findings are taken once they
        // are gone, or as they stand after a wait of seconds.
        QStringList paneFindings;
        (void)eventually([&] {
            paneFindings = findingsOfPane(railItem);
            return paneFindings.isEmpty();
        }, 10000);
        for (const QString &finding : paneFindings)
            findings << railItem + QStringLiteral(": ") + finding;
    }
    EXPECT_TRUE(findings.isEmpty()) << findings.join(u'\n').toStdString();
}

// A conversation with older history and a staged draft: the draft's bubble says what it would
// send and to whom, and the bubbles read in the order of time, also after older ones came in.
TEST_F(AccessibilityTree, AConversationReadsInTimeOrderAndItsDraftSaysWhatItWouldSend)
{
    QQuickItem *transcript = app.openConversation(QStringLiteral("Ava Thompson"));
    ASSERT_NE(transcript, nullptr);
    QQuickItem *control = app.waitFor(QStringLiteral("reviewSendControl"), {}, transcript);
    ASSERT_NE(control, nullptr);
    QAccessibleInterface *bubble = QAccessible::queryAccessibleInterface(control);
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->text(QAccessible::Name), QStringLiteral("Staged draft. Press and hold to send."));
    const QString description = bubble->text(QAccessible::Description);
    EXPECT_TRUE(description.startsWith(QStringLiteral("To Ava Thompson. Text: ")))
        << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral("Drafted "))) << description.toStdString();
    EXPECT_TRUE(description.endsWith(QStringLiteral("Activate twice to send"))) << description.toStdString();
    EXPECT_EQ(bubble->actionInterface()->actionNames(), QStringList { QStringLiteral("Send") });

    // Scrolled to the top and back, as a reader going through the history does: rows made later
    // above the others still read before them.
    for (const qreal to : { 0.0, 1.0 }) {
        const qreal top = transcript->property("originY").toReal();
        const qreal end = top + transcript->property("contentHeight").toReal() - transcript->height();
        transcript->setProperty("contentY", to == 0 ? top : end);
        // The rows where the view now stands are made.
        ASSERT_TRUE(eventually([&] {
            int index = -1;
            QMetaObject::invokeMethod(transcript, "indexAt", Q_RETURN_ARG(int, index),
                Q_ARG(qreal, transcript->width() / 2),
                Q_ARG(qreal, transcript->property("contentY").toReal() + transcript->height() / 2));
            return index >= 0;
        }, 10000));
    }
    const QStringList findings = findingsOfPane(QStringLiteral("messages"));
    EXPECT_TRUE(findings.isEmpty()) << findings.join(u'\n').toStdString();
}

// The interface in a window's walk whose item has this object name, or null.
QAccessibleInterface *walkedNamed(const QList<QAccessibleInterface *> &walk, const QString &objectName)
{
    for (QAccessibleInterface *iface : walk) {
        if (QQuickItem *item = accessibleItem(iface); item && item->objectName() == objectName)
            return iface;
    }
    return nullptr;
}

// Buttons drawn disabled until the user has done what they wait for read as unavailable until
// then, and as available after: "Get Started" of the first-run window until the terms are
// accepted, and EQ's "Generate Report" while no conversation is chosen. Everything else in the
// first-run window reads as it is drawn too.
TEST_F(AccessibilityTree, AButtonDrawnDisabledReadsUnavailableUntilItIsEnabled)
{
    QQuickWindow *welcome = nullptr;
    ASSERT_TRUE(eventually(
        [&] { return (welcome = DemoHomeApp::shownWindowTitled(QStringLiteral("Welcome to Zarvo"))); },
        30000));
    QQuickItem *start = app.waitFor(QStringLiteral("onboardingPrimaryButton"), {}, welcome->contentItem());
    ASSERT_NE(start, nullptr);
    ASSERT_FALSE(start->isEnabled());
    QStringList findings;
    QList<QAccessibleInterface *> walk = walkWindow(welcome);
    for (QAccessibleInterface *iface : walk)
        findings << findingsOf(iface);
    EXPECT_TRUE(findings.isEmpty()) << findings.join(u'\n').toStdString();
    QAccessibleInterface *button = walkedNamed(walk, QStringLiteral("onboardingPrimaryButton"));
    ASSERT_TRUE(button) << "a reader does not reach Get Started";
    EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Get Started"));
    EXPECT_TRUE(button->state().disabled);
    EXPECT_TRUE(button->state().focusable);

    QQuickItem *terms = app.waitFor(QStringLiteral("termsSwitch"), {}, welcome->contentItem());
    ASSERT_NE(terms, nullptr);
    app.click(terms);
    ASSERT_TRUE(eventually([&] { return start->isEnabled(); }));
    EXPECT_FALSE(button->state().disabled);
    EXPECT_EQ(button->actionInterface()->actionNames().value(0), QAccessibleActionInterface::pressAction());

    ASSERT_TRUE(app.openPane(QStringLiteral("tool(\"eq\")")));
    QQuickItem *generate
        = app.waitFor(QStringLiteral("eqGenerateButton"), {}, app.find(QStringLiteral("consoleDetail")));
    ASSERT_NE(generate, nullptr);
    ASSERT_FALSE(generate->isEnabled());
    QAccessibleInterface *report = walkedNamed(walkWindow(app.window()), QStringLiteral("eqGenerateButton"));
    ASSERT_TRUE(report) << "a reader does not reach Generate Report";
    EXPECT_EQ(report->text(QAccessible::Name), QStringLiteral("Generate Report"));
    EXPECT_TRUE(report->state().disabled);
}

// A draft whose send was cut off (the script sending its text died on the way) cannot be sent
// again: its bubble reads what is unclear and what to do, then what it holds and for whom; it
// reads as static text with those characters, offers no Send, and an activation sends nothing.
TEST_F(AccessibilityTree, ADraftWhoseDeliveryIsUnclearReadsItsStateAndOffersNoSend)
{
    QQuickItem *transcript = app.openConversation(QStringLiteral("Ava Thompson"));
    ASSERT_NE(transcript, nullptr);
    QPointer<QQuickItem> control = app.waitFor(QStringLiteral("reviewSendControl"), {}, transcript);
    ASSERT_NE(control, nullptr);
    QPointer<QObject> model = control->property("model").value<QObject *>();
    ASSERT_NE(model, nullptr);
    const QString body = model->property("bubbleText").toString();
    ASSERT_TRUE(
        app.setOsascriptSteps(nlohmann::json::array({ nlohmann::json::object({ { "crash", true } }) })));
    app.pressAndHold(control, 1300);
    ASSERT_TRUE(eventually([&] { return model && model->property("deliveryBlocked").toBool(); }, 30000))
        << "the interrupted send left no unclear part";
    ASSERT_EQ(app.osascriptCalls().size(), 1u);

    control = app.waitFor(QStringLiteral("reviewSendControl"), {}, transcript);
    ASSERT_NE(control, nullptr);
    QAccessibleInterface *bubble = QAccessible::queryAccessibleInterface(control);
    ASSERT_TRUE(bubble);
    const QString name = bubble->text(QAccessible::Name);
    EXPECT_EQ(name,
        QStringLiteral(
            "Draft cannot be sent. Zarvo stopped while sending this draft and can't tell whether "
            "body was delivered. Already sent: nothing. Unclear: body. Not sent: nothing. Check the "
            "conversation, then discard this draft and restage only what is missing."));
    const QString description = bubble->text(QAccessible::Description);
    EXPECT_TRUE(description.startsWith(QStringLiteral("To Ava Thompson. Text: ") + body))
        << description.toStdString();
    EXPECT_FALSE(description.contains(QStringLiteral("Activate"))) << description.toStdString();
    EXPECT_EQ(bubble->role(), QAccessible::StaticText);
    ASSERT_TRUE(bubble->actionInterface());
    EXPECT_TRUE(bubble->actionInterface()->actionNames().isEmpty());
    ASSERT_TRUE(bubble->textInterface());
    EXPECT_EQ(bubble->textInterface()->text(0, -1), name);

    // A reader's plain press, as a reader without the action list gives it, sends nothing.
    bubble->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    bubble->actionInterface()->doAction(QStringLiteral("Send"));
    QCoreApplication::processEvents();
    EXPECT_EQ(app.osascriptCalls().size(), 1u);

    const QStringList findings = findingsOfPane(QStringLiteral("messages"));
    EXPECT_TRUE(findings.isEmpty()) << findings.join(u'\n').toStdString();
}

} // namespace
} // namespace zarvo
