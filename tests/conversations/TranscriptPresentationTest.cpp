/*
 * Checks the small texts around a transcript: the receipt line, the sender labels in groups and
 * the date in a conversation row. Each rule gets the current time, zone or locale as an argument
 * where it needs one, so the expected texts don't depend on the day or the settings of the
 * machine. The receipt and date tests are tables of inputs and texts, while the label test walks
 * one run of messages and hands each rule call the message before it.
 */
#include "conversations/MessageFormatters.h"
#include "conversations/SenderLabelPolicy.h"
#include "conversations/TranscriptReceiptPolicy.h"
#include "conversations/TranscriptStableID.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// A fixed locale is needed because the expected texts use its forms, such as "3:42 PM" and
// "3/9/26".
const QLocale kUS(QLocale::English, QLocale::UnitedStates);
// Local times, as the transcript shows them.
const QDateTime kNow(QDate(2026, 3, 10), QTime(18, 0));

ContextMessage message(const QString &guid, bool fromMe, std::optional<QString> sender = std::nullopt)
{
    ContextMessage m;
    m.guid = guid;
    m.body = guid;
    m.from_me = fromMe;
    m.sender_handle = std::move(sender);
    return m;
}

// Works on its own copy of the message and returns it, so a case can wrap message() in place.
ContextMessage withDates(ContextMessage m, std::optional<QDateTime> delivered, std::optional<QDateTime> read)
{
    m.deliveredAt = std::move(delivered);
    m.readAt = std::move(read);
    return m;
}

} // namespace

TEST(TranscriptReceiptPolicy, OnlyTheNewestOutgoingMessageCarriesTheLine)
{
    const QDateTime readToday(QDate(2026, 3, 10), QTime(15, 42));
    const QDateTime readYesterday(QDate(2026, 3, 9), QTime(15, 42));
    const QDateTime delivered(QDate(2026, 3, 10), QTime(15, 40));
    // A read date wins over a delivered one. If the newest outgoing message has neither, there is
    // no line at all, even when an earlier message was read. Incoming messages after the carrier
    // don't take the line away, as "c" shows.
    const struct {
        const char *name;
        QList<ContextMessage> messages;
        Platform platform;
        std::optional<qsizetype> carrier; // index of the message that carries the line
        BubbleReceipt receipt;
    } cases[] = {
        { "nothing from the user", { message("a", false), message("b", false) }, Platform::IMessage,
            std::nullopt, {} },
        { "empty transcript", {}, Platform::WhatsApp, std::nullopt, {} },
        { "read today: the time alone",
            { message("a", true), withDates(message("b", true), delivered, readToday), message("c", false) },
            Platform::IMessage, 1, BubbleReceipt::textLine("Read 3:42 PM") },
        { "read yesterday: date and time", { withDates(message("a", true), delivered, readYesterday) },
            Platform::IMessage, 0, BubbleReceipt::textLine("Read 3/9/26 3:42 PM") },
        { "delivered only", { withDates(message("a", true), delivered, std::nullopt) }, Platform::IMessage, 0,
            BubbleReceipt::textLine("Delivered") },
        { "newest outgoing has no dates, an earlier one was read",
            { withDates(message("a", true), delivered, readToday), message("b", true) }, Platform::IMessage,
            std::nullopt, {} },
        { "WhatsApp: ticks on the newest outgoing, dates not looked at",
            { message("a", true), message("b", true), message("c", false) }, Platform::WhatsApp, 1,
            BubbleReceipt::whatsappTicks() },
    };
    for (const auto &c : cases) {
        const auto result = TranscriptReceiptPolicy::receipt(c.messages, c.platform, kNow, kUS);
        if (!c.carrier) {
            EXPECT_FALSE(result) << c.name;
            // With no carrier expected there is no result to look into, and the receipt column of
            // that row is not compared.
            continue;
        }
        ASSERT_TRUE(result) << c.name;
        // The carrier is named by its stable id rather than its index, so the expected id is
        // computed from the message at that index.
        EXPECT_EQ(result->id, transcriptStableID(c.messages.at(*c.carrier))) << c.name;
        EXPECT_EQ(result->receipt, c.receipt) << c.name << ": " << qPrintable(result->receipt.text);
    }
}

TEST(SenderLabelPolicy, LabelsTheFirstMessageOfEachRunInGroups)
{
    const QList<ContextMessage> run = {
        message("1", false, "A"),
        message("2", false, "A"),
        message("3", false, "B"),
        message("4", false, "A"),
        message("5", true), // the user's own message from the Messages database: no handle
        message("6", false, "A"),
        message("7", false), // incoming without a handle
        message("8", false),
        message("9", false, "a"), // letter case counts
        message("10", false, "A"),
    };
    // A label appears when the handle differs from that of the message before. Message 6 gets one
    // although 4 was also from "A", because the user's own message 5 broke the run. Message 7 has
    // no handle but follows "A", so it gets one; 8 follows another message without a handle and
    // gets none.
    const QList<bool> expected = { true, false, true, true, false, true, true, false, true, true };
    for (qsizetype i = 0; i < run.size(); ++i) {
        // The first message has no predecessor, which the rule must accept as an empty value.
        const std::optional<ContextMessage> previous = i ? std::optional(run.at(i - 1)) : std::nullopt;
        EXPECT_EQ(SenderLabelPolicy::shouldShowSender(true, run.at(i), previous), expected.at(i))
            << "message " << i + 1;
        EXPECT_FALSE(SenderLabelPolicy::shouldShowSender(false, run.at(i), previous)) << "message " << i + 1;
    }
    // A first message without a handle shows nothing; with one after a handled message, a label.
    EXPECT_FALSE(SenderLabelPolicy::shouldShowSender(true, message("x", false), std::nullopt));
    EXPECT_TRUE(SenderLabelPolicy::shouldShowSender(true, message("x", false), message("p", false, "A")));
}

TEST(MessageFormatters, ConversationRowDateByDistanceFromToday)
{
    // Summer time starts on 29 March in this zone: the weekday window starts at local midnight
    // six calendar days back, not 144 hours back.
    const QTimeZone zone("Europe/Berlin");
    // An unknown zone would make the local times below invalid, so the test stops here when the
    // system lacks the zone's data.
    ASSERT_TRUE(zone.isValid());
    const QDateTime now(QDate(2026, 3, 31), QTime(10, 0), zone);
    const auto local = [&](int month, int day, int hour, int minute) {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute), zone);
    };
    // Counting 144 hours back from midnight on 31 March would reach 23:00 on 24 March, because one
    // day in between has only 23 hours. The case at 23:59 on 24 March would then show a weekday
    // instead of its date.
    const struct {
        QDateTime date;
        const char *text;
    } cases[] = {
        { local(3, 31, 0, 0), "12:00 AM" },
        { local(3, 31, 23, 59), "11:59 PM" }, // later today still shows the time
        { local(3, 30, 23, 59), "Yesterday" }, { local(3, 30, 0, 0), "Yesterday" },
        { local(3, 29, 12, 0), "Sunday" }, { local(3, 25, 0, 0), "Wednesday" }, // six days before today
        { local(3, 24, 23, 59), "3/24/26" }, // seven days before today
        { local(1, 2, 8, 0), "1/2/26" }, { local(4, 3, 8, 0), "Friday" }, // after today, inside the window
    };
    for (const auto &c : cases) {
        // The date is handed over in UTC so the formatter has to convert it: midnight on 31 March
        // in this zone is 22:00 UTC on 30 March, which would read as yesterday if left
        // unconverted.
        EXPECT_EQ(
            MessageFormatters::conversationRowDate(c.date.toUTC(), now, zone, kUS), QString::fromUtf8(c.text))
            << qPrintable(c.date.toString(Qt::ISODate));
    }
}
