#include "drafts/DraftStore.h"

#include "analytics/AnalyticsClient.h"
#include "drafts/ApprovalAuthenticator.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemorySecretStore.h"
#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zarvo;

namespace {

const QDateTime kNow(QDate(2026, 6, 1), QTime(12, 0, 0, 120), Qt::UTC);

IMessageGroupDraftTarget group(QStringList handles, QStringList names = {})
{
    IMessageGroupDraftTarget target;
    target.participant_handles = std::move(handles);
    target.participant_names = std::move(names);
    return target;
}

// A capture as (event, key=value pairs sorted by key).
std::pair<AnalyticsEvent, QStringList> flatten(const AnalyticsClient::Capture &capture)
{
    QStringList pairs;
    for (const auto &[key, value] : capture.properties)
        pairs.append(key + "=" + (value.text() ? *value.text() : QStringLiteral("?")));
    return { capture.event, pairs };
}

class DraftStoreGroupAndAnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        processes.add(::getpid(), {});
        store = std::make_unique<DraftStore>(scheduler, approvals, processes, home.path());
        ASSERT_TRUE(eventually([&] { return store->loaded(); }));
        analytics.setUserEnabled(true);
    }

    std::vector<std::pair<AnalyticsEvent, QStringList>> captures() const
    {
        std::vector<std::pair<AnalyticsEvent, QStringList>> out;
        for (const auto &capture : analytics.captures())
            out.push_back(flatten(capture));
        return out;
    }

    // Whether a fingerprint of the draft's body is remembered (reading it consumes it).
    bool fingerprintRemembered(const Draft &draft) const
    {
        return AnalyticsClient::consumeEditMagnitude(draft.id, draft.body, analyticsRoot).has_value();
    }

    TempHome home;
    VirtualScheduler scheduler { kNow };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    QString analyticsRoot = home.path() + "/analytics";
    AnalyticsClient analytics { analyticsRoot };
    std::unique_ptr<DraftStore> store;
};

TEST_F(DraftStoreGroupAndAnalyticsTest, GroupDraftIsAddressedToTheGroupAndNamedByItsPeople)
{
    const IMessageGroupDraftTarget target
        = group({ "+1 (212) 555-0143", "sam@example.com" }, { " Ava ", "Sam" });
    const auto created = store->createIMessageGroupDraft(
        target, "  Pickup at 5?  ", std::nullopt, false, std::nullopt, QStringLiteral("babysitter"));
    ASSERT_TRUE(created) << created.error->description().toStdString();
    const Draft &d = *created.value;
    EXPECT_EQ(d.to_handle, "imessage-group-pending:2125550143|sam@example.com");
    EXPECT_EQ(d.to_handle, target.canonicalRecipient());
    EXPECT_EQ(d.to_handle_name, "Ava, Sam");
    EXPECT_EQ(d.imessage_group, target);
    EXPECT_EQ(d.body, "Pickup at 5?");
    EXPECT_EQ(d.staged_at, "2026-06-01T12:00:00.120Z");
    EXPECT_EQ(d.send_service, "iMessage");
    EXPECT_EQ(d.source, "babysitter");
    EXPECT_FALSE(d.in_reply_to_thread_id);
    EXPECT_FALSE(d.platform);
    EXPECT_FALSE(d.schema_version);
    EXPECT_FALSE(d.approval_state);
    ASSERT_TRUE(d.context_diagnostic);
    EXPECT_EQ(d.context_diagnostic->status, "ok");
    EXPECT_EQ(d.context_diagnostic->canonical_recipient, d.to_handle);
    EXPECT_FALSE(d.context_diagnostic->chat_id);
    EXPECT_EQ(d.context_diagnostic->message_count, 0);
    EXPECT_EQ(store->readDraft(d.id), d);
    ASSERT_EQ(store->drafts().size(), 1);

    // An existing chat's GUID names the group instead of its people.
    IMessageGroupDraftTarget known = target;
    known.chat_guid = QStringLiteral(" iMessage;+;chat123 ");
    const auto approved = store->createIMessageGroupDraft(known, "later", kNow.addSecs(7200), true);
    ASSERT_TRUE(approved);
    EXPECT_EQ(approved.value->to_handle, "imessage-group:iMessage;+;chat123");
    EXPECT_EQ(approved.value->schedule_approved, true);
    EXPECT_TRUE(approved.value->isScheduleAuthenticallyApproved(approvals))
        << "the tag covers the group's canonical recipient";
}

TEST_F(DraftStoreGroupAndAnalyticsTest, GroupDraftRefusalsComeBeforeAnyWrite)
{
    struct Case {
        const char *name;
        QStringList handles;
        QString body;
        QString error;
    };
    const Case cases[] = {
        { "one participant", { "+12125550143" }, "hi",
            "Babysitter group texts must include exactly one babysitter and one partner." },
        { "same person twice", { "+12125550143", "(212) 555-0143" }, "hi",
            "Babysitter and partner must be different contacts." },
        { "participant without a handle key", { "+12125550143", "no digits" }, "hi",
            "Every group participant needs a usable Messages handle." },
        { "blank body", { "+12125550143", "sam@example.com" }, " \n ", "Draft new body cannot be empty" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto created = store->createIMessageGroupDraft(group(c.handles), c.body);
        ASSERT_TRUE(created.error);
        EXPECT_EQ(created.error->description(), c.error);
    }
    EXPECT_TRUE(QDir(store->imessageDir()).entryList(QDir::Files).isEmpty());
}

TEST_F(DraftStoreGroupAndAnalyticsTest, CreationsAreCountedAndFingerprinted)
{
    store->setAnalyticsClient(&analytics);
    const auto imessage = store->createIMessageDraft("+12125550143", std::nullopt, std::nullopt, "hi",
        std::nullopt, false, std::nullopt, QStringLiteral("Zarvo UI composer"));
    const auto whatsapp = store->createWhatsAppDraft("15551234567@s.whatsapp.net", std::nullopt, "later",
        kNow.addSecs(7200), true, std::nullopt, QStringLiteral("claude-desktop"));
    const auto grouped = store->createIMessageGroupDraft(
        group({ "+12125550143", "sam@example.com" }), "soon", kNow.addSecs(600));
    ASSERT_TRUE(imessage && whatsapp && grouped);

    using E = AnalyticsEvent;
    const std::vector<std::pair<AnalyticsEvent, QStringList>> expected {
        { E::draftStaged, { "source=ui", "transport=imessage" } },
        { E::draftStaged, { "source=assistant", "transport=whatsapp" } },
        { E::scheduledMessageCreated, { "cadence=one_time", "scheduled_delay_bucket=1h_24h" } },
        { E::draftStaged, { "source=unknown", "transport=imessage" } },
        { E::scheduledMessageCreated, { "cadence=one_time", "scheduled_delay_bucket=lt_1h" } },
    };
    EXPECT_EQ(captures(), expected);
    EXPECT_TRUE(fingerprintRemembered(*imessage.value));
    EXPECT_TRUE(fingerprintRemembered(*whatsapp.value));
    EXPECT_TRUE(fingerprintRemembered(*grouped.value));

    // A refused creation counts nothing.
    analytics.clearCaptures();
    EXPECT_FALSE(store->createIMessageDraft("+12125550143", std::nullopt, std::nullopt, "  "));
    EXPECT_TRUE(captures().empty());
}

TEST_F(DraftStoreGroupAndAnalyticsTest, DiscardForgetsTheFingerprintAndCountsOnlyTheUsersDiscard)
{
    store->setAnalyticsClient(&analytics);
    const auto byUser = store->createWhatsAppDraft("15551234567@s.whatsapp.net", std::nullopt, "one",
        std::nullopt, false, std::nullopt, QStringLiteral("zarvo ui"));
    const auto byAutosave = store->createIMessageDraft("+12125550143", std::nullopt, std::nullopt, "two");
    ASSERT_TRUE(byUser && byAutosave);
    analytics.clearCaptures();

    ASSERT_TRUE(store->discard(byUser.value->id, true));
    ASSERT_TRUE(store->discard(byAutosave.value->id, false));
    EXPECT_EQ(captures(),
        (std::vector<std::pair<AnalyticsEvent, QStringList>> {
            { AnalyticsEvent::draftDiscarded, { "source=ui", "transport=whatsapp" } } }));
    EXPECT_FALSE(fingerprintRemembered(*byUser.value));
    EXPECT_FALSE(fingerprintRemembered(*byAutosave.value));
    EXPECT_TRUE(store->drafts().isEmpty());
}

TEST_F(DraftStoreGroupAndAnalyticsTest, WithoutAClientNothingIsCounted)
{
    const auto created = store->createIMessageDraft("+12125550143", std::nullopt, std::nullopt, "hi");
    ASSERT_TRUE(created);
    EXPECT_FALSE(fingerprintRemembered(*created.value));
    ASSERT_TRUE(store->discard(created.value->id, true));
    EXPECT_TRUE(captures().empty());
}

} // namespace
