// The integrity rules of Draft: what may leave this computer, and whether a schedule approval
// is genuine.
#include "core/AppStoragePaths.h"
#include "core/CanonicalJoin.h"
#include "core/Crypto.h"
#include "core/DeviceIdentity.h"
#include "core/IsoDate.h"
#include "models/Draft.h"
#include "platform/PlatformWording.h"

#include <QDir>
#include <QRegularExpression>

namespace zarvo {

namespace {

// The refusal sentences in attachmentReviewIssue spell out these limits as 10, 100 MB and 250 MB,
// so change both together.
constexpr qsizetype kMaxAttachments = 10;
constexpr qint64 kMaxAttachmentBytes = 104857600; // 100 MiB
constexpr qint64 kMaxTotalAttachmentBytes = 262144000; // 250 MiB

// The number is counted from 1, as the user sees it, and the ending brings its own leading space:
// 2 and " exceeds the 100 MB limit." give "Attachment 2 exceeds the 100 MB limit."
QString numbered(qsizetype number, const char *ending)
{
    return QStringLiteral("Attachment ") + QString::number(number) + QString::fromUtf8(ending);
}

// Upper-case digits are refused although they name the same hash: the fingerprint enters the
// payload digest as text, where another spelling would give another digest.
bool isLowerHexSha256(const std::optional<QString> &text)
{
    if (!text || text->size() != 64)
        return false;
    for (QChar c : *text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

// Needs asset_id to be set, as it is dereferenced below; attachmentReviewIssue checks that first.
// The comparison is on path text alone and does not touch the disk.
bool isInManagedStorage(const DraftAttachment &attachment, const QString &ownerFolder)
{
    const QString expanded = AppStoragePaths::expandTilde(attachment.path);
    if (!expanded.startsWith(QLatin1Char('/')))
        return false;
    // Cleaned before it is split, so ".." steps are resolved first: "/a/b/../c/x" is judged as
    // file "x" in folder "/a/c".
    const QString normalised = QDir::cleanPath(expanded);
    const qsizetype slash = normalised.lastIndexOf(QLatin1Char('/'));
    // The folder must equal the owner folder, not merely start with it, so a file in a subfolder
    // is refused too. A slash at position 0 means a file directly under the root.
    if (slash <= 0 || normalised.left(slash) != ownerFolder)
        return false;
    return DraftAttachment::isManagedFileName(normalised.mid(slash + 1), *attachment.asset_id);
}

} // namespace

// A chat GUID that is empty or only white space counts as none. The platform test matters because
// group details on a WhatsApp draft must not bring the extra digest elements.
bool Draft::isPendingIMessageGroup() const
{
    return effectivePlatform() == Platform::IMessage && imessage_group
        && imessage_group->chat_guid.value_or(QString()).trimmed().isEmpty();
}

QString Draft::approvalRecipient() const
{
    return imessage_group ? imessage_group->canonicalRecipient() : to_handle;
}

QString Draft::deliveryPayloadDigest() const
{
    // The order and spelling of these elements are part of the digest. Changing either alters the
    // digest of existing drafts, and with it the message their stored approval tags were computed
    // over.
    QStringList elements {
        QString::fromLatin1(kDeliveryPayloadVersionTag),
        id,
        effectivePlatform() == Platform::WhatsApp ? QStringLiteral("whatsapp") : QStringLiteral("imessage"),
        approvalRecipient(),
        body,
        quoted_message_id.value_or(QString()),
        scheduled_send_at.value_or(QString()),
    };
    // No list and an empty list both add just "0", as they deliver the same thing. With two
    // attachments the digest covers 7 + 1 + 12 = 20 elements. An absent byte count is written as
    // "-1", which keeps it apart from a real count of 0.
    const QList<DraftAttachment> parts = attachments.value_or(QList<DraftAttachment>());
    elements.append(QString::number(parts.size()));
    for (const DraftAttachment &a : parts) {
        elements << a.asset_id.value_or(QString()) << a.path << a.filename.value_or(QString())
                 << a.mime_type.value_or(QString()) << QString::number(a.byte_count.value_or(-1))
                 << a.sha256.value_or(QString());
    }
    // A group chat that does not exist yet is found or made from its participants exactly as
    // written, while the canonical recipient keeps only their contact keys (the last ten digits
    // of a number): another country code, or another person with the same key, must change the
    // digest too. Only these drafts get the extra elements, so every other digest, and the one
    // the WhatsApp service computes, stays as it was.
    if (isPendingIMessageGroup()) {
        // The count goes before the handles: a group of three adds five elements, the tag, "3" and
        // the three handles in stored order, so reordering them changes the digest as well.
        elements << QString::fromLatin1(kPendingGroupParticipantsTag)
                 << QString::number(imessage_group->participant_handles.size());
        elements += imessage_group->participant_handles;
    }
    return Crypto::sha256Hex(CanonicalJoin::join(elements));
}

// Faults of the whole draft are reported before those of single files, and files are checked in
// list order, so the user gets one sentence at a time. Later checks rely on earlier ones having
// passed.
std::optional<QString> Draft::attachmentReviewIssue() const
{
    if (!attachments || attachments->isEmpty())
        return std::nullopt;
    if (attachments->size() > kMaxAttachments)
        return QStringLiteral(
            "This draft has more than 10 attachments. Re-stage it with fewer files before sending.");
    // The id becomes a folder name in the path built below. An id of ".." would clean to the
    // platform's own folder, and one with a slash would name some other depth.
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..")
        || id.contains(QLatin1Char('/')))
        return QStringLiteral("This draft has an invalid attachment owner. Re-stage it before sending.");

    const QString hidden
        = QString::fromLatin1(effectivePlatform() == Platform::WhatsApp ? AppStoragePaths::kPeltaFolder
                                                                        : AppStoragePaths::kOrrinFolder);
    // Cleaned like the attachment paths it is compared with, so that equal folders are equal
    // texts.
    const QString ownerFolder = QDir::cleanPath(AppStoragePaths::storageRoot() + QLatin1Char('/') + hidden
        + QStringLiteral("/draft-attachments/") + id);

    // Accepts UUIDs of versions 1 to 5 with the standard variant (8, 9, a or b opening the fourth
    // group), in either case. Again \z keeps out a trailing newline.
    static const QRegularExpression uuid(QStringLiteral(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[1-5][0-9a-fA-F]{3}-[89abAB][0-9a-fA-F]{3}-[0-9a-fA-F]{12}\\z"));
    qint64 total = 0;
    for (qsizetype i = 0; i < attachments->size(); ++i) {
        const DraftAttachment &a = attachments->at(i);
        const qsizetype number = i + 1;
        if (!a.asset_id || !uuid.match(*a.asset_id).hasMatch())
            return numbered(number, " is missing its managed asset ID. Re-stage this draft before sending.");
        if (!isLowerHexSha256(a.sha256))
            return numbered(
                number, " is missing a valid SHA-256 fingerprint. Re-stage this draft before sending.");
        // A count of 0 is accepted; only absent and negative ones are refused, so the total below
        // can only grow.
        if (!a.byte_count || *a.byte_count < 0)
            return numbered(number, " is missing a valid byte count. Re-stage this draft before sending.");
        if (*a.byte_count > kMaxAttachmentBytes)
            return numbered(number, " exceeds the 100 MB limit. Re-stage it with a smaller file.");
        // The addition stores its sum in total and reports overflow, so it must come before the
        // comparison. Single files within their limit can still fail here: two of 104857600 bytes
        // make 209715200 and pass, a third makes 314572800 and does not.
        if (__builtin_add_overflow(total, *a.byte_count, &total) || total > kMaxTotalAttachmentBytes)
            return QStringLiteral(
                "This draft's attachments exceed the 250 MB limit. Re-stage it with fewer or smaller files.");
        // Comes after the asset id check, since isInManagedStorage dereferences that id.
        if (!isInManagedStorage(a, ownerFolder))
            return numbered(number, " is outside this draft's managed storage. Re-stage it before sending.");
    }
    return std::nullopt;
}

// A draft that names no computer may go out from any. Once one is named, each doubt refuses:
// sending needs a readable assignment and a valid local id that equals it.
std::optional<QString> Draft::executorRefusal(const std::optional<QString> &localDeviceID) const
{
    if (!relay_executor)
        return std::nullopt;
    const QString executor = relay_executor->trimmed();
    // A blank assignment is refused rather than read as none, because something was written there
    // and it cannot be told which computer was meant.
    if (executor.isEmpty() || !DeviceIdentity::isValidDeviceID(executor))
        return PlatformWording::draftAssignmentUnreadable();
    if (!localDeviceID || !DeviceIdentity::isValidDeviceID(*localDeviceID))
        return PlatformWording::draftAssignmentUnconfirmed();
    if (executor == *localDeviceID)
        return std::nullopt;
    return PlatformWording::draftSendsFromAnotherComputer();
}

// Markers are appended in a fixed order, since the scope is compared as part of a signed text. A
// plain draft gives "zarvo-schedule/v1"; one to be sent now from computer X gives
// "zarvo-schedule/v1;send-now;executor=X". An override_send of false adds nothing, just like an
// absent one.
QString Draft::scheduleApprovalScopeForDraft() const
{
    QString scope = QString::fromLatin1(kScheduleApprovalScope);
    if (override_send == true)
        scope += QString::fromLatin1(kScheduleOverrideMarker);
    const QString executor = relay_executor.value_or(QString()).trimmed();
    return executor.isEmpty() ? scope : scope + QString::fromLatin1(kScheduleExecutorMarker) + executor;
}

// Built afresh from the current fields on each call. The body, the attachments and the schedule
// time come in through the digest, so editing one of them after approval yields a different
// message, which the old tag was not computed over.
QString Draft::scheduleApprovalMessage() const
{
    return QString::fromUtf8(CanonicalJoin::join(
        { id, approvalRecipient(), deliveryPayloadDigest(), scheduleApprovalScopeForDraft() }));
}

bool Draft::isScheduleAuthenticallyApproved(const ApprovalVerifier &verifier) const
{
    // Absent and false both stop here, before any digest is computed. True is not enough by
    // itself, because other processes can write the flag into the file; the tag has to agree as
    // well.
    if (schedule_approved != true)
        return false;
    return verifier.isApproved(schedule_approval_tag, scheduleApprovalMessage());
}

std::optional<QDateTime> Draft::parseISO(QStringView text)
{
    return IsoDate::parse(text);
}

} // namespace zarvo
