// What the application's Qt Quick items tell assistive technology beyond Qt Quick's own interface:
// a control drawn disabled reads as disabled and still focusable, an enabled one as available;
// static text gives its characters through its text interface. (That a change of a control's
// state reaches a reader is read over the desktop bus, in the end-to-end test of the bridge.)
#include "design/QuickItemAccessible.h"
#include "design/ReadableTexts.h"
#include "design/Theme.h"
#include "design/ViewHarness.h"

#include <QAccessible>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

class QuickItemAccessibleView : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QuickItemAccessible::install(); }
    void SetUp() override { Theme::instance()->setReduceMotion(true); }
    void TearDown() override { Theme::instance()->setReduceMotion(false); }

    void load(const QByteArray &qml)
    {
        ASSERT_TRUE(harness.loadInline(qml)) << harness.lastError().toStdString();
        harness.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&harness.view()));
        // Plain texts take part in accessibility as the application makes them do.
        (void)ReadableTexts::expose(harness.root());
    }
    QAccessibleInterface *accessible(const char *name)
    {
        QQuickItem *item = harness.find(QString::fromLatin1(name));
        EXPECT_NE(item, nullptr) << name;
        QAccessibleInterface *iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        EXPECT_NE(iface, nullptr) << name;
        return iface;
    }

    ViewHarness harness;
};

constexpr const char *kControls = R"(
import QtQuick
import Zarvo.Design
Column {
    width: 320
    property bool canGenerate: false
    DSButton { objectName: "approve"; text: "Approve" }
    DSButton { objectName: "later"; text: "Later"; enabled: false }
    DSButton { objectName: "generate"; text: "Generate Report"; enabled: parent.canGenerate }
    DSSwitch { objectName: "sounds"; label: "Sounds"; isOn: false }
    DSSwitch { objectName: "lockedSounds"; label: "Sounds"; isOn: true; enabled: false }
    DSCheckbox { objectName: "lockedCheck"; width: 300; title: "Locked"; isOn: true; enabled: false }
    DSTextField { objectName: "lockedField"; width: 300; placeholderText: "Name"; enabled: false }
    Item {
        width: 300; height: 40
        enabled: false
        DSButton { objectName: "insideDisabled"; text: "Retry" }
    }
    Text { objectName: "dimmedNote"; text: "Nothing to generate yet"; enabled: false }
}
)";

TEST_F(QuickItemAccessibleView, AControlDrawnDisabledReadsDisabledAndFocusableAndAnEnabledOneDoesNot)
{
    load(kControls);
    const struct {
        const char *name;
        bool disabled;
    } cases[] = {
        { "approve", false },
        { "later", true },
        { "generate", true },
        { "sounds", false },
        { "lockedSounds", true },
        { "lockedCheck", true },
        { "lockedField", true },
        // Disabled by the part it sits in.
        { "insideDisabled", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface *iface = accessible(c.name);
        ASSERT_TRUE(iface);
        const QAccessible::State state = iface->state();
        EXPECT_EQ(bool(state.disabled), c.disabled);
        if (c.disabled) {
            EXPECT_TRUE(state.focusable) << "an unavailable control is still one a reader can reach";
        }
        // What Qt Quick said of it stays: its name, and its actions while it can be used.
        EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty());
    }
    // Text is not a control: dimmed, it still reads as text, not as something unavailable.
    QAccessibleInterface *note = accessible("dimmedNote");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->role(), QAccessible::StaticText);
    EXPECT_FALSE(note->state().disabled);

    // The state follows the control's: enabled, "Generate Report" reads as available.
    QAccessibleInterface *generate = accessible("generate");
    ASSERT_TRUE(generate);
    harness.root()->setProperty("canGenerate", true);
    EXPECT_FALSE(generate->state().disabled);
    harness.root()->setProperty("canGenerate", false);
    EXPECT_TRUE(generate->state().disabled);
}

TEST_F(QuickItemAccessibleView, StaticTextGivesItsCharactersThroughItsTextInterface)
{
    load(R"(
import QtQuick
Column {
    width: 320
    Text { objectName: "title"; text: "Texting Analytics"; textFormat: Text.PlainText }
    Text { objectName: "styled"; text: "Turn on <b>Full Disk Access</b> &amp; restart"; textFormat: Text.StyledText }
    Text { objectName: "auto"; text: "Read <i>only</i> what you approve" }
    Text { objectName: "literal"; text: "a <b> stays"; textFormat: Text.PlainText }
    Text { objectName: "spoken"; text: "3"; Accessible.role: Accessible.StaticText; Accessible.name: "3 drafts" }
    Row {
        objectName: "chip"
        Accessible.role: Accessible.StaticText
        Accessible.name: "Loading older messages"
        Text { text: "Loading older messages…" }
    }
}
)");
    const struct {
        const char *name;
        QString characters;
    } cases[] = {
        { "title", QStringLiteral("Texting Analytics") },
        // What is drawn, without the markup that draws it.
        { "styled", QStringLiteral("Turn on Full Disk Access & restart") },
        { "auto", QStringLiteral("Read only what you approve") },
        { "literal", QStringLiteral("a <b> stays") },
        // A Text reads what it draws even when its name says more.
        { "spoken", QStringLiteral("3") },
        // Something else that reads as static text reads its name.
        { "chip", QStringLiteral("Loading older messages") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface *iface = accessible(c.name);
        ASSERT_TRUE(iface);
        EXPECT_EQ(iface->role(), QAccessible::StaticText);
        QAccessibleTextInterface *text = iface->textInterface();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->characterCount(), c.characters.size());
        EXPECT_EQ(text->text(0, text->characterCount()), c.characters);
        EXPECT_EQ(text->text(0, -1), c.characters) << "-1 reads to the end";
        EXPECT_EQ(text->selectionCount(), 0);
    }

    QAccessibleTextInterface *title = accessible("title")->textInterface();
    ASSERT_TRUE(title);
    const struct {
        int start, end;
        QString text;
    } ranges[] = {
        { 0, 7, QStringLiteral("Texting") },
        { 8, 17, QStringLiteral("Analytics") },
        { -5, 3, QStringLiteral("Tex") },
        { 14, 99, QStringLiteral("ics") },
        { 9, 4, QString() },
    };
    for (const auto &r : ranges)
        EXPECT_EQ(title->text(r.start, r.end), r.text) << r.start << ".." << r.end;
    // Words as a reader moves by them.
    int start = -1;
    int end = -1;
    EXPECT_EQ(title->textAtOffset(10, QAccessible::WordBoundary, &start, &end), QStringLiteral("Analytics"));
    EXPECT_EQ(start, 8);
    EXPECT_EQ(end, 17);

    // The characters follow the text.
    harness.find(QStringLiteral("title"))->setProperty("text", QStringLiteral("Birthdays"));
    EXPECT_EQ(title->text(0, -1), QStringLiteral("Birthdays"));
}

} // namespace
} // namespace zarvo
