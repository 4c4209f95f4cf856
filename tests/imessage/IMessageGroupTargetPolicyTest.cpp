#include "imessage/IMessageGroupTargetPolicy.h"

#include <gtest/gtest.h>

using namespace zarvo;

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
        if (error && c.error) {
            EXPECT_EQ(error->kind, *c.error) << c.handles.join(QLatin1Char('|')).toStdString();
        }
    }
}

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
