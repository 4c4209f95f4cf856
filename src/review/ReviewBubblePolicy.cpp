/*
 * Turns a staged draft into the decisions and wording its review bubble needs: whether a hold
 * approves or sends, how long it lasts, what the bubble and a screen reader say, and which
 * attachment file may be opened. The schedule predicates at the top feed nearly all of the
 * wording, so labels, prompts and status lines branch on the same conditions. No state is kept
 * between calls; results come from the arguments, except that opening an attachment also inspects
 * the file system. Callers pass in `approved` already decided, and nothing here works it out from
 * the draft.
 */
#include "review/ReviewBubblePolicy.h"

#include "core/AppStoragePaths.h"
#include "design/Formatters.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <sys/stat.h>

namespace zarvo::ReviewBubblePolicy {

namespace {

// The range 0x0A to 0x0D takes in line feed, vertical tab, form feed and carriage return; the
// others are next line, line separator and paragraph separator. All fit in one UTF-16 unit, so
// testing single QChars misses none of them.
bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// An unset attachment list counts as zero. The functions that index into `draft.attachments` rely
// on this: an index below the count proves that the list exists.
int attachmentCount(const Draft &draft)
{
    return draft.attachments ? int(draft.attachments->size()) : 0;
}

QString nameOr(const std::optional<QString> &name)
{
    return name && !name->isEmpty() ? *name : QStringLiteral("attachment");
}

// lstat() that a path is of the wanted kind itself, not a link to one.
bool isPlainOfKind(const QString &path, mode_t kind)
{
    // lstat() refuses to follow only the last component of the path. Links in the folders above it
    // go unnoticed here, which is why openableAttachmentPath() also compares canonical paths.
    struct stat st { };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return (st.st_mode & S_IFMT) == kind;
}

// The position after each character of the text, as the user sees characters.
QList<qsizetype> characterEnds(const QString &text)
{
    // The stored ends are UTF-16 offsets, not character numbers. For "e", a combining accent and
    // "x" the list is 2, 3: two characters, the first ending after two units. The finder returns
    // -1 past the last boundary, which stops the loop, and an empty text gives an empty list.
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary())
        ends.append(next);
    return ends;
}

} // namespace

// Only the presence of the value counts. A send time that does not parse still makes the draft
// scheduled, so code that shows the date has to handle a failed parse itself.
bool isScheduled(const Draft &draft)
{
    return draft.scheduled_send_at.has_value();
}
bool isSent(const Draft &draft)
{
    return draft.sent_at.has_value();
}
bool hasPendingSchedule(const Draft &draft)
{
    return isScheduled(draft) && !isSent(draft);
}
// With isQueued() this splits the pending drafts in two. At most one of them is true, and both are
// false for a draft that is unscheduled or already sent, whatever `approved` says.
bool needsScheduleApproval(const Draft &draft, bool approved)
{
    return hasPendingSchedule(draft) && !approved;
}
bool isQueued(const Draft &draft, bool approved)
{
    return hasPendingSchedule(draft) && approved;
}
// Here the draft's stored approval flag is compared, not a verified approval, so a flag that flips
// on a pending schedule forces a new review even if it would not verify. On a draft with no
// pending schedule the flag is ignored, as it cannot change what a hold does.
bool needsReviewAgain(const Draft &seen, const Draft &fresh)
{
    // Any change of the approval flag counts: the review may end otherwise.
    const auto flagged = [](const Draft &d) { return hasPendingSchedule(d) && d.schedule_approved == true; };
    return seen.deliveryPayloadDigest() != fresh.deliveryPayloadDigest()
        || seen.recipientDisplayName() != fresh.recipientDisplayName()
        || hasPendingSchedule(seen) != hasPendingSchedule(fresh) || flagged(seen) != flagged(fresh)
        || isSent(seen) != isSent(fresh);
}
bool hasText(const Draft &draft)
{
    return !draft.body.trimmed().isEmpty();
}

qint64 holdDurationMs(const Draft &draft)
{
    // The field must hold true to get the longer hold; unset and false both give 1000 ms.
    return draft.induced_by_unknown_contact == true ? kInducedHoldMs : kHoldMs;
}

bool shouldConstrainBubbleWidth(const QString &body)
{
    // size() counts UTF-16 units, not visible characters: 48 units without a line break stay
    // unconstrained, 49 do not, and an emoji outside the basic plane uses up two.
    if (body.size() > kConstrainChars)
        return true;
    return std::any_of(body.begin(), body.end(), isLineBreak);
}

QString reviewBubbleText(const Draft &draft)
{
    if (hasText(draft))
        return draft.body;
    const int n = attachmentCount(draft);
    return n == 1 ? QStringLiteral("1 staged attachment") : QStringLiteral("%1 staged attachments").arg(n);
}

// The word and the joined names go into one arg() call, which fills both places in a single pass.
// A file name containing "%2" or "%3" is therefore spoken as it is, where chained calls could
// replace part of it.
QString attachmentAccessibilityLabel(const Draft &draft)
{
    const int n = attachmentCount(draft);
    const QString word = n == 1 ? QStringLiteral("attachment") : QStringLiteral("attachments");
    QStringList names;
    if (draft.attachments) {
        for (const auto &a : *draft.attachments)
            names.append(nameOr(a.filename));
    }
    const QString joined = names.join(QStringLiteral(", "));
    if (hasText(draft))
        return QStringLiteral("%1 %2, sent before the text: %3").arg(n).arg(word, joined);
    return QStringLiteral("Attachment-only draft with %1 %2; no text follows: %3").arg(n).arg(word, joined);
}

QString accessibilitySendLabel(const Draft &draft, bool approved)
{
    QString prefix = QStringLiteral("Staged draft.");
    QString suffix = QStringLiteral(" Press and hold to send.");
    if (needsScheduleApproval(draft, approved)) {
        prefix = QStringLiteral("Scheduled draft.");
        suffix = QStringLiteral(" Press and hold to approve and queue.");
    } else if (isQueued(draft, approved)) {
        prefix = QStringLiteral("Queued scheduled message.");
        suffix = QStringLiteral(" Press and hold to send now.");
    }
    // The attachment sentence brings its own leading space and full stop, while the suffix starts
    // with a space. One file a.pdf with text reads "Staged draft. 1 attachment, sent before the
    // text: a.pdf. Press and hold to send."
    const QString attachments = attachmentCount(draft) == 0
        ? QString()
        : QLatin1Char(' ') + attachmentAccessibilityLabel(draft) + u'.';
    return prefix + attachments + suffix;
}

QString accessibilityContent(const Draft &draft, bool approved, const Formatters &formatters)
{
    QStringList parts { QStringLiteral("To ") + draft.recipientDisplayName() };
    if (hasText(draft)) {
        // Length is measured in user-perceived characters. With 300 of them, ends.at(199) is the
        // offset just after the 200th, so the cut never splits an emoji or an accented letter.
        // That index exists because this branch has more than 280 entries; kSpokenStartChars must
        // stay no larger than kSpokenTextChars. The body is the last argument filled in, so
        // percent signs in it are left alone.
        const QList<qsizetype> ends = characterEnds(draft.body);
        if (ends.size() <= kSpokenTextChars)
            parts.append(QStringLiteral("Text: ") + draft.body);
        else
            parts.append(QStringLiteral("Text of %1 characters, beginning: %2…")
                             .arg(ends.size())
                             .arg(draft.body.left(ends.at(kSpokenStartChars - 1))));
    }
    const int n = attachmentCount(draft);
    for (int i = 0; i < n; ++i)
        parts.append(QStringLiteral("Attachment %1 of %2: %3")
                         .arg(i + 1)
                         .arg(n)
                         .arg(nameOr(draft.attachments->at(i).filename)));
    parts.append(QStringLiteral("Drafted ") + relativeStagedAt(draft, formatters));
    if (hasPendingSchedule(draft)) {
        // A send time that does not parse is left out rather than spoken raw.
        if (const auto date = Draft::parseISO(*draft.scheduled_send_at))
            parts.append(scheduleStatus(approved, *date, formatters));
    }
    // Sentences one after another: a part that already ends a sentence takes no second stop.
    QString spoken;
    for (const QString &part : std::as_const(parts)) {
        if (!spoken.isEmpty()) {
            const QChar last = spoken.back();
            spoken += last == u'.' || last == u'!' || last == u'?' || last == u'…' ? QStringLiteral(" ")
                                                                                   : QStringLiteral(". ");
        }
        spoken += part;
    }
    return spoken;
}

// A queued draft also gets "Send", since holding it sends at once instead of approving.
QString accessibilityActionName(const Draft &draft, bool approved)
{
    return needsScheduleApproval(draft, approved) ? QStringLiteral("Approve") : QStringLiteral("Send");
}

QString holdLabel(const QString &reason)
{
    if (reason == u"quiet_hours")
        return QStringLiteral("Held: quiet hours");
    if (reason == u"stale")
        return QStringLiteral("Held: past date");
    if (reason == u"needs_approval")
        return QStringLiteral("Needs approval");
    if (reason == u"send_failed")
        return QStringLiteral("Held: send failed");
    // An unknown reason still reads as held, so a new reason code shows a generic label until it
    // is added above.
    return QStringLiteral("Held");
}

QString holdLabels(const QStringList &reasons)
{
    QStringList labels;
    for (const QString &reason : reasons)
        labels << holdLabel(reason);
    return labels.join(QStringLiteral(" \u00B7 "));
}

QString scheduleStatus(bool approved, const QDateTime &date, const Formatters &formatters)
{
    // The instant is moved to the formatters' zone before printing, so day and hour follow that
    // zone and not the one stored in `date`. AP selects the 12-hour clock.
    const QString formatted
        = formatters.locale().toString(date.toTimeZone(formatters.zone()), QStringLiteral("MMM d, h:mmAP"));
    return approved ? QStringLiteral("Sending on ") + formatted
                    : QStringLiteral("Press to approve to send on ") + formatted;
}

QString holdPrompt(const Draft &draft, bool approved)
{
    return needsScheduleApproval(draft, approved) ? QStringLiteral("Keep holding to approve...")
                                                  : QStringLiteral("Keep holding to send...");
}

// The order of the tests matters. Sending wins over everything, then holding, then the schedule.
// Once the first holding test has passed, any remaining hold concerns a pending schedule, so
// `approved` alone picks between sending now and approving. A pending draft whose date does not
// parse falls through to its drafting time.
QString statusText(const Draft &draft, StatusInput state, const Formatters &formatters)
{
    if (state.sending)
        return {};
    const bool pending = hasPendingSchedule(draft);
    // Nothing is sent or approved before the hold's end.
    if (state.holding && !pending)
        return QStringLiteral("Keep holding to send...");
    if (state.holding && state.approved)
        return QStringLiteral("Keep holding to send now...");
    if (state.holding)
        return QStringLiteral("Keep holding to approve...");
    if (pending) {
        if (const auto date = Draft::parseISO(*draft.scheduled_send_at))
            return scheduleStatus(state.approved, *date, formatters);
    }
    return QStringLiteral("Drafted ") + relativeStagedAt(draft, formatters);
}

QString relativeStagedAt(const Draft &draft, const Formatters &formatters)
{
    const auto date = Draft::parseISO(draft.staged_at);
    return date ? formatters.relative(*date) : draft.staged_at;
}

QString absoluteStagedAt(const Draft &draft, const Formatters &formatters)
{
    const auto date = Draft::parseISO(draft.staged_at);
    return date ? formatters.dayAndTime(*date) : draft.staged_at;
}

QString quotedAuthor(const QuotedPreview &preview)
{
    if (preview.from_me)
        return QStringLiteral("You");
    return preview.sender_name.value_or(QStringLiteral("Unknown"));
}

// `index` counts from zero but the label from one: index 0 of three reads "Open attachment 1 of
// 3". An index out of range gives an empty label.
QString attachmentEntryLabel(const Draft &draft, int index)
{
    const int n = attachmentCount(draft);
    if (index < 0 || index >= n)
        return {};
    return QStringLiteral("Open attachment %1 of %2 for review: %3")
        .arg(index + 1)
        .arg(n)
        .arg(nameOr(draft.attachments->at(index).filename));
}

std::optional<QString> openableAttachmentPath(const Draft &draft, int index)
{
    if (index < 0 || index >= attachmentCount(draft) || draft.attachmentReviewIssue())
        return std::nullopt;
    const QString hidden = QString::fromLatin1(draft.effectivePlatform() == Platform::WhatsApp
            ? AppStoragePaths::kPeltaFolder
            : AppStoragePaths::kOrrinFolder);
    // Used twice: on the storage root as configured and later on its canonical form, so both
    // comparisons expect the same place below the root.
    const QString managedTail = u'/' + hidden + QStringLiteral("/draft-attachments/") + draft.id;
    const QString folder = QDir::cleanPath(AppStoragePaths::storageRoot() + managedTail);
    const QString path = QDir::cleanPath(AppStoragePaths::expandTilde(draft.attachments->at(index).path));
    // The file must be a direct child. Cleaning has already resolved "..", so "sub/../a.png" under
    // the folder passes as "a.png", while "sub/a.png" has another parent and is refused.
    if (QFileInfo(path).absolutePath() != folder)
        return std::nullopt;
    // Neither the folder nor the file may be a link, and nothing above them may lead elsewhere.
    if (!isPlainOfKind(folder, S_IFDIR) || !isPlainOfKind(path, S_IFREG))
        return std::nullopt;
    // The storage home itself may sit behind a link; nothing inside it may.
    const QString canonicalRoot = QFileInfo(AppStoragePaths::storageRoot()).canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath() resolves links and is empty for a path that does not exist, hence the
    // empty checks first. A link at any level between root and folder makes the canonical folder
    // differ from the canonical root plus the tail.
    if (canonicalFolder.isEmpty() || canonicalRoot.isEmpty()
        || canonicalFolder != QDir::cleanPath(canonicalRoot + managedTail)
        || QFileInfo(path).canonicalFilePath() != canonicalFolder + u'/' + QFileInfo(path).fileName())
        return std::nullopt;
    return path;
}

} // namespace zarvo::ReviewBubblePolicy
