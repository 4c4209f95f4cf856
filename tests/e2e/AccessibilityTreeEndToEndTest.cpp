// What a screen reader meets: every pane of the console, opened on the demonstration home, read
// through the accessibility interfaces the desktop bridge reads. Each pane has a heading, every
// control a user can operate has a name, a switch reads as checkable with its state, a staged
// draft's bubble says what it would send, and a transcript reads in the order of time.
#include "DemoHomeApp.h"

#include "design/ReadableTexts.h"
#include "support/Eventually.h"

#include <QAccessible>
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

    // Every failure of the shown pane's tree, one line each.
    QStringList findingsOfPane(const QString &paneName)
    {
        QStringList findings;
        QQuickItem *detail = app.find(QStringLiteral("consoleDetail"));
        // What the application does on its own twice a second while a reader is active.
        (void)ReadableTexts::expose(app.window()->contentItem());
        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(app.window());
        QList<QAccessibleInterface *> all;
        readerWalk(root, all);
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
            // Text that reads its characters (as its name: Qt Quick 6.4 gives a Text's text
            // interface no characters).
            if (inPane && role == QAccessible::StaticText && !name.isEmpty())
                ++texts;
            if (isOperable(role) && name.isEmpty())
                findings << QStringLiteral("unnamed control: ")
                        + QString::fromStdString(accessibleLine(iface));
            // A switch reads its state as a state, not only in words.
            const QString lowered = description.toLower();
            if (isOperable(role)
                && (lowered == u"on" || lowered == u"off" || lowered.startsWith(u"on;")
                    || lowered.startsWith(u"off;"))
                && !iface->state().checkable)
                findings << QStringLiteral("switch without a checked state: ")
                        + QString::fromStdString(accessibleLine(iface));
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

} // namespace
} // namespace zarvo
