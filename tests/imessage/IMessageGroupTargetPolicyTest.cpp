/*
 * Checks the choice of target for a group text to a babysitter and a partner. The policy picks and
 * trims the two handles, validates the pair, and only then asks a resolver for an existing group.
 * A fake resolver stands in for the database and records each question, so the tests can see both
 * what was asked and that a refused pair leads to no question. The result is either a draft
 * target, with or without a chat guid, or an error kind with a sentence for the user.
 */
#include "imessage/IMessageGroupTargetPolicy.h"

#include <gtest/gtest.h>

using namespace zarvo;

// Blank handles are dropped before counting, so a blank plus two numbers is a valid pair, while
// one number plus " \n" counts as one. Then each handle must yield a contact key, and the two keys
// must differ: "+15551234567" and "(555) 123-4567" are the same person.
TEST(IMessageGroupTargetPolicyTest, ValidatesTwoDifferentUsableParticipants)
{
    using Kind = IMessageGroupTargetError::Kind;
    const struct {
        QStringList handles;
        std::optional<Kind> error;
    } cases[] = {
        { { QStringLiteral("+1 555 123 4567"), QStringLiteral("sam@example.com") }, std::nullopt },
        { { QStringLiteral("  "), QStringLiteral("+15551234567"), QStringLiteral("+15559876543") },
            std::nullopt },
        { {}, Kind::WrongParticipantCount },
        { { QStringLiteral("+15551234567") }, Kind::WrongParticipantCount },
        { { QStringLiteral("+15551234567"), QStringLiteral(" \n") }, Kind::WrongParticipantCount },
        { { QStringLiteral("+15551234567"), QStringLiteral("+15559876543"), QStringLiteral("a@example.com") },
            Kind::WrongParticipantCount },
        { { QStringLiteral("+15551234567"), QStringLiteral("no number") }, Kind::InvalidParticipant },
        { { QStringLiteral("+15551234567"), QStringLiteral("(555) 123-4567") }, Kind::DuplicateParticipants },
        { { QStringLiteral("Sam@Example.com"), QStringLiteral("sam@example.com") },
            Kind::DuplicateParticipants },
    };
    for (const auto &c : cases) {
        const auto error = IMessageGroupTargetPolicy::validateTwoParticipantTarget(c.handles);
        EXPECT_EQ(error.has_value(), c.error.has_value()) << c.handles.join(QLatin1Char('|')).toStdString();
        // The line above already fails if only one side has an error; this guard keeps the
        // comparison of kinds from reading an empty optional.
        if (error && c.error) {
            EXPECT_EQ(error->kind, *c.error) << c.handles.join(QLatin1Char('|')).toStdString();
        }
    }
}

// The sentences are compared word for word, so a change of wording in the policy has to be
// repeated here.
TEST(IMessageGroupTargetPolicyTest, ErrorsCarryTheirUserSentences)
{
    using Kind = IMessageGroupTargetError::Kind;
    EXPECT_EQ(IMessageGroupTargetError { Kind::WrongParticipantCount }.description(),
        QStringLiteral("Babysitter group texts must include exactly one babysitter and one partner."));
    EXPECT_EQ(IMessageGroupTargetError { Kind::DuplicateParticipants }.description(),
        QStringLiteral("Babysitter and partner must be different contacts."));
    EXPECT_EQ(IMessageGroupTargetError { Kind::InvalidParticipant }.description(),
        QStringLiteral("Every group participant needs a usable Messages handle."));
}

namespace {

// Answers with a fixed group for one exact pair of handles and records what it was asked.
class FixedGroupResolver final : public IMessageGroupResolving {
public:
    // Compared as written and in order, so the policy must pass the sitter first and both handles
    // already trimmed to get the group.
    QStringList knownPair;
    // Mutable because the lookup is const in the interface, yet has to record its calls.
    mutable QList<QStringList> asked;

    std::optional<IMessageResolvedGroup> resolveExactGroup(
        const QStringList &participantHandles) const override
    {
        // Recorded before the comparison, so that a lookup without a match is counted too.
        asked << participantHandles;
        if (participantHandles == knownPair)
            return IMessageResolvedGroup { 7, QStringLiteral("iMessage;+;chat424242") };
        return std::nullopt;
    }
};

} // namespace

TEST(IMessageGroupTargetPolicyTest, MakesTheSitterAndPartnerTarget)
{
    FixedGroupResolver resolver;
    resolver.knownPair = { QStringLiteral("+15551234567"), QStringLiteral("pat@example.com") };
    // The blanks are deliberate: the handle must come out trimmed, while the name is carried over
    // unchanged as " Pat ".
    const BabysitterContactSnapshot partner { QStringLiteral(" Pat "), QStringLiteral(" pat@example.com\n") };

    // A chosen handle with text in it goes before the contact's own handle; an empty or absent one
    // falls back to it. The handle keeps its punctuation, as "+1 (555) 765-4321" shows, since only
    // the blanks around it are removed.
    const struct {
        const char *what;
        BabysitterProfile sitter;
        std::optional<QString> guid;
        QStringList handles;
    } cases[] = {
        { "chosen handle, existing chat",
            { { QStringLiteral("Sam"), QStringLiteral("sam@example.com") },
                QStringLiteral(" +15551234567 ") },
            QStringLiteral("iMessage;+;chat424242"),
            { QStringLiteral("+15551234567"), QStringLiteral("pat@example.com") } },
        { "empty chosen handle, best handle, no chat yet",
            { { QStringLiteral("Sam"), QStringLiteral("sam@example.com") }, QString() }, std::nullopt,
            { QStringLiteral("sam@example.com"), QStringLiteral("pat@example.com") } },
        { "no chosen handle",
            { { QStringLiteral("Sam"), QStringLiteral("+1 (555) 765-4321") }, std::nullopt }, std::nullopt,
            { QStringLiteral("+1 (555) 765-4321"), QStringLiteral("pat@example.com") } },
    };
    for (const auto &c : cases) {
        const auto made = IMessageGroupTargetPolicy::makeTarget(c.sitter, partner, resolver);
        ASSERT_TRUE(std::holds_alternative<IMessageGroupDraftTarget>(made)) << c.what;
        const auto &target = std::get<IMessageGroupDraftTarget>(made);
        // An absent guid is not an error: with no existing group the target is still made from the
        // handles.
        EXPECT_EQ(target.chat_guid, c.guid) << c.what;
        EXPECT_EQ(target.participant_handles, c.handles) << c.what;
        EXPECT_EQ(target.participant_names, QStringList({ QStringLiteral("Sam"), QStringLiteral(" Pat ") }))
            << c.what;
        // The resolver is shared by all cases, so the last entry is the question of this case. It
        // must hold the same handles as the target.
        EXPECT_EQ(resolver.asked.last(), c.handles) << c.what;
    }
}

TEST(IMessageGroupTargetPolicyTest, AnUnusablePairIsRefusedBeforeAnyLookup)
{
    using Kind = IMessageGroupTargetError::Kind;
    FixedGroupResolver resolver;
    const BabysitterContactSnapshot partner { QStringLiteral("Pat"), QStringLiteral("+15551234567") };
    const struct {
        const char *what;
        BabysitterProfile sitter;
        BabysitterContactSnapshot partner;
        Kind error;
    } cases[] = {
        { "chosen handle of blanks wins over the best handle",
            { { QStringLiteral("Sam"), QStringLiteral("sam@example.com") }, QStringLiteral("   ") }, partner,
            Kind::WrongParticipantCount },
        { "same person twice", { { QStringLiteral("Sam"), QStringLiteral("(555) 123-4567") }, std::nullopt },
            partner, Kind::DuplicateParticipants },
        { "no usable handle", { { QStringLiteral("Sam"), QStringLiteral("sitter") }, std::nullopt }, partner,
            Kind::InvalidParticipant },
        { "partner without handle",
            { { QStringLiteral("Sam"), QStringLiteral("sam@example.com") }, std::nullopt },
            { QStringLiteral("Pat"), QString() }, Kind::WrongParticipantCount },
    };
    for (const auto &c : cases) {
        const auto made = IMessageGroupTargetPolicy::makeTarget(c.sitter, c.partner, resolver);
        ASSERT_TRUE(std::holds_alternative<IMessageGroupTargetError>(made)) << c.what;
        EXPECT_EQ(std::get<IMessageGroupTargetError>(made).kind, c.error) << c.what;
    }
    // Checked once after the loop because the resolver is shared: a lookup in any of the cases
    // would have left an entry.
    EXPECT_TRUE(resolver.asked.isEmpty());
}
