/*
 * Puts a message bubble from a QML scene in front of synthesized pointer input, then checks it
 * through its properties, its named child items and grabbed pixels. Each test builds a BubbleHost,
 * which loads an inline scene, finds the bubble and its menu model there, and sets message,
 * platform and appearance before showing the view. From there a test fills the model, clicks,
 * hovers, or hands the bubble a changed message and shows it again. Effects that may arrive later
 * are awaited with eventually, while the day change runs on a virtual clock.
 */
#include "TranscriptViewSupport.h"

#include "core/RelativeTimeTicker.h"
#include "design/BubbleContextMenuModel.h"
#include "design/BubbleShape.h"
#include "design/TranscriptVariants.h"
#include "support/Eventually.h"
#include "support/VirtualScheduler.h"

#include <QPainterPathStroker>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// BubbleHost finds the bubble and the model by these objectName values, so they must stay in step
// with the lookups. The model starts empty, and a test that wants a menu has to fill it. The width
// of 520 is relied on further down: the gutter click at x = 510 and the trailing-edge check both
// assume it.
const QByteArray kBubbleHost = R"(
import QtQuick
import Zarvo.Design
Rectangle {
    width: 520; height: 260
    color: Appearance.palette.g100
    BubbleContextMenuModel { id: entries; objectName: "entries" }
    ContextBubbleView { objectName: "bubble"; y: 20; width: 520; contextMenuItems: entries }
}
)";

// A host that hands the bubble its entries only when the menu is asked for.
const QByteArray kLazyMenuHost = R"(
import QtQuick
import Zarvo.Design
Rectangle {
    width: 520; height: 260
    property var offered: []
    property int asked: 0
    BubbleContextMenuModel { id: entries; objectName: "entries" }
    ContextBubbleView {
        objectName: "bubble"; y: 20; width: 520; contextMenuItems: entries
        onMenuRequested: { parent.asked += 1; entries.setEntries(parent.offered) }
    }
}
)";

// A bubble under its day's separator, as a transcript draws them.
const QByteArray kSeparatedBubbleHost = R"(
import QtQuick
import Zarvo.Design
Rectangle {
    width: 520; height: 300
    color: Appearance.palette.g100
    BubbleContextMenuModel { id: entries; objectName: "entries" }
    TranscriptDateSeparator { objectName: "separator"; width: 520; date: new Date("2026-03-12T09:05:00Z") }
    ContextBubbleView { objectName: "bubble"; y: 60; width: 520; contextMenuItems: entries }
}
)";

// The send time is the same instant as the separator's date in kSeparatedBubbleHost, so bubble and
// separator pass into a new day together.
ContextMessage textMessage(
    bool fromMe, const QString &body = QStringLiteral("See you at the station at nine"))
{
    ContextMessage m;
    m.from_me = fromMe;
    m.sender_name = QStringLiteral("Ada");
    m.sender_handle = QStringLiteral("+15550100");
    m.body = body;
    m.sent_at = QStringLiteral("2026-03-12T09:05:00Z");
    return m;
}

// Bundles one loaded scene with shortcuts into it. The bubble and entries pointers are borrowed
// from the scene that the harness loaded, so they must not be used after the host is gone.
class BubbleHost {
public:
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed load
    // is recorded with ADD_FAILURE and leaves loaded false with bubble and entries null. A test
    // must therefore assert on loaded before it touches either pointer.
    explicit BubbleHost(const ContextMessage &message, const QString &platform = QStringLiteral("imessage"),
        const char *appearance = "light", const QByteArray &hostSource = kBubbleHost)
    {
        loaded = harness.loadInline(hostSource);
        if (!loaded) {
            ADD_FAILURE() << harness.lastError().toStdString();
            return;
        }
        harness.setAppearance(QString::fromLatin1(appearance));
        bubble = harness.find(QStringLiteral("bubble"));
        // The search starts at the root because the model is a sibling of the bubble in the host
        // scenes, not a child of it.
        entries = harness.root()->findChild<BubbleContextMenuModel *>(QStringLiteral("entries"));
        bubble->setProperty("message", TranscriptVariants::toVariant(message));
        bubble->setProperty("platform", platform);
        // Showing comes last, so the bubble already has its message, platform and appearance when
        // the view appears.
        harness.show();
    }

    // Searches all QObject descendants of the bubble by name and gives null when there is no
    // match, so a part that may not exist yet needs a check before use.
    QQuickItem *item(const char *name) const
    {
        return bubble->findChild<QQuickItem *>(QString::fromLatin1(name));
    }
    QObject *menu() const { return bubble->findChild<QObject *>(QStringLiteral("bubbleMenu")); }
    bool menuOpen() const { return bubble->property("menuOpen").toBool(); }
    // Closing is requested by method name and may take several turns of the event loop, hence the
    // wait for menuOpen to drop. The result of the wait is discarded, so this helper reports no
    // failure itself.
    void closeMenu() const
    {
        QMetaObject::invokeMethod(menu(), "close");
        (void)eventually([&] { return !menuOpen(); });
    }
    // Worked out afresh on each call from the current size of the text item, so it stays right
    // after the message or the layout changes.
    QPoint textCentre() const
    {
        const QQuickItem *text = item("bubbleText");
        return scenePoint(text, QPointF(text->width() / 2, text->height() / 2));
    }

    // Members are built in this order and destroyed in reverse, so the services exist before the
    // harness and outlast it.
    FakeTranscriptServices services;
    ViewHarness harness;
    bool loaded = false;
    QQuickItem *bubble = nullptr;
    BubbleContextMenuModel *entries = nullptr;
};

} // namespace

// A transcript left open past midnight words its days from the new one: "Today" becomes
// "Yesterday", and a bubble's time alone gains its date. Within a day the beat announces nothing.
TEST(ContextBubbleView, TheDayWordsAndTheTimeTagTurnWithTheDayWhileTheTranscriptIsShown)
{
    VirtualScheduler scheduler(QDateTime(QDate(2026, 3, 12), QTime(23, 59), Qt::UTC));
    RelativeTimeTicker ticker(scheduler);
    BubbleHost host(textMessage(false), QStringLiteral("imessage"), "light", kSeparatedBubbleHost);
    ASSERT_TRUE(host.loaded);
    TranscriptWidgets *widgets = TranscriptWidgets::instance();
    widgets->setFixedNow({});
    widgets->followRelativeTimes(&ticker);
    QQuickItem *day = host.harness.find(QStringLiteral("separatorDay"));
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->property("text").toString(), QStringLiteral("Today"));
    // The message was sent at 09:05 UTC and should read 9:05 AM, so this holds only while times
    // are shown in UTC and in the 12-hour form.
    EXPECT_EQ(host.bubble->property("timeText").toString(), QStringLiteral("9:05 AM"));
    // The spy is attached after the set-up, so it counts only changes caused by the advances
    // below.
    QSignalSpy now(widgets, &TranscriptWidgets::nowChanged);

    // From 23:59:00 this step reaches 23:59:30, still 12 March. The next 30 s land on 00:00:00 of
    // 13 March, and the final 60 s on 00:01:00 of that same day, so only the middle step may emit
    // nowChanged.
    scheduler.advance(30 * 1000);
    EXPECT_TRUE(now.isEmpty()) << "the same day";
    scheduler.advance(30 * 1000);
    EXPECT_EQ(now.size(), 1);
    EXPECT_EQ(day->property("text").toString(), QStringLiteral("Yesterday"));
    EXPECT_EQ(host.bubble->property("timeText").toString(), QStringLiteral("Mar 12, 9:05 AM"));
    scheduler.advance(60 * 1000);
    EXPECT_EQ(now.size(), 1) << "told once a day";
    // The widgets object comes from instance() and is not owned by this test, while the ticker is
    // a local. Passing null detaches the ticker before it is destroyed.
    widgets->followRelativeTimes(nullptr);
}

TEST(ContextBubbleView, RightClickAndCtrlClickOpenTheMenuAPlainClickDoesNot)
{
    BubbleHost host(textMessage(false));
    ASSERT_TRUE(host.loaded);
    int liked = 0;
    BubbleContextMenuItem like { QStringLiteral("like"), QStringLiteral("Like"),
        BubbleContextMenuItem::Icon::emoji(QString::fromUcs4(U"\U0001F44D")), true, false, [&] { ++liked; } };
    // Two entries go in, yet one bubbleMenuItem is expected below: the separator must not appear
    // under that name.
    host.entries->setItems({ like, BubbleContextMenuItem::separator(QStringLiteral("sep")) });

    struct Case {
        const char *what;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    };
    // Ctrl turns a left click into a menu request even when Shift is held too, while Shift alone
    // does not.
    const Case cases[] = {
        { "plain left click", Qt::LeftButton, Qt::NoModifier, false },
        { "right click", Qt::RightButton, Qt::NoModifier, true },
        { "ctrl+click", Qt::LeftButton, Qt::ControlModifier, true },
        { "ctrl+shift+click", Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, true },
        { "shift+click", Qt::LeftButton, Qt::ShiftModifier, false },
    };
    for (const Case &c : cases) {
        click(host.harness, host.textCentre(), c.button, c.modifiers);
        // Lets pending events run first, so that "did not open" is not merely "has not opened
        // yet".
        QTest::qWait(0);
        EXPECT_EQ(host.menuOpen(), c.opens) << c.what;
        // Each row must start with the menu closed; one left open would spoil the next row that
        // expects none, and could take its click.
        if (host.menuOpen())
            host.closeMenu();
    }

    // The gutter beside the bubble is outside its area.
    click(host.harness, QPoint(510, host.textCentre().y()), Qt::RightButton);
    // The point x = 510 is inside the 520-wide bubble item but to the right of the short incoming
    // text, which starts at the left edge. It shows that the drawn bubble answers the click, not
    // the whole row.
    EXPECT_FALSE(host.menuOpen()) << "right click beside the bubble";

    // Choosing an entry runs its action once; the emoji leads the title.
    click(host.harness, host.textCentre(), Qt::RightButton);
    ASSERT_TRUE(host.menuOpen());
    QList<QQuickItem *> items;
    // The search covers the view's whole content item, since the entries of an open menu need not
    // sit below the bubble in the item tree.
    items = itemsNamed(host.harness.view().contentItem(), QStringLiteral("bubbleMenuItem"));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->property("text").toString(), QString::fromUcs4(U"\U0001F44D  Like"));
    // The click point is computed from the entry's size, so the entry must be visible and laid out
    // before its centre means anything.
    ASSERT_TRUE(eventually([&] { return items[0]->isVisible() && items[0]->height() > 0; }));
    const QPoint at = scenePoint(items[0], QPointF(items[0]->width() / 2, items[0]->height() / 2));
    (void)host.harness.grab(); // lets the menu's first frame render before it is clicked
    click(host.harness, at);
    // The action and the closing of the menu may both come after the click has returned, so each
    // is awaited.
    EXPECT_TRUE(eventually([&] { return liked == 1; }));
    EXPECT_TRUE(eventually([&] { return !host.menuOpen(); }));
}

TEST(ContextBubbleView, NoEntriesNoMenu)
{
    BubbleHost host(textMessage(true));
    ASSERT_TRUE(host.loaded);
    // Both gestures that open a filled menu are tried against the model as it was loaded, with
    // nothing in it.
    for (const auto &[button, modifiers] :
        { std::pair { Qt::RightButton, Qt::KeyboardModifiers(Qt::NoModifier) },
            std::pair { Qt::LeftButton, Qt::KeyboardModifiers(Qt::ControlModifier) } }) {
        click(host.harness, host.textCentre(), button, modifiers);
        QTest::qWait(0);
        EXPECT_FALSE(host.menuOpen());
    }
}

TEST(ContextBubbleView, AnEmbedderMayFillTheMenuAsItOpens)
{
    BubbleHost host(textMessage(false), QStringLiteral("imessage"), "light", kLazyMenuHost);
    ASSERT_TRUE(host.loaded);
    QObject *root = host.harness.root();

    // A press is handled as it is delivered: the count is set when the click returns.
    click(host.harness, host.textCentre());
    EXPECT_EQ(root->property("asked").toInt(), 0) << "a plain click asks for no menu";

    // The request is made even though the model is empty, and whether to open is settled only
    // after the handler has run. Checking for entries before asking would keep a lazily filled
    // menu shut.
    click(host.harness, host.textCentre(), Qt::RightButton);
    EXPECT_EQ(root->property("asked").toInt(), 1);
    EXPECT_FALSE(host.menuOpen()) << "asked, and still no entries: no menu";

    // The handler reads offered at the moment of the request, so setting it between two clicks is
    // enough for the second one to find an entry.
    root->setProperty("offered",
        QVariantList { QVariantMap { { QStringLiteral("id"), QStringLiteral("like") },
            { QStringLiteral("title"), QStringLiteral("Like") }, { QStringLiteral("enabled"), true } } });
    click(host.harness, host.textCentre(), Qt::RightButton);
    EXPECT_EQ(root->property("asked").toInt(), 2);
    EXPECT_TRUE(eventually([&] { return host.menuOpen(); })) << "the entries given as it opens are shown";
}

TEST(ContextBubbleView, TheTimeTagIsMadeOnTheFirstHoverAndShowsAfterItsDelay)
{
    BubbleHost host(textMessage(false));
    ASSERT_TRUE(host.loaded);
    // Looks the tag up again on every call, because it does not exist until the pointer first
    // reaches the bubble.
    const auto tag = [&] { return host.bubble->findChild<QObject *>(QStringLiteral("bubbleTimeTag")); };
    EXPECT_EQ(tag(), nullptr) << "no tag before the pointer comes by";
    // Two moves to neighbouring points give the scene a real movement within the bubble, not just
    // a single jump onto it.
    QTest::mouseMove(&host.harness.view(), host.textCentre() - QPoint(1, 1));
    QTest::mouseMove(&host.harness.view(), host.textCentre());
    ASSERT_TRUE(eventually([&] { return tag() != nullptr; }));
    EXPECT_FALSE(tag()->property("opened").toBool()) << "not at once: the tag waits for its delay";
    EXPECT_TRUE(eventually([&] { return tag()->property("opened").toBool(); }));
    EXPECT_FALSE(tag()->property("text").toString().isEmpty());
    // This point is near the bottom left of the scene, below the bubble. The tag is expected to
    // hide and not to be destroyed, since the next line still looks it up and reads its visible
    // property.
    QTest::mouseMove(&host.harness.view(), QPoint(2, 250));
    EXPECT_TRUE(eventually([&] { return !tag()->property("visible").toBool(); }));
}

TEST(ContextBubbleView, BubbleColoursInLightAndDark)
{
    struct Case {
        const char *what;
        bool fromMe;
        const char *platform;
        const char *appearance;
        QRgb fill; // 0 for the gradient
    };
    const Case cases[] = {
        { "incoming iMessage light", false, "imessage", "light", 0xFFE9E9EB },
        { "incoming iMessage dark", false, "imessage", "dark", 0xFF3B3B3D },
        { "incoming WhatsApp light", false, "whatsapp", "light", 0xFFF1F4F8 },
        { "incoming WhatsApp dark", false, "whatsapp", "dark", 0xFF202C33 },
        { "outgoing WhatsApp light", true, "whatsapp", "light", 0xFFD9FDD3 },
        { "outgoing WhatsApp dark", true, "whatsapp", "dark", 0xFF005C4B },
        { "outgoing iMessage light", true, "imessage", "light", 0 },
        { "outgoing iMessage dark", true, "imessage", "dark", 0 },
    };
    for (const Case &c : cases) {
        // A new scene for each row keeps the platform, side and appearance of one row from
        // carrying over into the next.
        BubbleHost host(textMessage(c.fromMe), QString::fromLatin1(c.platform), c.appearance);
        ASSERT_TRUE(host.loaded);
        const QQuickItem *text = host.item("bubbleText");
        ASSERT_TRUE(text && text->isVisible()) << c.what;
        const QImage image = host.harness.grab();
        // Setting this variable keeps the picture of each row for inspection: "incoming iMessage
        // light" is written to /tmp/bubble-incoming-iMessage-light.png.
        if (qEnvironmentVariableIsSet("ZARVO_DUMP_VIEWS"))
            image.save(
                QStringLiteral("/tmp/bubble-%1.png").arg(QString::fromLatin1(c.what).replace(' ', '-')));
        // A point in the padding on the tail side, clear of the text and the corners.
        const double padX = c.fromMe ? text->width() - 9 : 11;
        // An outgoing text item 200 wide is sampled at x = 191, an incoming one at x = 11. The
        // gradient samples sit at mid-width, 2 inside the top and bottom edges.
        const QPoint mid = scenePoint(text, QPointF(padX, text->height() / 2));
        const QPoint top = scenePoint(text, QPointF(text->width() / 2, 2));
        const QPoint bottom = scenePoint(text, QPointF(text->width() / 2, text->height() - 2));
        // Zero can mark the gradient because the flat fills in the table are all non-zero.
        // QColor::name() gives only red, green and blue, so alpha takes no part in the comparison.
        if (c.fill) {
            EXPECT_EQ(QColor(image.pixel(mid)).name(), QColor(c.fill).name()) << c.what;
        } else {
            // A top-to-bottom gradient from #1FA2FF to #0A7CFF.
            const QColor upper(image.pixel(top)), lower(image.pixel(bottom));
            // Both ends of the gradient have full blue, while red falls from 31 to 10 and green
            // from 162 to 124. The samples lie slightly inside the ends, so red is a little off: 2
            // down in a height of 36 shifts it by about 1, well within the tolerance of 6.
            EXPECT_EQ(upper.blue(), 255) << c.what;
            EXPECT_GT(upper.red(), lower.red()) << c.what;
            EXPECT_GT(upper.green(), lower.green()) << c.what;
            EXPECT_NEAR(lower.red(), 0x0A, 6) << c.what;
            EXPECT_NEAR(upper.red(), 0x1F, 6) << c.what;
        }
    }
}

TEST(ContextBubbleView, TheTextBubbleIsCutWithTheSharedOutlineAndItsTailOnTheSendersSide)
{
    for (const bool fromMe : { false, true }) {
        BubbleHost host(textMessage(fromMe), QStringLiteral("whatsapp"), "dark");
        ASSERT_TRUE(host.loaded);
        const QQuickItem *text = host.item("bubbleText");
        const QQuickItem *surface = host.item("bubbleSurface");
        ASSERT_TRUE(surface && surface->isVisible());
        EXPECT_EQ(surface->property("tail").toString(),
            fromMe ? QStringLiteral("outgoing") : QStringLiteral("incoming"));
        // Outline and probes share the text item's own coordinates; scenePoint converts a probe
        // only when its pixel is read. The outline is computed for the size the text really took,
        // so no font size is assumed.
        const QRectF rect(0, 0, text->width(), text->height());
        const QPainterPath outline
            = BubbleShape::path(rect, fromMe ? BubbleTail::outgoing : BubbleTail::incoming, 18);
        const QImage image = host.harness.grab();
        const QColor fill = fromMe ? QColor(0x00, 0x5C, 0x4B) : QColor(0x20, 0x2C, 0x33);
        // The tail tip beside the body, the far bottom corner, and the gutter above the tail.
        const double w = rect.width(), h = rect.height();
        // With a width of 200 and a height of 40 the probes are (2.5, 37), (197.5, 37), (2.5, 6)
        // and (197.5, 6), so both sides are tested near the tail and near the top.
        const QPointF probes[] = { { 2.5, h - 3 }, { w - 2.5, h - 3 }, { 2.5, 6 }, { w - 2.5, 6 } };
        for (const QPointF local : probes) {
            // Only points well inside or well outside the outline, away from its antialiased edge.
            const bool inside = outline.contains(local);
            // A stroke 2.5 wide covers 1.25 on either side of the outline. A probe inside that
            // band is skipped, as its pixel may be a blend of fill and background.
            QPainterPathStroker edge;
            edge.setWidth(2.5);
            if (edge.createStroke(outline).contains(local))
                continue;
            const QColor seen(image.pixel(scenePoint(text, local)));
            // The red and green differences are added and must stay below 12; blue is ignored.
            // Against an outgoing fill of red 0 and green 92, a pixel of 3 and 95 gives 6 and
            // counts as filled.
            const bool filled = qAbs(seen.red() - fill.red()) + qAbs(seen.green() - fill.green()) < 12;
            EXPECT_EQ(filled, inside)
                << (fromMe ? "outgoing " : "incoming ") << local.x() << "," << local.y();
        }
        // The loop only shows that pixels and outline agree, which a shape without a tail could
        // also satisfy. This checks that the outline itself reaches the sender's side.
        EXPECT_TRUE(outline.contains(QPointF(fromMe ? w - 2.5 : 2.5, h - 3)))
            << "the tail reaches into the gutter";
    }
}

TEST(ContextBubbleView, LayoutOfSenderTimeReceiptAndReactions)
{
    ContextMessage m = textMessage(false);
    MessageReaction love;
    love.kind = MessageReaction::Kind::Loved;
    m.reactions = { love, love };
    BubbleHost host(m, QStringLiteral("whatsapp"));
    ASSERT_TRUE(host.loaded);
    host.bubble->setProperty("showSender", true);
    host.bubble->setProperty("showTimestamp", true);
    host.bubble->setProperty("receipt",
        QVariantMap { { QStringLiteral("kind"), QStringLiteral("text") },
            { QStringLiteral("text"), QStringLiteral("Read 9:06 AM") } });
    host.harness.show();

    EXPECT_TRUE(host.item("bubbleSender")->isVisible());
    EXPECT_EQ(host.item("bubbleSender")->property("text").toString(), QStringLiteral("Ada"));
    EXPECT_TRUE(host.item("bubbleTimeLine")->isVisible());
    EXPECT_FALSE(host.item("bubbleTimeTicks")->isVisible()) << "incoming messages have no ticks";
    EXPECT_TRUE(host.item("bubbleReceipt")->isVisible());

    // Reactions sit over 12 pt of space above the bubble, past its top-right corner.
    const QQuickItem *stack = host.item("bubbleStack");
    const QQuickItem *reactions = host.item("bubbleReactions");
    const QQuickItem *text = host.item("bubbleText");
    EXPECT_DOUBLE_EQ(text->mapToItem(stack, QPointF(0, 0)).y(), 12);
    EXPECT_DOUBLE_EQ(reactions->y(), 0);
    // The badges end 8 past the right edge of the stack: in a stack 200 wide, a row of badges 40
    // wide starts at x = 168.
    EXPECT_DOUBLE_EQ(reactions->x() + reactions->width(), stack->width() + 8);

    // The incoming bubble hugs the leading edge; an outgoing one the trailing edge.
    EXPECT_NEAR(text->mapToScene(QPointF(0, 0)).x(), 0, 0.5);
    m.from_me = true;
    // Changing m does nothing to the bubble until it is converted and set again. The item pointers
    // taken above are used again below, so the bubble has to update these items in place.
    host.bubble->setProperty("message", TranscriptVariants::toVariant(m));
    host.harness.show();
    EXPECT_FALSE(host.item("bubbleSender")->isVisible()) << "own messages carry no sender";
    EXPECT_TRUE(host.item("bubbleTimeTicks")->isVisible()) << "own WhatsApp messages carry ticks";
    // The trailing edge is the 520 width of the scene, with half a unit allowed for rounding. The
    // badges change sides as well, starting 8 before the left edge of the stack.
    EXPECT_NEAR(text->mapToScene(QPointF(text->width(), 0)).x(), 520, 0.5);
    EXPECT_DOUBLE_EQ(reactions->x(), -8);
}

// A message of only spaces or line breaks was still sent: it draws a (blank) bubble of its own
// height instead of looking missing.
TEST(ContextBubbleView, ABlankBodyStillDrawsItsBubble)
{
    for (const char *body : { "   ", "\n\n" }) {
        SCOPED_TRACE(body);
        BubbleHost host(textMessage(false, QString::fromLatin1(body)));
        ASSERT_TRUE(host.loaded);
        const QQuickItem *text = host.item("bubbleText");
        ASSERT_TRUE(text);
        EXPECT_TRUE(text->isVisible());
        // These are loose lower bounds that rule out a collapsed bubble without fixing any font's
        // exact metrics.
        EXPECT_GT(text->height(), 16);
        EXPECT_GT(text->width(), 30);
    }
}

TEST(ContextBubbleView, AttachmentsOnlyAndVideoCards)
{
    ContextMessage m = textMessage(false, QString());
    MessageAttachmentRef file;
    file.name = QStringLiteral("Plan.pdf");
    file.byteCount = 1'234'567;
    m.attachments = { file };
    BubbleHost host(m);
    ASSERT_TRUE(host.loaded);
    EXPECT_FALSE(host.item("bubbleText")->isVisible()) << "no body, no text bubble";
    EXPECT_EQ(itemsNamed(host.bubble, QStringLiteral("bubbleAttachment")).size(), 1);

    // A photo as the Messages database keeps it: the placeholder character stands for the file.
    m.body = QStringLiteral("\uFFFC");
    host.bubble->setProperty("message", TranscriptVariants::toVariant(m));
    host.harness.show();
    EXPECT_FALSE(host.item("bubbleText")->isVisible()) << "a placeholder alone draws no text bubble";
    EXPECT_EQ(itemsNamed(host.bubble, QStringLiteral("bubbleAttachment")).size(), 1);

    // The placeholder and the space before it are both expected to go, leaving "From the beach" as
    // the body.
    m.body = QStringLiteral("From the beach \uFFFC");
    host.bubble->setProperty("message", TranscriptVariants::toVariant(m));
    host.harness.show();
    EXPECT_TRUE(host.item("bubbleText")->isVisible());
    EXPECT_EQ(host.item("bubbleBody")->property("text").toString(), QStringLiteral("From the beach"));

    // The host name is in capitals to show that it is matched regardless of case. Of the two links
    // only the first is a video, so one card is expected, and the text bubble stays.
    m.body = QStringLiteral("WATCH https://YOUTU.BE/dQw4w9WgXcQ and https://example.org");
    host.bubble->setProperty("message", TranscriptVariants::toVariant(m));
    host.harness.show();
    EXPECT_TRUE(host.item("bubbleText")->isVisible());
    EXPECT_EQ(itemsNamed(host.bubble, QStringLiteral("bubbleVideoCard")).size(), 1);
}

} // namespace zarvo
