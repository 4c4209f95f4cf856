/*
 * Checks how a draft's delivery record and the trust placed in it become a standing: a kind, an
 * optional refusal to send, a notice and a status label. Two small builders make drafts and
 * records in memory, and the tests pass them with a trust value to DraftDeliveryStanding::of. The
 * first test walks a table of iMessage cases, and the second covers drafts whose record must be
 * ignored. Nothing is sent and no attachment file is created, so the paths are only placeholders.
 */
#include "drafts/DraftDeliveryStanding.h"

#include "drafts/IMessageDeliveryPlan.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

using Kind = DraftDeliveryStanding::Kind;
using Trust = DeliveryRecordTrust;

Draft draftOf(int attachments, std::optional<DraftDeliveryProgress> record, const QString &body = "On my way")
{
    Draft draft;
    draft.id = "standing-1";
    draft.to_handle = "+15551230001";
    draft.body = body;
    // With a count of zero the attachments field is left untouched instead of being set to an
    // empty list, so text-only cases use the draft's default state.
    if (attachments > 0) {
        draft.attachments = QList<DraftAttachment>();
        for (int i = 0; i < attachments; ++i) {
            DraftAttachment a;
            a.path = QString("/tmp/attachments/%1.jpg").arg(i);
            draft.attachments->append(a);
        }
    }
    draft.delivery_progress = std::move(record);
    return draft;
}

// The count is signed and not checked against any draft, which lets the table build records that
// can't fit, such as -1 or 3 for a draft with two attachments.
DraftDeliveryProgress record(qint64 count, bool body, std::optional<QString> part = std::nullopt)
{
    DraftDeliveryProgress r;
    r.completed_attachment_count = count;
    r.body_sent = body;
    r.ambiguous_part = std::move(part);
    return r;
}

// What a draft's record means, for each way its trust was judged: whether a send is refused and
// with which sentence, and what the bubble says.
TEST(DraftDeliveryStanding, EachRecordAndTrustGivesItsStanding)
{
    const QString notOurs = QString::fromLatin1(DraftDeliveryStanding::kNotOurs);
    const QString doesNotFit = QString::fromLatin1(DraftDeliveryStanding::kDoesNotFit);
    // Parts are numbered from zero and the body comes last. With three attachments, a count of 1
    // and attachment:1 unclear, attachment:0 is sent, attachment:1 is in doubt, and attachment:2
    // and the body remain. The same unclear part in a foreign record still names the part in the
    // refusal, but the notice is the general one. A record that doesn't fit is reported as such
    // even when it is foreign.
    const struct {
        const char *name;
        Draft draft;
        Trust trust;
        Kind kind;
        std::optional<QString> refusal;
        QString notice; // empty: none; else the start of the notice
    } cases[] = {
        { "no record", draftOf(2, std::nullopt), Trust::Own, Kind::Clear, std::nullopt, "" },
        { "no record where this run wrote one", draftOf(2, std::nullopt), Trust::Contradicted,
            Kind::Unconfirmed, notOurs, notOurs },
        { "own record, nothing sent", draftOf(2, record(0, false)), Trust::Own, Kind::Clear, std::nullopt,
            "" },
        { "a client's record that claims nothing", draftOf(2, record(0, false)), Trust::Foreign, Kind::Clear,
            std::nullopt, "" },
        { "a client's record that claims an attachment", draftOf(2, record(1, false)), Trust::Foreign,
            Kind::Unconfirmed, notOurs, notOurs },
        { "a client's record that claims the text", draftOf(0, record(0, true)), Trust::Foreign,
            Kind::Unconfirmed, notOurs, notOurs },
        { "a client's unclear part", draftOf(2, record(1, false, "attachment:1")), Trust::Foreign,
            Kind::Unconfirmed, IMessageDeliveryPlan::cannotSafelyRetry(QStringLiteral("attachment:1")),
            notOurs },
        { "an older own record put back", draftOf(2, record(1, false)), Trust::Contradicted,
            Kind::Unconfirmed, notOurs, notOurs },
        { "more attachments counted than there are", draftOf(2, record(3, false)), Trust::Own,
            Kind::DoesNotFit, doesNotFit, doesNotFit },
        { "fewer than none counted", draftOf(2, record(-1, false)), Trust::Own, Kind::DoesNotFit, doesNotFit,
            doesNotFit },
        { "a blank unclear part", draftOf(2, record(0, false, "  ")), Trust::Foreign, Kind::DoesNotFit,
            doesNotFit, doesNotFit },
        { "own record, middle attachment unclear", draftOf(3, record(1, false, "attachment:1")), Trust::Own,
            Kind::Unclear, IMessageDeliveryPlan::cannotSafelyRetry(QStringLiteral("attachment:1")),
            "Zarvo stopped while sending this draft and can't tell whether attachment:1 was delivered. "
            "Already "
            "sent: attachment:0. Unclear: attachment:1. Not sent: attachment:2, body. Check the "
            "conversation, then "
            "discard this draft and restage only what is missing." },
        { "own record, one attachment sent", draftOf(2, record(1, false)), Trust::Own, Kind::PartlySent,
            std::nullopt,
            "Part of this draft was sent before. Already sent: attachment:0. Not sent: attachment:1, body. "
            "Sending it sends only what was not sent." },
        { "own record, every part sent", draftOf(1, record(1, true)), Trust::Own, Kind::PartlySent,
            std::nullopt, "Every part of this draft was sent before. Sending it only records it as sent." },
    };
    for (const auto &c : cases) {
        // A failed EXPECT doesn't end the loop, so the trace is what ties each failure to its row.
        SCOPED_TRACE(c.name);
        const DraftDeliveryStanding standing = DraftDeliveryStanding::of(c.draft, c.trust);
        EXPECT_EQ(standing.kind, c.kind);
        EXPECT_EQ(standing.refusal, c.refusal);
        // A notice alone doesn't block: partly sent drafts carry one and may still be sent.
        EXPECT_EQ(standing.blocksSending(), c.refusal.has_value());
        // The notice is compared whole, so a change of wording must be made in the table too.
        EXPECT_EQ(standing.notice, c.notice) << standing.notice.toStdString();
        EXPECT_EQ(standing.statusLabel.isEmpty(), c.kind == Kind::Clear);
    }
}

// Drafts the application keeps no record for, or that are done with, are never held back by one.
TEST(DraftDeliveryStanding, WhatsAppAndSentDraftsAreClear)
{
    // This record claims the text and also marks it unclear, so a clear standing can't come from
    // an empty record.
    Draft whatsApp = draftOf(0, record(0, true, "body"));
    whatsApp.platform = Platform::WhatsApp;
    Draft sent = draftOf(1, record(1, false, "body"));
    sent.sent_at = "2026-06-01T12:00:00.000Z";
    for (const Draft &draft : { whatsApp, sent }) {
        // Comparing with a default standing under each trust value shows that trust plays no part
        // for these drafts.
        for (const Trust trust : { Trust::Own, Trust::Foreign, Trust::Contradicted })
            EXPECT_EQ(DraftDeliveryStanding::of(draft, trust), DraftDeliveryStanding {});
    }
}

} // namespace
