/*
 * Checks how a list of automations is turned into JSON bytes and back. The decoding tests start
 * from one valid element and change a piece of its text, so each input differs from a good one in
 * one known place. Decoding gives either the whole list or an error text, never the elements that
 * happened to be good. The encoding test compares the exact bytes, then decodes them to show that
 * nothing is lost.
 */
#include "automations/AutomationFile.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// One complete element as another writer might put it in the file.
QByteArray element(const QString &replace = {}, const QString &with = {})
{
    // Compact JSON, with no spaces, because callers cut out or swap pieces by exact text. A piece
    // that does not match leaves the element valid, which the tests of bad input then report as a
    // failure.
    QString text = QStringLiteral(R"({"id":"a1","title":"Mum","platform":"imessage","toHandle":"+15551234567",)"
                                  R"("body":"Call me","cadence":"weekly","nextRunAt":"2026-01-05T14:00:00.000Z",)"
                                  R"("isEnabled":true,"createdAt":"2026-01-01T00:00:00Z","updatedAt":"2026-01-01T00:00:00Z"})");
    if (!replace.isEmpty())
        text.replace(replace, with);
    return text.toUtf8();
}

// Puts the brackets of the top-level list round one element. Cases about the top level itself pass
// their bytes without it.
QByteArray array(const QByteArray &one)
{
    return "[" + one + "]";
}

} // namespace

TEST(AutomationFileTest, AnyBadElementMakesTheWholeFileUnreadable)
{
    // The message part is what a reader needs to find the fault: the quoted key, the unknown
    // value, or the number of the element.
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *messagePart;
    };
    // A piece is cut together with its comma so the JSON stays well formed and only the missing
    // key can be at fault; updatedAt comes last, so its comma is the one before it. A null counts
    // as missing for a required key. Elements are counted from one: with a good element first and
    // a bad one second, the message says "Automation 2". A fault inside a run record also fails
    // the whole file.
    const Case cases[] = {
        { "no title", array(element(QStringLiteral(R"("title":"Mum",)"), {})), "\"title\"" },
        { "no createdAt", array(element(QStringLiteral(R"("createdAt":"2026-01-01T00:00:00Z",)"), {})), "\"createdAt\"" },
        { "no updatedAt", array(element(QStringLiteral(R"(,"updatedAt":"2026-01-01T00:00:00Z")"), {})), "\"updatedAt\"" },
        { "no isEnabled", array(element(QStringLiteral(R"("isEnabled":true,)"), {})), "\"isEnabled\"" },
        { "null for a required key", array(element(QStringLiteral(R"("body":"Call me")"), QStringLiteral(R"("body":null)"))),
            "\"body\"" },
        { "cadence fortnightly", array(element(QStringLiteral("\"weekly\""), QStringLiteral("\"fortnightly\""))),
            "fortnightly" },
        { "unknown platform", array(element(QStringLiteral("\"imessage\""), QStringLiteral("\"sms\""))), "sms" },
        { "unknown approval status",
            array(element(QStringLiteral(R"("isEnabled":true)"), QStringLiteral(R"("isEnabled":true,"approvalStatus":"maybe")"))),
            "maybe" },
        { "isEnabled as a string", array(element(QStringLiteral(R"("isEnabled":true)"), QStringLiteral(R"("isEnabled":"yes")"))),
            "\"isEnabled\"" },
        { "interval as a string",
            array(element(QStringLiteral(R"("isEnabled":true)"), QStringLiteral(R"("isEnabled":true,"recurrenceInterval":"2")"))),
            "\"recurrenceInterval\"" },
        { "interval as a fraction",
            array(element(QStringLiteral(R"("isEnabled":true)"), QStringLiteral(R"("isEnabled":true,"recurrenceInterval":1.5)"))),
            "\"recurrenceInterval\"" },
        { "weekdays not a list",
            array(element(QStringLiteral(R"("isEnabled":true)"), QStringLiteral(R"("isEnabled":true,"weekdays":2)"))),
            "\"weekdays\"" },
        { "a run without its due time",
            array(element(QStringLiteral(R"("isEnabled":true)"),
                QStringLiteral(R"("isEnabled":true,"runHistory":[{"id":"r","draftID":"d","generatedAt":"x"}])"))),
            "\"dueAt\"" },
        { "second element bad", "[" + element() + "," + element(QStringLiteral(R"("title":"Mum",)"), {}) + "]",
            "Automation 2" },
        { "an object at the top", element(), "list" },
        { "an element that is no object", "[1]", "object" },
        { "not JSON", "[{", "" },
    };
    for (const Case &c : cases) {
        const auto result = AutomationFile::decode(c.bytes);
        // An unknown cadence or platform is an error and not replaced by a default, which would
        // change when or where a message goes.
        EXPECT_FALSE(result) << c.name;
        // Checked apart from the content, so that each failure, whatever its kind, has something
        // to show the user.
        EXPECT_FALSE(result.error.isEmpty()) << c.name;
        EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.messagePart))) << c.name << ": " << result.error.toStdString();
    }
}

TEST(AutomationFileTest, NullsReadAsAbsentAndUnknownKeysAreIgnored)
{
    // The single replacement turns isEnabled to false and adds the other keys after it, so one
    // element holds all the lenient cases. Null is accepted here because these keys are optional;
    // the same null for "body" fails above.
    const auto result = AutomationFile::decode(array(element(QStringLiteral(R"("isEnabled":true)"),
        QStringLiteral(R"("isEnabled":false,"toHandleName":null,"weekdays":null,"approvalStatus":null,)"
                       R"("recurrenceInterval":2.0,"somethingNew":{"x":[1]})"))));
    ASSERT_TRUE(result) << result.error.toStdString();
    const MessageAutomation &a = result.automations->at(0);
    EXPECT_FALSE(a.toHandleName);
    EXPECT_FALSE(a.weekdays);
    // A null status is kept as absent, not read as pending or approved.
    EXPECT_FALSE(a.approvalStatus);
    // 2.0 is a whole number and reads as 2, while 1.5 is refused in the test above.
    EXPECT_EQ(a.recurrenceInterval, 2);
    EXPECT_FALSE(a.isEnabled);
    EXPECT_EQ(a.createdAt, "2026-01-01T00:00:00Z"); // dates stay the file's texts
    // An empty list is a success with no automations, which callers must be able to tell from an
    // unreadable file.
    EXPECT_TRUE(AutomationFile::decode("[]"));
}

TEST(AutomationFileTest, WritesSortedKeysEscapedSlashesAndNoAbsentOptionals)
{
    // The fields left unset, such as weekdays and the approval tag, must not appear in the output
    // at all, not even as null.
    MessageAutomation a;
    a.id = QStringLiteral("a1");
    a.title = QStringLiteral("Rent 1/2");
    a.platform = Platform::WhatsApp;
    a.toHandle = QStringLiteral("15551234567@s.whatsapp.net");
    a.body = QStringLiteral("Héllo");
    a.cadence = AutomationCadence::monthly;
    a.nextRunAt = QStringLiteral("2026-01-05T14:00:00.000Z");
    a.recurrenceInterval = 1;
    a.isEnabled = true;
    a.createdAt = a.updatedAt = QStringLiteral("2026-01-01T00:00:00.000Z");
    a.approvalStatus = AutomationApprovalStatus::pending;
    // The four texts are the run's id, its draft id, when it was generated and when it was due.
    // The two times have the same type, so swapping them would still compile; here they differ by
    // one second to show it.
    a.runHistory = QList<AutomationRunRecord> { { "r1", "d1", "2026-01-05T14:00:01.000Z", "2026-01-05T14:00:00.000Z" } };

    // Two spaces of indent for each level, keys in alphabetical order at both levels, and no line
    // break after the last bracket. The slash in "1/2" is written with a backslash before it,
    // while the accented letter stays as plain UTF-8.
    const QByteArray expected = "[\n"
                                "  {\n"
                                "    \"approvalStatus\": \"pending\",\n"
                                "    \"body\": \"Héllo\",\n"
                                "    \"cadence\": \"monthly\",\n"
                                "    \"createdAt\": \"2026-01-01T00:00:00.000Z\",\n"
                                "    \"id\": \"a1\",\n"
                                "    \"isEnabled\": true,\n"
                                "    \"nextRunAt\": \"2026-01-05T14:00:00.000Z\",\n"
                                "    \"platform\": \"whatsapp\",\n"
                                "    \"recurrenceInterval\": 1,\n"
                                "    \"runHistory\": [\n"
                                "      {\n"
                                "        \"draftID\": \"d1\",\n"
                                "        \"dueAt\": \"2026-01-05T14:00:00.000Z\",\n"
                                "        \"generatedAt\": \"2026-01-05T14:00:01.000Z\",\n"
                                "        \"id\": \"r1\"\n"
                                "      }\n"
                                "    ],\n"
                                "    \"title\": \"Rent 1\\/2\",\n"
                                "    \"toHandle\": \"15551234567@s.whatsapp.net\",\n"
                                "    \"updatedAt\": \"2026-01-01T00:00:00.000Z\"\n"
                                "  }\n"
                                "]";
    EXPECT_EQ(AutomationFile::encode({ a }), expected);
    // Decoding must undo the escaped slash and leave the absent fields absent for the two values
    // to be equal.
    const auto back = AutomationFile::decode(AutomationFile::encode({ a }));
    ASSERT_TRUE(back);
    EXPECT_EQ(back.automations->at(0), a);
    // An empty list is written on one line, without the indented form.
    EXPECT_EQ(AutomationFile::encode({}), "[]");
}
