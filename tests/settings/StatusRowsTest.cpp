/*
 * Checks how StatusRows turns service states, check results and call records into rows of text,
 * mark and colour. The row builders are static and take all they need as arguments, the current
 * time included, so the tests need no fixture. A row's passing value has three states: true,
 * false, and no value for anything that is neither good nor bad. Most tests run a table with one
 * entry for each state.
 */
#include "settings/StatusRows.h"

#include "settings/MessagingStatus.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(StatusRows, ServiceRowsDropTheReaderPrefixAndMarkByStatus)
{
    // The remaining back-off time is cut, not rounded: 7.9 seconds reads "restarting in 7s". Only
    // a running service passes; a crash loop and a stopped service fail, and the states in between
    // stay neutral.
    const struct {
        DaemonStatus status;
        QString value;
        std::optional<bool> passing;
    } cases[] = {
        { DaemonStatus::running(3), QStringLiteral("running"), true },
        { DaemonStatus::backingOff(7.9, 2), QStringLiteral("restarting in 7s"), std::nullopt },
        { DaemonStatus::crashLooping(3), QStringLiteral("couldn\u2019t start \u2014 tap Restart"), false },
        { DaemonStatus::idle(), QStringLiteral("idle"), std::nullopt },
        { DaemonStatus::starting(), QStringLiteral("starting\u2026"), std::nullopt },
        { DaemonStatus::stopped(), QStringLiteral("stopped"), false },
    };
    for (const auto &c : cases) {
        const StatusRow row = StatusRows::imessageRow(c.status);
        EXPECT_EQ(row.value, c.value);
        EXPECT_EQ(row.passing, c.passing) << c.value.toStdString();
        // The value stands without the service's name, and the spoken label puts it back in front,
        // as in "iMessage: running".
        EXPECT_EQ(row.accessibleLabel(), QStringLiteral("iMessage: ") + c.value);
    }
}

TEST(StatusRows, WhatsAppRowIsOffWhileSwitchedOffAndItsMarkIgnoresTheWords)
{
    // The daemon runs while the account is logged out, so the words and the mark have different
    // sources and can disagree.
    const WhatsAppConnection loggedOut { DaemonStatus::running(2), QStringLiteral("logged_out"), std::nullopt, true };
    // The switch wins over the connection: the row says "off" with a neutral mark, although the
    // daemon passed in is running.
    const StatusRow off = StatusRows::whatsappRow(false, loggedOut);
    EXPECT_EQ(off.value, QStringLiteral("off"));
    EXPECT_EQ(off.passing, std::nullopt);
    const StatusRow on = StatusRows::whatsappRow(true, loggedOut);
    EXPECT_EQ(on.value, QStringLiteral("Logged out \u2014 Reconnect WhatsApp"));
    // The mark follows the daemon's status alone, so it passes even beside the words "Logged out".
    EXPECT_EQ(on.passing, std::optional<bool>(true));
    const StatusRow starting = StatusRows::whatsappRow(true, { DaemonStatus::starting(), {}, {}, false });
    EXPECT_EQ(starting.passing, std::nullopt);
    EXPECT_EQ(StatusRows::markSymbol(starting.passing), QStringLiteral("circle.dotted"));
}

TEST(StatusRows, CheckRowsReadTheirMarkAloud)
{
    // A row without a value has its mark spoken instead, after a comma. Rows with a value use a
    // colon and the value.
    EXPECT_EQ(StatusRows::binaryRow(QStringLiteral("WhatsApp daemon binary"), false).accessibleLabel(),
        QStringLiteral("WhatsApp daemon binary, failed"));
    EXPECT_EQ(StatusRows::binaryRow(QStringLiteral("iMessage MCP binary"), true).accessibleLabel(),
        QStringLiteral("iMessage MCP binary, passed"));
    // A missing configuration file is neutral, as Claude Desktop may simply not be there. A file
    // that exists but does not name this app, or can't be parsed, fails.
    const struct {
        ClaudeConfigState state;
        QString label;
        std::optional<bool> passing;
    } configs[] = {
        { ClaudeConfigState::found, QStringLiteral("Claude Desktop config references this app"), true },
        { ClaudeConfigState::notFound, QStringLiteral("Claude Desktop config doesn't reference this app"), false },
        { ClaudeConfigState::fileAbsent, QStringLiteral("Claude Desktop not detected"), std::nullopt },
        { ClaudeConfigState::parseError, QStringLiteral("Claude Desktop config can't be parsed"), false },
    };
    for (const auto &c : configs) {
        const StatusRow row = StatusRows::claudeConfigRow(c.state);
        EXPECT_EQ(row.label, c.label);
        EXPECT_EQ(row.passing, c.passing) << c.label.toStdString();
    }
    EXPECT_EQ(StatusRows::claudeConfigRow(ClaudeConfigState::fileAbsent).accessibleLabel(),
        QStringLiteral("Claude Desktop not detected, not yet checked"));
}

TEST(StatusRows, DatabaseAccessRows)
{
    const struct {
        ChatDbAccessState state;
        QString value;
        std::optional<bool> passing;
    } cases[] = {
        { ChatDbAccessState::ok, QStringLiteral("granted"), true },
        { ChatDbAccessState::permissionDenied, QStringLiteral("not granted"), false },
        { ChatDbAccessState::notFound, QStringLiteral("no Messages DB"), std::nullopt },
        { ChatDbAccessState::unknown, QStringLiteral("unknown"), std::nullopt },
    };
    for (const auto &c : cases) {
        const StatusRow row = StatusRows::databaseAccessRow(c.state);
        EXPECT_EQ(row.value, c.value);
        EXPECT_EQ(row.passing, c.passing) << c.value.toStdString();
        // The value's colour has only two outcomes: green for a pass, and ink3 for both a failure
        // and a neutral state. "not granted" is therefore not coloured differently from "unknown".
        EXPECT_EQ(row.toVariant().value(QStringLiteral("valueColor")).toString(),
            c.passing.value_or(false) ? QStringLiteral("green") : QStringLiteral("ink3"));
    }
}

TEST(StatusRows, WitnessRows)
{
    // A fixed time in UTC is handed to the row builder, so the age of the record is always exactly
    // seven days, whenever the test runs.
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-15T12:00:00Z"), Qt::ISODate);
    // The last member is the reader's database access. It starts without a value, like a record
    // that lacks the key.
    WitnessRecord record { QStringLiteral("list_chats"), now.addDays(-7), 42, QStringLiteral("/opt/zarvo/orrin-drafts-mcp"),
        std::nullopt };

    const StatusRow none = StatusRows::lastInvocationRow(QStringLiteral("Last iMessage call from Claude"), {}, now);
    EXPECT_EQ(none.value, QStringLiteral("no record yet"));
    EXPECT_EQ(none.symbol, QStringLiteral("circle.dotted"));
    const StatusRow old = StatusRows::lastInvocationRow(QStringLiteral("Last iMessage call from Claude"), record, now);
    EXPECT_EQ(old.symbol, QStringLiteral("clock"));
    EXPECT_EQ(old.color, QStringLiteral("green"));
    // The wording of the age is left open here. It only has to be present and differ from the text
    // for a missing record.
    EXPECT_FALSE(old.value.isEmpty());
    EXPECT_NE(old.value, none.value);
    EXPECT_EQ(old.accessibleLabel(), QStringLiteral("Last iMessage call from Claude: ") + old.value);

    // The reader's own access, from the record.
    EXPECT_EQ(StatusRows::readerAccessRow(record).value, QStringLiteral("no record yet"))
        << "a record without the key says nothing of access";
    // Here a missing database and an unknown state look the same, while a refused permission is
    // shown in red.
    const struct {
        ChatDbAccessState state;
        QString symbol;
        QString color;
    } cases[] = {
        { ChatDbAccessState::ok, QStringLiteral("checkmark.circle.fill"), QStringLiteral("green") },
        { ChatDbAccessState::permissionDenied, QStringLiteral("xmark.circle.fill"), QStringLiteral("red") },
        { ChatDbAccessState::notFound, QStringLiteral("circle.dotted"), QStringLiteral("ink3") },
        { ChatDbAccessState::unknown, QStringLiteral("circle.dotted"), QStringLiteral("ink3") },
    };
    for (const auto &c : cases) {
        // The same record is reused and only its access state changes, so a difference between the
        // rows can come from nothing else.
        record.chatDbAccess = c.state;
        const StatusRow row = StatusRows::readerAccessRow(record);
        EXPECT_EQ(row.symbol, c.symbol);
        EXPECT_EQ(row.color, c.color);
    }
    record.chatDbAccess = ChatDbAccessState::ok;
    EXPECT_EQ(StatusRows::readerAccessRow(record).value, QStringLiteral("granted"));
    record.chatDbAccess = ChatDbAccessState::notFound;
    EXPECT_EQ(StatusRows::readerAccessRow(record).value, QStringLiteral("no Messages DB"));
}

} // namespace
} // namespace zarvo
