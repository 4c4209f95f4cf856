/*
 * Checks the words a draft bubble shows and speaks, and the rule for when its attachment may be
 * opened. The text tests are tables: each case reshapes a fresh draft, passes it to the
 * ReviewBubblePolicy functions and compares the exact string, with a virtual clock and fixed
 * locale and time zone where dates appear. The attachment tests lay out real files and links under
 * a temporary home, run a ReviewBubbleModel over them and read back from a fake opener which URLs
 * it was asked to open. The last test drives the same path through the QML bubble with a mouse
 * click.
 */
#include "review/ReviewBubbleModel.h"
#include "review/ReviewBubblePolicy.h"

#include "core/AppStoragePaths.h"
#include "design/Formatters.h"
#include "design/ViewHarness.h"
#include "platform/FakeUrlOpener.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

using namespace zarvo;
namespace P = zarvo::ReviewBubblePolicy;

namespace {

// Noon UTC, two hours after baseDraft was staged, which is where "2 hr. ago" in the spoken text
// comes from. Moving this instant or the staged time changes the expected strings below.
const QDateTime kFacesNow(QDate(2026, 6, 1), QTime(12, 0, 0), Qt::UTC);
// Serves as both the file name in managedPath and the asset_id in withAttachment, so the path and
// the record agree.
const QString kAsset = QStringLiteral("6f1c2e0a-3b4d-4e5f-8a9b-0c1d2e3f4a5b");
// Carried by drafts from withAttachment. Clearing this one field is enough to give such a draft a
// review issue.
const QString kSha = QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

// The plain state that cases start from: text only, with no schedule, no sent time and no
// attachments. A case sets just the fields it is about.
Draft baseDraft()
{
    Draft d;
    d.id = QStringLiteral("d1");
    d.to_handle = QStringLiteral("+12125550143");
    d.body = QStringLiteral("See you at 6");
    d.staged_at = QStringLiteral("2026-06-01T10:00:00.000Z");
    return d;
}

// For the label tests, which read the name and need no file at the path. The optional lets a case
// tell a missing name from an empty one; both are expected to read as "attachment".
DraftAttachment named(std::optional<QString> filename)
{
    DraftAttachment a;
    a.path = QStringLiteral("/nowhere/x.png");
    a.filename = std::move(filename);
    return a;
}

struct StatusCase {
    const char *name;
    std::function<void(Draft &)> shape;
    P::StatusInput state;
    // Null stands for the ordinary "Drafted ..." line, while an empty string means that no text is
    // shown at all.
    const char *expected;
};

// Fixes which state wins. A hold replaces the resting text, sending blanks the line even while
// held, and a schedule counts only while the draft is unsent and its time can be read.
TEST(ReviewBubbleFacesTest, StatusLine)
{
    VirtualScheduler clock { kFacesNow };
    Formatters formatters(clock, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc());
    // Built with the same formatter the policy receives, so this test does not depend on how the
    // locale words a relative time.
    const QString drafted
        = QStringLiteral("Drafted ") + formatters.relative(*Draft::parseISO(baseDraft().staged_at));
    // An empty relative time would shrink the expected line to "Drafted " on both sides, and the
    // comparisons would still pass.
    ASSERT_FALSE(formatters.relative(*Draft::parseISO(baseDraft().staged_at)).isEmpty());
    // The flag in the file is only a claim; `approved` in the state says whether it verifies.
    auto scheduled = [](bool flagged) {
        // The flag is captured by value because the returned lambda runs long after this call's
        // parameter is gone.
        return [flagged](Draft &d) {
            d.scheduled_send_at = QStringLiteral("2026-06-02T21:30:00.000Z");
            if (flagged)
                d.schedule_approved = true;
        };
    };
    // With a sent time the schedule no longer matters: the line and the hold text are those of an
    // unscheduled draft.
    auto sentScheduled = [](Draft &d) {
        d.scheduled_send_at = QStringLiteral("2026-06-02T21:30:00.000Z");
        d.sent_at = QStringLiteral("2026-06-01T11:00:00.000Z");
    };
    // The values are positional: sending, held, approval verified. Reordering the struct's members
    // would change what these cases mean without a compile error.
    const P::StatusInput held { false, true, false };
    const P::StatusInput approved { false, false, true };
    const P::StatusInput approvedHeld { false, true, true };
    // The send time 21:30 UTC reads as 9:30PM because the formatters run in UTC. The two
    // unreadable times differ: a bad send time is treated as no schedule, whereas a bad staged
    // time is repeated as written after "Drafted".
    const StatusCase cases[] = {
        { "waiting", [](Draft &) {}, {}, nullptr },
        { "held: nothing is sent before the hold's end", [](Draft &) {}, held, "Keep holding to send..." },
        { "sending (a spinner stands there)", [](Draft &) {}, { true, true, false }, "" },
        { "needs approval", scheduled(false), {}, "Press to approve to send on Jun 2, 9:30PM" },
        { "needs approval, held", scheduled(false), held, "Keep holding to approve..." },
        { "flagged in the file, approval does not verify", scheduled(true), {},
            "Press to approve to send on Jun 2, 9:30PM" },
        { "flagged in the file, approval does not verify, held", scheduled(true), held,
            "Keep holding to approve..." },
        { "queued", scheduled(true), approved, "Sending on Jun 2, 9:30PM" },
        { "queued, held", scheduled(true), approvedHeld, "Keep holding to send now..." },
        { "scheduled but already sent", sentScheduled, {}, nullptr },
        { "scheduled but already sent, held", sentScheduled, held, "Keep holding to send..." },
        { "unreadable send time", [](Draft &d) { d.scheduled_send_at = QStringLiteral("tomorrow"); }, {},
            nullptr },
        { "unreadable staged time", [](Draft &d) { d.staged_at = QStringLiteral("last tuesday"); }, {},
            "Drafted last tuesday" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new draft for each case, so fields set by one shape cannot leak into the next.
        Draft d = baseDraft();
        c.shape(d);
        const QString expected = c.expected ? QString::fromUtf8(c.expected) : drafted;
        EXPECT_EQ(P::statusText(d, c.state, formatters), expected);
    }
}

// The tooltip names nearby days by their relative words, reckoned in the formatters' time zone
// (New York here, four hours behind UTC in June, where it is 8:00 AM on June 1).
TEST(ReviewBubbleFacesTest, StagedAtTooltip)
{
    VirtualScheduler clock { kFacesNow };
    Formatters formatters(clock, QLocale(QLocale::English, QLocale::UnitedStates),
        QTimeZone(QByteArrayLiteral("America/New_York")));
    // Worked example: 02:00 UTC on June 1 less four hours is 10:00 PM on May 31, so it reads
    // "Yesterday" although the UTC date is today. The December case is five hours behind, outside
    // daylight saving time, so 20:05 becomes 3:05 PM. Only the days next to today get a word; May
    // 30 keeps its full date, and unreadable input comes back unchanged.
    const struct {
        const char *name;
        const char *stagedAt;
        const char *expected;
    } cases[] = {
        { "earlier today", "2026-06-01T10:00:00.000Z", "Today at 6:00 AM" },
        { "yesterday evening", "2026-05-31T23:30:00Z", "Yesterday at 7:30 PM" },
        { "yesterday by the local day, today by UTC", "2026-06-01T02:00:00.000Z", "Yesterday at 10:00 PM" },
        { "tomorrow (a clock ahead of this one)", "2026-06-02T13:15:00.000Z", "Tomorrow at 9:15 AM" },
        { "two days ago keeps its date", "2026-05-30T16:00:00.000Z", "May 30, 2026 at 12:00 PM" },
        { "another year", "2025-12-24T20:05:00.000Z", "Dec 24, 2025 at 3:05 PM" },
        { "unreadable", "last tuesday", "last tuesday" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Draft d = baseDraft();
        d.staged_at = QString::fromUtf8(c.stagedAt);
        EXPECT_EQ(P::absoluteStagedAt(d, formatters), QString::fromUtf8(c.expected));
    }
}

// Reasons match exactly, including case and the underscore. Whatever is not recognised, the empty
// string included, falls back to a bare "Held" instead of showing the raw code.
TEST(ReviewBubbleFacesTest, HoldReasonLabels)
{
    const std::pair<const char *, const char *> cases[] = {
        { "quiet_hours", "Held: quiet hours" },
        { "stale", "Held: past date" },
        { "needs_approval", "Needs approval" },
        { "send_failed", "Held: send failed" },
        { "QUIET_HOURS", "Held" },
        { "", "Held" },
        { "quiet hours", "Held" },
    };
    for (const auto &[reason, label] : cases)
        EXPECT_EQ(P::holdLabel(QString::fromUtf8(reason)), QString::fromUtf8(label)) << reason;
    // Labels are joined in the order the reasons are given, not sorted.
    EXPECT_EQ(P::holdLabels({ QStringLiteral("needs_approval"), QStringLiteral("quiet_hours") }),
        QString::fromUtf8("Needs approval \u00B7 Held: quiet hours"));
    // No reasons means no text, unlike a single empty reason, which gives "Held".
    EXPECT_EQ(P::holdLabels({}), QString());
}

struct LabelCase {
    const char *name;
    std::function<void(Draft &)> shape;
    // Passed to the policy beside the draft, whose own schedule_approved flag may say something
    // else.
    bool approved; // the schedule's approval verifies
    const char *label;
    const char *action;
    const char *bubbleText;
};

// Both the label and the action follow one decision: "Approve" while the draft is scheduled,
// unsent and its approval does not verify, otherwise "Send". The bubble text depends on the draft
// alone.
TEST(ReviewBubbleFacesTest, AccessibilityLabelsAndBubbleText)
{
    // The attachment wording depends on whether text follows: with text the attachments are "sent
    // before the text", without it the draft is "Attachment-only". Counts take the singular only
    // for one, so an empty draft shows "0 staged attachments", while its label then mentions no
    // attachments.
    const LabelCase cases[] = {
        { "plain", [](Draft &) {}, false, "Staged draft. Press and hold to send.", "Send", "See you at 6" },
        { "needs approval", [](Draft &d) { d.scheduled_send_at = QStringLiteral("2026-06-02T21:30:00Z"); },
            false, "Scheduled draft. Press and hold to approve and queue.", "Approve", "See you at 6" },
        { "queued",
            [](Draft &d) {
                d.scheduled_send_at = QStringLiteral("2026-06-02T21:30:00Z");
                d.schedule_approved = true;
            },
            true, "Queued scheduled message. Press and hold to send now.", "Send", "See you at 6" },
        { "flagged in the file, approval does not verify",
            [](Draft &d) {
                d.scheduled_send_at = QStringLiteral("2026-06-02T21:30:00Z");
                // Same draft as the queued case; only the verified argument differs, and it alone
                // turns "Send" back into "Approve".
                d.schedule_approved = true;
            },
            false, "Scheduled draft. Press and hold to approve and queue.", "Approve", "See you at 6" },
        { "scheduled and sent",
            [](Draft &d) {
                d.scheduled_send_at = QStringLiteral("2026-06-02T21:30:00Z");
                d.sent_at = QStringLiteral("2026-06-01T11:00:00Z");
            },
            false, "Staged draft. Press and hold to send.", "Send", "See you at 6" },
        { "text and an unnamed attachment",
            [](Draft &d) { d.attachments = QList<DraftAttachment> { named(std::nullopt) }; }, false,
            "Staged draft. 1 attachment, sent before the text: attachment. Press and hold to send.", "Send",
            "See you at 6" },
        { "white space and two attachments",
            [](Draft &d) {
                // A body of nothing but white space counts as no text, so the bubble shows the
                // attachment count instead of a blank.
                d.body = QStringLiteral(" \n\t ");
                d.attachments = QList<DraftAttachment> { named(QStringLiteral("map.png")), named(QString()) };
            },
            false,
            "Staged draft. Attachment-only draft with 2 attachments; no text follows: map.png, attachment. "
            "Press "
            "and hold to send.",
            "Send", "2 staged attachments" },
        { "one attachment, no text, needs approval",
            [](Draft &d) {
                d.body.clear();
                d.scheduled_send_at = QStringLiteral("2026-06-02T21:30:00Z");
                d.attachments = QList<DraftAttachment> { named(QStringLiteral("a.pdf")) };
            },
            false,
            "Scheduled draft. Attachment-only draft with 1 attachment; no text follows: a.pdf. Press and "
            "hold to "
            "approve and queue.",
            "Approve", "1 staged attachment" },
        { "no text, no attachments", [](Draft &d) { d.body.clear(); }, false,
            "Staged draft. Press and hold to send.", "Send", "0 staged attachments" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Draft d = baseDraft();
        c.shape(d);
        EXPECT_EQ(P::accessibilitySendLabel(d, c.approved), QString::fromUtf8(c.label));
        EXPECT_EQ(P::accessibilityActionName(d, c.approved), QString::fromUtf8(c.action));
        EXPECT_EQ(P::reviewBubbleText(d), QString::fromUtf8(c.bubbleText));
    }
}

// What a reader hears of the draft: recipient, the words (a long text as its start and its
// length in characters as they show, an emoji counting once), each attachment and its age.
TEST(ReviewBubbleFacesTest, TheSpokenContentSaysWhatWouldBeSent)
{
    const VirtualScheduler clock(kFacesNow);
    const Formatters formatters(clock, QLocale(QLocale::English), QTimeZone::utc());
    // The thumb and its skin tone are two code points and four UTF-16 units, so counting with
    // QString::size() would reach the limit four times too early.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"); // one thumb, one character
    struct Case {
        const char *name;
        std::function<void(Draft &)> shape;
        QString expected;
    };
    // At kSpokenTextChars characters the text is read whole. One more switches to the announced
    // length followed by the first kSpokenStartChars characters, where the ellipsis takes the
    // place of the full stop. The body "%1 and %2" guards the way the sentence is put together: a
    // later QString::arg call on text already inserted would replace those markers.
    const Case cases[] = {
        { "plain", [](Draft &) {}, QStringLiteral("To +12125550143. Text: See you at 6. Drafted 2 hr. ago") },
        { "a name and two attachments",
            [](Draft &d) {
                d.to_handle_name = QStringLiteral("Ava Thompson");
                d.attachments
                    = QList<DraftAttachment> { named(QStringLiteral("map.png")), named(std::nullopt) };
            },
            QStringLiteral(
                "To Ava Thompson. Text: See you at 6. Attachment 1 of 2: map.png. Attachment 2 of 2: "
                "attachment. Drafted 2 hr. ago") },
        { "only an attachment",
            [](Draft &d) {
                // A blank body drops the "Text:" part altogether instead of announcing an empty
                // one.
                d.body = QStringLiteral("  ");
                d.attachments = QList<DraftAttachment> { named(QStringLiteral("a.pdf")) };
            },
            QStringLiteral("To +12125550143. Attachment 1 of 1: a.pdf. Drafted 2 hr. ago") },
        { "exactly as long as is read whole", [&](Draft &d) { d.body = emoji.repeated(P::kSpokenTextChars); },
            QStringLiteral("To +12125550143. Text: ") + emoji.repeated(P::kSpokenTextChars)
                + QStringLiteral(". Drafted 2 hr. ago") },
        { "longer: its start and its length",
            [&](Draft &d) { d.body = emoji.repeated(P::kSpokenTextChars + 1); },
            QStringLiteral("To +12125550143. Text of %1 characters, beginning: ").arg(P::kSpokenTextChars + 1)
                + emoji.repeated(P::kSpokenStartChars) + QStringLiteral("… Drafted 2 hr. ago") },
        { "a text that ends its sentence takes no second stop",
            [](Draft &d) { d.body = QStringLiteral("I'll bring dessert too!"); },
            QStringLiteral("To +12125550143. Text: I'll bring dessert too! Drafted 2 hr. ago") },
        { "a text that looks like a placeholder stays as written",
            [](Draft &d) { d.body = QStringLiteral("%1 and %2"); },
            QStringLiteral("To +12125550143. Text: %1 and %2. Drafted 2 hr. ago") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Draft d = baseDraft();
        c.shape(d);
        EXPECT_EQ(P::accessibilityContent(d, false, formatters), c.expected);
    }
}

// The limit is inclusive: 48 characters stay unconstrained and 49 do not. A line break constrains
// even a two-character text, and the carriage return, U+2028 and U+0085 count as breaks just as
// the newline does; a tab does not.
TEST(ReviewBubbleFacesTest, WidthIsConstrainedPastFortyEightCharactersOrAtALineBreak)
{
    const std::pair<QString, bool> cases[] = {
        { QString(48, u'a'), false },
        { QString(49, u'a'), true },
        { QStringLiteral("a\nb"), true },
        { QStringLiteral("a\rb"), true },
        { QStringLiteral("a") + QChar(0x2028), true },
        { QStringLiteral("a") + QChar(0x85), true },
        { QStringLiteral("a\tb"), false },
        { QString(), false },
    };
    for (const auto &[body, constrained] : cases)
        EXPECT_EQ(P::shouldConstrainBubbleWidth(body), constrained) << body.toStdString();
}

// An attachment opens only as the draft's managed snapshot: a regular file directly in the
// draft's own attachment folder, reached through no link, and never for a draft whose
// attachments fail review.
class AttachmentOpeningTest : public ::testing::Test {
protected:
    // The last component is the id that baseDraft gives its drafts. The two must change together,
    // or the snapshot would no longer lie in the draft's own folder.
    QString folder() const { return home.path() + QStringLiteral("/.orrin-mcp/draft-attachments/d1"); }
    QString managedPath() const { return folder() + u'/' + kAsset + QStringLiteral(".png"); }
    // Creates missing parent folders first. A failed ASSERT leaves only this helper, not the test
    // that called it, so the caller carries on with the failure recorded.
    static void writeFile(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("png");
    }
    // Fills in the whole record and leaves only the path to the caller, so cases can vary the
    // location alone. The byte count of 3 matches what writeFile writes.
    Draft withAttachment(const QString &path) const
    {
        Draft d = baseDraft();
        DraftAttachment a;
        a.path = path;
        a.filename = QStringLiteral("map.png");
        a.mime_type = QStringLiteral("image/png");
        a.byte_count = 3;
        a.asset_id = kAsset;
        a.sha256 = kSha;
        d.attachments = QList<DraftAttachment> { a };
        return d;
    }
    // Asks a new model to open one entry and returns the URLs that reached the opener; an empty
    // list means the request was refused. The index is passed on unchecked so that tests can try
    // ones out of range. The model is declared last and so is destroyed before the opener it
    // points to.
    QList<QUrl> open(const Draft &draft, int index = 0)
    {
        FakeUrlOpener opener;
        ReviewBubbleModel::Dependencies deps;
        deps.scheduler = &scheduler;
        deps.urlOpener = &opener;
        ReviewBubbleModel model(deps, draft);
        model.openAttachment(index);
        QList<QUrl> urls;
        for (const auto &o : opener.opened())
            urls.append(o.url);
        return urls;
    }

    // GoogleTest builds a new fixture for each test, so tests do not see each other's files. The
    // link test has to clear up between its own cases.
    TempHome home;
    VirtualScheduler scheduler { kFacesNow };
};

TEST_F(AttachmentOpeningTest, TheManagedSnapshotOpens)
{
    writeFile(managedPath());
    // Shows that the unaltered record has no review issue, so the refusals in the tests below come
    // from the one thing each of them changes.
    ASSERT_FALSE(withAttachment(managedPath()).attachmentReviewIssue());
    EXPECT_EQ(open(withAttachment(managedPath())), QList<QUrl> { QUrl::fromLocalFile(managedPath()) });
    // Only existing entries open.
    EXPECT_TRUE(open(withAttachment(managedPath()), 1).isEmpty());
    EXPECT_TRUE(open(withAttachment(managedPath()), -1).isEmpty());
}

TEST_F(AttachmentOpeningTest, NothingOpensForADraftWithAReviewIssue)
{
    writeFile(managedPath());
    // The file exists and sits in the right place; the missing digest is the only difference from
    // the draft that opens.
    Draft unchecked = withAttachment(managedPath());
    (*unchecked.attachments)[0].sha256.reset();
    ASSERT_TRUE(unchecked.attachmentReviewIssue());
    EXPECT_TRUE(open(unchecked).isEmpty());

    // A file elsewhere with a snapshot's name is a review issue too, and opens nothing.
    const QString elsewhere = home.path() + QStringLiteral("/Downloads/") + kAsset + QStringLiteral(".png");
    // The file is really written, so its absence cannot be why nothing opens.
    writeFile(elsewhere);
    ASSERT_TRUE(withAttachment(elsewhere).attachmentReviewIssue());
    EXPECT_TRUE(open(withAttachment(elsewhere)).isEmpty());
}

TEST_F(AttachmentOpeningTest, NothingOpensThroughALink)
{
    const QString outside = home.path() + QStringLiteral("/outside");
    // Has the snapshot's own name, so once the draft's folder is a link to this one, managedPath
    // leads to an existing regular file. Only noticing the link can then stop it from opening.
    writeFile(outside + u'/' + kAsset + QStringLiteral(".png"));
    // Reached through a link named .png, this shows that the name in the path says nothing about
    // the file behind it.
    writeFile(outside + QStringLiteral("/run.desktop"));

    struct Case {
        const char *name;
        // Kept as a function because each layout must be built after the previous one is cleared
        // away. A failed ASSERT inside leaves only the lambda.
        std::function<void()> arrange;
    };
    const Case cases[] = {
        { "the snapshot is a link to a file elsewhere",
            [&] {
                QDir().mkpath(folder());
                ASSERT_TRUE(QFile::link(outside + QStringLiteral("/run.desktop"), managedPath()));
            } },
        { "the draft's folder is a link",
            [&] {
                // Only the parent is made, since the link has to take the place of the folder
                // itself and QFile::link does not replace an existing entry.
                QDir().mkpath(QFileInfo(folder()).absolutePath());
                ASSERT_TRUE(QFile::link(outside, folder()));
            } },
        { "a folder above it is a link",
            [&] {
                QDir().mkpath(home.path() + QStringLiteral("/.orrin-mcp"));
                QDir().mkpath(outside + QStringLiteral("/d1"));
                // Completes the path behind the linked ancestor, so that managedPath again ends at
                // a real file and only the link two levels above it is wrong.
                writeFile(outside + QStringLiteral("/d1/") + kAsset + QStringLiteral(".png"));
                ASSERT_TRUE(
                    QFile::link(outside, home.path() + QStringLiteral("/.orrin-mcp/draft-attachments")));
            } },
        { "the snapshot is a folder", [&] { QDir().mkpath(managedPath()); } },
        { "the snapshot is missing", [&] { QDir().mkpath(folder()); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Must run before arrange, or leftovers would block the next link. Qt removes links here
        // without following them, so the files in the outside folder remain for later cases.
        QDir(home.path() + QStringLiteral("/.orrin-mcp")).removeRecursively();
        QFile::remove(home.path() + QStringLiteral("/.orrin-mcp"));
        c.arrange();
        // The record passes review in all five cases, so the refusal below comes from what is on
        // disk when the entry is opened.
        EXPECT_FALSE(withAttachment(managedPath()).attachmentReviewIssue());
        EXPECT_TRUE(open(withAttachment(managedPath())).isEmpty());
    }
}

// The attachment entries on the bubble: design-system buttons around the attachment's own view,
// named for accessibility, opening the managed snapshot when pressed. The view is handed a path
// only for a snapshot that may be opened.
TEST_F(AttachmentOpeningTest, EntriesAreButtonsThatOpenTheSnapshot)
{
    writeFile(managedPath());
    FakeUrlOpener opener;
    ReviewBubbleModel::Dependencies deps;
    deps.scheduler = &scheduler;
    deps.urlOpener = &opener;
    ReviewBubbleModel model(deps, withAttachment(managedPath()));

    ViewHarness harness;
    // Set before the QML is loaded, because the binding to bubbleModel is evaluated during
    // loading. The model is declared ahead of the harness and therefore outlives the view bound to
    // it.
    harness.view().engine()->rootContext()->setContextProperty(QStringLiteral("bubbleModel"), &model);
    QString error;
    ASSERT_TRUE(harness.loadInline(R"(
import QtQuick
import Zarvo.Review
Item {
    width: 640; height: 400
    PendingMessageBubble { x: 20; y: 20; width: 600; model: bubbleModel }
})",
        &error))
        << error.toStdString();
    harness.show();
    QQuickItem *entry = harness.find(QStringLiteral("attachmentEntry"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->property("variant").toString(), QStringLiteral("ghost")) << "the design system's button";
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(entry);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Open attachment 1 of 1 for review: map.png"));
    QAccessibleInterface *group
        = QAccessible::queryAccessibleInterface(harness.find(QStringLiteral("attachmentPreviews")));
    ASSERT_TRUE(group);
    // Compared with the policy's own label rather than a literal, so the view has to use that text
    // and not word its own.
    EXPECT_EQ(group->text(QAccessible::Name), P::attachmentAccessibilityLabel(model.draft()));

    QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(entry));
    EXPECT_EQ(opener.opened().size(), 1);
    // value(0) yields a default entry when nothing was opened, so a failed count above leads to a
    // second failure here and not to a read past the end.
    EXPECT_EQ(opener.opened().value(0).url, QUrl::fromLocalFile(managedPath()));

    // A draft whose attachment fails review: the view is given no path at all.
    Draft unchecked = withAttachment(managedPath());
    (*unchecked.attachments)[0].sha256.reset();
    ReviewBubbleModel refused(deps, unchecked);
    // The key must be absent, not merely empty. The name check below matters too: a missing entry
    // would also convert to a map without a path.
    const QVariantMap ref = refused.attachmentRefs().value(0).toMap();
    EXPECT_FALSE(ref.contains(QStringLiteral("path")))
        << ref.value(QStringLiteral("path")).toString().toStdString();
    EXPECT_EQ(ref.value(QStringLiteral("name")).toString(), QStringLiteral("map.png"));
    // The counterpart from the accepted draft: the same key does carry the path there, so its
    // absence above is due to the refusal.
    EXPECT_EQ(
        model.attachmentRefs().value(0).toMap().value(QStringLiteral("path")).toString(), managedPath());
}

} // namespace
