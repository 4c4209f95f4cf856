/*
 * Checks the rules that turn a service status and a WhatsApp connection into the labels, dots and
 * repair texts of the messaging pane. Each test loops over a table of inputs with the exact words
 * expected, so a change of wording has to be made in the table too. Many connections match more
 * than one rule on purpose, and the expected text shows which rule wins. The rules are called
 * directly with values, so the rows don't depend on each other.
 */
#include "settings/MessagingStatus.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using Reason = WhatsAppRecoveryReason;

struct ReaderCase {
    DaemonStatus status;
    QString words;
    StatusDot dot;
};

TEST(MessagingStatus, ReaderServiceRowPerStatus)
{
    // Seconds are cut to whole numbers, not rounded: 4.9 gives "4s" and 0.2 gives "0s". The
    // crash-looping text leaves out the attempt count and uses the curly apostrophe, unlike the
    // straight one in the connection labels, and the comparison is exact.
    const std::vector<ReaderCase> cases {
        { DaemonStatus::running(42), QStringLiteral("Reader service: running"), StatusDot::green },
        { DaemonStatus::backingOff(4.9, 2), QStringLiteral("Reader service: restarting in 4s"), StatusDot::orange },
        { DaemonStatus::backingOff(0.2, 1), QStringLiteral("Reader service: restarting in 0s"), StatusDot::orange },
        { DaemonStatus::crashLooping(5), QStringLiteral("Reader service: couldn\u2019t start \u2014 tap Restart"),
            StatusDot::red },
        { DaemonStatus::idle(), QStringLiteral("Reader service: idle"), StatusDot::gray },
        { DaemonStatus::starting(), QStringLiteral("Reader service: starting\u2026"), StatusDot::orange },
        { DaemonStatus::stopped(), QStringLiteral("Reader service: stopped"), StatusDot::gray },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MessagingStatus::imessageDaemonLabel(c.status), c.words) << c.status.debugText().toStdString();
        EXPECT_EQ(MessagingStatus::imessageDaemonDot(c.status), c.dot) << c.status.debugText().toStdString();
    }
}

struct ConnectionCase {
    // Printed when a check fails, since several rows expect the same words and the text alone
    // wouldn't tell them apart.
    const char *name;
    WhatsAppConnection connection;
    QString words;
    StatusDot dot;
};

// The defaults describe a paired connection with no reported word and no recovery reason, so a row
// spells out only what it tests. The order of the returned values must match the fields of
// WhatsAppConnection.
WhatsAppConnection wa(DaemonStatus status, std::optional<QString> word = std::nullopt,
    std::optional<Reason> recovery = std::nullopt, bool paired = true)
{
    return { status, std::move(word), recovery, paired };
}

TEST(MessagingStatus, ConnectionRowFirstMatchingRule)
{
    const auto running = DaemonStatus::running(7);
    // The rows fix an order. A recovery reason wins over everything: crashLooping(3) with
    // SessionUnreadable reads "Sign-in expired", not "Couldn't connect". Next comes the reported
    // word, which counts here only while the service runs, so a leftover "connected" on a starting
    // or stopped service is ignored. Otherwise the status decides.
    const std::vector<ConnectionCase> cases {
        { "marker, unreadable", wa(DaemonStatus::crashLooping(3), {}, Reason::SessionUnreadable),
            QStringLiteral("Sign-in expired \u2014 Reconnect WhatsApp"), StatusDot::red },
        { "marker, logged out, beats a reported word", wa(running, QStringLiteral("connected"), Reason::LoggedOut),
            QStringLiteral("Logged out \u2014 Reconnect WhatsApp"), StatusDot::red },
        { "connecting, paired", wa(running, QStringLiteral("connecting")), QStringLiteral("Connecting\u2026"),
            StatusDot::orange },
        { "connecting, not paired", wa(running, QStringLiteral("connecting"), {}, false),
            QStringLiteral("Waiting to pair\u2026"), StatusDot::orange },
        { "connected", wa(running, QStringLiteral("connected")), QStringLiteral("Connected"), StatusDot::green },
        { "reconnecting", wa(running, QStringLiteral("reconnecting")), QStringLiteral("Reconnecting\u2026"),
            StatusDot::orange },
        { "logged_out word", wa(running, QStringLiteral("logged_out")),
            QStringLiteral("Logged out \u2014 Reconnect WhatsApp"), StatusDot::red },
        { "session_unreadable word", wa(running, QStringLiteral("session_unreadable")),
            QStringLiteral("Sign-in expired \u2014 Reconnect WhatsApp"), StatusDot::red },
        { "unknown word as it stands", wa(running, QStringLiteral("syncing_History")), QStringLiteral("syncing_History"),
            StatusDot::gray },
        { "running, nothing reported", wa(running), QStringLiteral("Connecting\u2026"), StatusDot::green },
        { "starting with a stale word", wa(DaemonStatus::starting(), QStringLiteral("connected")),
            QStringLiteral("Starting\u2026"), StatusDot::orange },
        { "backing off", wa(DaemonStatus::backingOff(7.9, 1)), QStringLiteral("Reconnecting in 7s"), StatusDot::orange },
        { "crash looping", wa(DaemonStatus::crashLooping(4)), QStringLiteral("Couldn't connect"), StatusDot::red },
        { "idle", wa(DaemonStatus::idle()), QStringLiteral("Not connected"), StatusDot::gray },
        { "stopped", wa(DaemonStatus::stopped(), QStringLiteral("connected")), QStringLiteral("Turned off"),
            StatusDot::gray },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MessagingStatus::connectionLabel(c.connection), c.words) << c.name;
        // The dot needs its own check because equal words can have different dots: "Connecting…"
        // is orange when the service reported it, but green when the service runs and has reported
        // nothing.
        EXPECT_EQ(MessagingStatus::connectionDot(c.connection), c.dot) << c.name;
    }
}

// The two On fields are the user's switches and the two Failing fields the expected verdicts.
// summary is empty when neither is failing.
struct AttentionCase {
    const char *name;
    bool imessageOn;
    DaemonStatus reader;
    bool whatsappOn;
    WhatsAppConnection whatsapp;
    bool imessageFailing;
    bool whatsappFailing;
    QString summary;
};

TEST(MessagingStatus, RepairCardRulesAndSummary)
{
    const QString imessageSentence
        = QStringLiteral("iMessage reading and drafting may be unavailable until the reader restarts.");
    const QString whatsappSentence
        = QStringLiteral("WhatsApp drafting or sending may be unavailable until WhatsApp reconnects.");
    const auto running = DaemonStatus::running(1);
    // A transport that is switched off doesn't count, even while it loops. For one that is on,
    // crash looping and stopped count as failing, while idle, starting and backing off do not.
    // WhatsApp also fails on a logged-out word while running, or on a recovery reason while idle.
    const std::vector<AttentionCase> cases {
        { "both off, both looping", false, DaemonStatus::crashLooping(5), false, wa(DaemonStatus::crashLooping(5)),
            false, false, {} },
        { "reader backing off", true, DaemonStatus::backingOff(4.9, 1), false, wa(running), false, false, {} },
        { "reader stopped", true, DaemonStatus::stopped(), false, wa(running), true, false, imessageSentence },
        { "both failing", true, DaemonStatus::crashLooping(3), true, wa(DaemonStatus::stopped()), true, true,
            imessageSentence + QLatin1Char(' ') + whatsappSentence },
        { "logged out while running", true, running, true, wa(running, QStringLiteral("logged_out")), false, true,
            whatsappSentence },
        { "marker while idle", true, running, true, wa(DaemonStatus::idle(), {}, Reason::LoggedOut), false, true,
            whatsappSentence },
        { "whatsapp starting", true, DaemonStatus::idle(), true, wa(DaemonStatus::starting()), false, false, {} },
    };
    for (const auto &c : cases) {
        const bool imessage = MessagingStatus::imessageFailing(c.imessageOn, c.reader);
        const bool whatsapp = MessagingStatus::whatsappFailing(c.whatsappOn, c.whatsapp);
        EXPECT_EQ(imessage, c.imessageFailing) << c.name;
        EXPECT_EQ(whatsapp, c.whatsappFailing) << c.name;
        // Fed with the computed verdicts and not the expected ones, so this covers the whole path
        // from status to sentence. When both fail, the iMessage sentence comes first, followed by
        // a space.
        EXPECT_EQ(MessagingStatus::repairSummary(imessage, whatsapp), c.summary) << c.name;
    }
}

TEST(MessagingStatus, RepairDetails)
{
    // Unlike the row label, the repair detail does name the attempts: crashLooping(5) becomes
    // "after 5 attempts".
    EXPECT_EQ(MessagingStatus::imessageRepairDetail(DaemonStatus::crashLooping(5)),
        QStringLiteral("Couldn't start after 5 attempts. Restart the reader, then re-check."));
    EXPECT_EQ(MessagingStatus::imessageRepairDetail(DaemonStatus::stopped()),
        QStringLiteral("Stopped. Restart the reader to restore iMessage access."));

    const QString unreadable
        = QStringLiteral("The saved WhatsApp login can't be read anymore. Reconnect to scan a new QR code.");
    const QString loggedOut = QStringLiteral("Logged out. Reconnect WhatsApp to restore access.");
    // The first two rows set the reason and the word against each other, and the reason wins both
    // times. Without a reason the word still beats the status, even on a crash-looping service,
    // where the connection label would not use it. Only when both are missing does the status
    // speak: crashLooping(12) gives "after 12 attempts".
    const struct {
        WhatsAppConnection connection;
        QString detail;
    } cases[] = {
        { wa(DaemonStatus::crashLooping(2), QStringLiteral("logged_out"), Reason::SessionUnreadable), unreadable },
        { wa(DaemonStatus::stopped(), QStringLiteral("session_unreadable"), Reason::LoggedOut), loggedOut },
        { wa(DaemonStatus::crashLooping(2), QStringLiteral("session_unreadable")), unreadable },
        { wa(DaemonStatus::running(1), QStringLiteral("logged_out")), loggedOut },
        { wa(DaemonStatus::crashLooping(12)),
            QStringLiteral("Couldn't connect after 12 attempts. Restart WhatsApp, then re-check.") },
        { wa(DaemonStatus::stopped()), QStringLiteral("Turned off. Restart WhatsApp to restore access.") },
    };
    for (const auto &c : cases)
        EXPECT_EQ(MessagingStatus::whatsappRepairDetail(c.connection), c.detail) << c.detail.toStdString();
}

} // namespace
} // namespace zarvo
