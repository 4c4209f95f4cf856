/*
 * Builds the sources of the history feed in a temporary home folder, runs HistoryFeedLoader over
 * them and compares the rows that come out. The fixture fixes the clock, the locale and the time
 * zone, so texts such as "Today at" have one right answer. A test writes its log, database or
 * witness files first, then calls load(), which reads them together with the drafts passed in. Row
 * ids are compared as one ordered list, so a missing, extra or misplaced row fails the test. The
 * tail reader and the two text helpers are called directly, without a full load.
 */
#include "console/HistoryFeedLoader.h"
#include "core/SqliteDatabase.h"

#include "support/SqliteFixtureDb.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

#include "ConsoleFakes.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

using test::draft;

// Early evening in UTC, so 12:00 on 5 March reads as "Today" and 08:00 on 4 March as "Yesterday"
// in the expected texts.
const QDateTime kNow(QDate(2026, 3, 5), QTime(18, 0), QTimeZone::utc());

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Opening a file for writing does not create its folders, and the sources live in subfolders
    // of the home such as .orrin-mcp.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT leaves only this helper, not the test that called it. The macro also
    // requires the function to return void.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

qint64 ms(const char *iso)
{
    // The trailing Z makes the parsed time UTC, so the result does not depend on the time zone of
    // the machine.
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch();
}

class HistoryFeedLoaderTest : public ::testing::Test {
protected:
    TempHome home;
    VirtualClock clock;
    // Holds a pointer to clock, which is declared before it and therefore outlives it.
    HistoryFeedLoader::Formatting formatting;

    void SetUp() override
    {
        clock.setNow(kNow);
        formatting.clock = &clock;
        formatting.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        formatting.zone = QTimeZone::utc();
    }
    QString orrin(const char *name) const { return home.file(QStringLiteral(".orrin-mcp/") + name); }
    // Loads from the fixture's home with the fixed formatting. The default limit is far above the
    // number of rows a test makes, so only tests that pass a limit see rows cut off.
    QList<HistoryFeedItem> load(const QList<Draft> &drafts = {}, int limit = 200) const
    {
        return HistoryFeedLoader::load(home.path(), drafts, limit, formatting);
    }
    // Keeps the order of the feed, so one comparison covers the content, the order and the number
    // of rows.
    QStringList ids(const QList<HistoryFeedItem> &items) const
    {
        QStringList out;
        for (const auto &i : items)
            out << i.id;
        return out;
    }
};

TEST_F(HistoryFeedLoaderTest, AuditLogAcceptsBothTimeFormsAndSkipsDamagedLines)
{
    // The same instant is needed twice: as the JSON number in the log line and as the digits at
    // the end of the expected row id.
    const qint64 numeric = ms("2026-03-05T12:00:00Z");
    // Two lines are good. The others each fail in one way: an empty line, text that is not JSON, a
    // time that cannot be parsed, a fractional number as time, no service, and an array where an
    // object is expected. None of them may stop the reading of the lines after it.
    writeFile(orrin("send-audit.log"),
        QByteArray()
            // the direct-send writer: whole milliseconds as a JSON number
            + R"({"ts":)" + QByteArray::number(numeric)
            + R"(,"draft_id":"d1","to_handle":"+15551230001","body_sha256":"0123456789abcdef","service":"iMessage"})"
              "\n"
            // ISO text
            + R"({"ts":"2026-03-05T11:00:00.250Z","draft_id":"d2","to_handle":"a@b.c","body_sha256":"ffffffffffff00","service":"SMS"})"
              "\n"
              "\n"
              "not json\n"
              R"({"ts":"yesterday","draft_id":"d3","to_handle":"x","body_sha256":"00","service":"iMessage"})"
              "\n"
              R"({"ts":1.5,"draft_id":"d4","to_handle":"x","body_sha256":"00","service":"iMessage"})"
              "\n"
              R"({"ts":"2026-03-05T10:00:00Z","draft_id":"d5","to_handle":"x","body_sha256":"00"})"
              "\n"
              R"(["array"])"
              "\n"
              // excluded: the draft of that id has been sent
              R"({"ts":"2026-03-05T09:00:00Z","draft_id":"sent","to_handle":"x","body_sha256":"00","service":"iMessage"})"
              "\n");

    // The draft counts as sent because sent_at is present, even though its text is no time. That
    // is enough to hide the audit line with its id, while the draft itself gives no row, having no
    // date to sort by.
    const auto items = load({ draft("sent", QString("not a time")) });
    // The id ends with the time in the form the line had: plain digits for d1, the untouched ISO
    // text with its .250 for d2.
    ASSERT_EQ(ids(items),
        QStringList({ "imessage-audit-d1-" + QString::number(numeric),
            "imessage-audit-d2-2026-03-05T11:00:00.250Z" }));
    const HistoryFeedItem &first = items[0];
    EXPECT_EQ(first.kind, HistoryFeedItem::Kind::sendAudit);
    EXPECT_EQ(first.date, QDateTime::fromMSecsSinceEpoch(numeric, QTimeZone::utc()));
    EXPECT_EQ(first.title, "iMessage send recorded");
    // Only the beginning is compared, so the check ends at the minutes and does not depend on how
    // the locale writes what follows.
    EXPECT_TRUE(first.detail.startsWith("To +15551230001 \u00B7 Today at 12:00"))
        << first.detail.toStdString();
    // The preview shows the first ten characters of the hash: 0123456789abcdef becomes 0123456789.
    EXPECT_EQ(first.preview, QString("Body hash 0123456789"));
    EXPECT_EQ(first.platform, Platform::IMessage);
    EXPECT_EQ(first.systemImage, "checkmark.seal");
    EXPECT_EQ(first.tint, HistoryTint::blue);
    // The title takes the service from the line itself, so the same log gives both iMessage and
    // SMS rows.
    EXPECT_EQ(items[1].title, "SMS send recorded");
}

TEST_F(HistoryFeedLoaderTest, TailReadsTheLastBytesWithoutAPartialFirstLine)
{
    const qint64 cap = HistoryFeedLoader::kTailBytes;
    const QString path = home.file("tail.txt");
    // An empty optional in text means that no text at all is expected, which differs from an empty
    // string.
    struct Case {
        const char *name;
        QByteArray bytes;
        std::optional<QString> text;
    };
    // The ending "\nlast\n" is 6 bytes long, so cap - 6 letters before it make a file of exactly
    // cap bytes.
    QByteArray exact(cap - 6, 'a');
    exact += "\nlast\n";
    // One byte over the cap. The last cap bytes are then the whole of exact, but since the reading
    // starts inside the file, the text up to the first line feed is dropped and "last\n" remains.
    QByteArray oneMore = "x" + exact;
    QByteArray noBreak(cap + 10, 'b');
    // 10 + 2 + (cap - 1) bytes make cap + 11, so the tail starts at offset 11. The two-byte
    // character occupies offsets 10 and 11, which leaves its second byte at the front.
    QByteArray cutInside = QByteArray(10, 'c') + QByteArray("\xC3\xA9") + QByteArray(cap - 1, 'd');
    // The tail starts at the second byte of "é": not valid UTF-8.
    const Case cases[] = {
        { "exactly the cap is read whole", exact, QString::fromLatin1(exact) },
        { "one byte more drops the first line", oneMore, QString("last\n") },
        { "no line feed keeps everything", noBreak, QString(QByteArray(cap, 'b')) },
        { "a cut inside a character gives nothing", cutInside, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses the same path; the truncating open removes the content of the case
        // before.
        writeFile(path, c.bytes);
        EXPECT_EQ(HistoryFeedLoader::tailText(path, cap), c.text);
    }
    EXPECT_FALSE(HistoryFeedLoader::tailText(home.file("missing"), cap).has_value());
    QFile::link(path, home.file("link"));
    EXPECT_FALSE(HistoryFeedLoader::tailText(home.file("link"), cap).has_value()) << "links are not followed";
}

TEST_F(HistoryFeedLoaderTest, WhatsAppAuditDatabaseRowsWithTheirNullRules)
{
    // Lives until the end of the test, so it spans both calls of load().
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    {
        SqliteFixtureDb db(home.file(".pelta-mcp/audit.db"));
        // The extra column is never filled. It shows that the reader copes with a table that has
        // more columns than it needs.
        db.exec("CREATE TABLE sends (id INTEGER PRIMARY KEY, ts INTEGER, draft_id TEXT, to_handle TEXT, "
                "body_sha256 TEXT, status TEXT, extra TEXT)");
        // The status is NULL here, which is expected to read as a successful send.
        db.run("INSERT INTO sends (ts, draft_id, to_handle, body_sha256, status) VALUES (?,?,?,?,?)",
            { ms("2026-03-05T12:00:00Z"), "w1", "15551234567@s.whatsapp.net", "abcdefabcdef99", QVariant() });
        // The hash is NULL, so the row gets no preview, and "OK" differs from "ok" in case, so it
        // reads as a failure.
        db.run("INSERT INTO sends (ts, draft_id, to_handle, body_sha256, status) VALUES (?,?,?,?,?)",
            { ms("2026-03-05T11:00:00Z"), "w2", "447700900123@s.whatsapp.net", QVariant(), "OK" });
        // NULL in the time, the draft id and the handle does not drop the row. They become 0, an
        // empty id part and "unknown", hence the id whatsapp-audit--0 and a date at the epoch.
        db.run("INSERT INTO sends (ts, draft_id, to_handle, body_sha256, status) VALUES (?,?,?,?,?)",
            { QVariant(), QVariant(), QVariant(), "", "ok" });
        // Has the id of the sent draft below, so only the draft's own row may appear for this
        // send.
        db.run("INSERT INTO sends (ts, draft_id, to_handle, body_sha256, status) VALUES (?,?,?,?,?)",
            { ms("2026-03-05T10:00:00Z"), "sentW", "120363000000000001@g.us", "00", "ok" });
        db.close();
    }
    // Sent one second after the audit row of the same id. The expected id sent-draft-sentW shows
    // which of the two is kept.
    Draft sent = draft("sentW", QString("2026-03-05T10:00:01Z"));
    sent.platform = Platform::WhatsApp;
    sent.to_handle = "120363000000000001@g.us";
    sent.to_handle_name = "Team";
    const auto items = load({ sent });
    // Newest first: 12:00, 11:00, the draft at 10:00:01, and last the row without a time, which
    // sorts as the epoch.
    ASSERT_EQ(ids(items),
        QStringList({ "whatsapp-audit-w1-" + QString::number(ms("2026-03-05T12:00:00Z")),
            "whatsapp-audit-w2-" + QString::number(ms("2026-03-05T11:00:00Z")), "sent-draft-sentW",
            "whatsapp-audit--0" }));
    EXPECT_EQ(items[0].title, "WhatsApp send recorded") << "NULL status counts as success";
    // Eleven digits starting with 1 are grouped as a North American number; the twelve digits of
    // w2 only get a plus sign.
    EXPECT_TRUE(items[0].detail.startsWith("To +1 555-123-4567 \u00B7 "));
    EXPECT_EQ(items[0].tint, HistoryTint::green);
    EXPECT_EQ(items[1].title, "WhatsApp send failed") << "status compares exactly";
    EXPECT_EQ(items[1].systemImage, "exclamationmark.triangle.fill");
    EXPECT_EQ(items[1].tint, HistoryTint::amber);
    EXPECT_FALSE(items[1].preview.has_value());
    EXPECT_TRUE(items[1].detail.startsWith("To +447700900123 \u00B7 "));
    EXPECT_EQ(items[2].title, "Sent to Team");
    EXPECT_TRUE(items[2].detail.startsWith("WhatsApp \u00B7 "));
    EXPECT_EQ(items[3].date, QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()));
    EXPECT_TRUE(items[3].detail.startsWith("To unknown \u00B7 "));

    // A database without the table gives no rows and no failure.
    QFile::remove(home.file(".pelta-mcp/audit.db"));
    {
        SqliteFixtureDb db(home.file(".pelta-mcp/audit.db"));
        db.exec("CREATE TABLE other (x INTEGER)");
        db.close();
    }
    // No drafts are passed this time, so a row could only come from the database.
    EXPECT_EQ(ids(load()), QStringList());
}

TEST_F(HistoryFeedLoaderTest, ActivityLogAndWitnessFilesWithDuplicateWindow)
{
    // The fourth line is dropped because its pid is a string, while the null pid of the fifth
    // counts as absent. The third has a transport in another case and an access word that is not
    // known, and is still shown.
    writeFile(orrin("mcp-activity.jsonl"),
        R"({"transport":"imessage","tool":"stage_draft","ts":"2026-03-05T12:00:00Z","pid":4242,"writer_path":"/x","chatdb_access":"ok"})"
        "\n"
        R"({"transport":"whatsapp","tool":"__list__threads_","ts":"2026-03-05T11:00:00.500Z","chatdb_access":"not_found"})"
        "\n"
        R"({"transport":"IMessage","tool":"read","ts":"2026-03-05T10:00:00Z","chatdb_access":"weird"})"
        "\n"
        R"({"transport":"imessage","tool":"x","ts":"2026-03-05T09:00:00Z","pid":"12"})"
        "\n"
        R"({"transport":"imessage","tool":"y","ts":"2026-03-05T09:00:00Z","pid":null,"chatdb_access":"permission_denied"})"
        "\n");
    // 1.5 s from the activity line of the same transport and tool: a duplicate.
    writeFile(orrin("last_invocation_imessage.json"),
        R"({"tool":"stage_draft","ts":"2026-03-05T12:00:01.500Z","pid":4242,"writer_path":"/x"})");
    // Exactly 2 s away: shown.
    writeFile(orrin("last_invocation_whatsapp.json"),
        R"({"tool":"__list__threads_","ts":"2026-03-05T11:00:02.500Z"})");

    const auto items = load();
    // The iMessage witness is missing because 1.5 s lies inside the duplicate window. The WhatsApp
    // witness, exactly 2 s after its activity line, is kept and, being newer, stands above it.
    ASSERT_EQ(ids(items),
        QStringList({ "mcp-imessage-stage_draft-2026-03-05T12:00:00Z",
            "latest-witness-whatsapp-__list__threads_-2026-03-05T11:00:02.500Z",
            "mcp-whatsapp-__list__threads_-2026-03-05T11:00:00.500Z",
            "mcp-IMessage-read-2026-03-05T10:00:00Z", "mcp-imessage-y-2026-03-05T09:00:00Z" }));
    EXPECT_EQ(items[0].title, "iMessage MCP: Stage Draft");
    EXPECT_TRUE(items[0].detail.endsWith(" \u00B7 pid 4242 \u00B7 Messages DB readable"));
    EXPECT_EQ(items[0].platform, Platform::IMessage);
    EXPECT_EQ(items[0].tint, HistoryTint::neutral);
    EXPECT_EQ(items[0].systemImage, "terminal");
    EXPECT_EQ(items[1].title, "WhatsApp MCP: List Threads");
    EXPECT_EQ(items[1].tint, HistoryTint::green);
    EXPECT_TRUE(items[2].detail.endsWith(" \u00B7 no Messages DB"));
    // The transport is matched with its exact case. "IMessage" is therefore shown as written and
    // belongs to no platform.
    EXPECT_EQ(items[3].title, "IMessage MCP: Read");
    EXPECT_FALSE(items[3].platform.has_value());
    // The middle dot separates the parts of the detail. Without a pid and with an access word that
    // is not known there is only one part, so no dot may appear.
    EXPECT_FALSE(items[3].detail.contains(QChar(0x00B7)));
    EXPECT_TRUE(items[4].detail.endsWith(" \u00B7 Messages DB not readable"));
    // These two keep the raw names from the log, not the readable forms used in the title.
    EXPECT_EQ(items[0].activityTransport, QString("imessage"));
    EXPECT_EQ(items[0].activityTool, QString("stage_draft"));
}

TEST_F(HistoryFeedLoaderTest, MergesSourcesNewestFirstWithStableTiesAndLimit)
{
    // One instant shared by an audit line, an activity line and a draft, so their order can come
    // only from the rule for ties.
    const char *tie = "2026-03-04T08:00:00Z";
    writeFile(orrin("send-audit.log"),
        QByteArray(R"({"ts":")") + tie
            + R"(","draft_id":"a1","to_handle":"x","body_sha256":"00","service":"iMessage"})"
              "\n");
    writeFile(orrin("mcp-activity.jsonl"),
        QByteArray(R"({"transport":"imessage","tool":"t","ts":")") + tie + "\"}\n");
    Draft mine = draft("s1", QString(tie));
    // The service is set but empty. The detail then starts directly with the separator.
    mine.send_service = QString();
    Draft later = draft("s2", QString("2026-03-05T08:00:00.123Z"));
    Draft unsent = draft("u1");
    // Neither sorted by time nor limited to sent drafts: the unsent one comes first and must give
    // no row.
    const QList<Draft> drafts { unsent, mine, later };

    const auto items = load(drafts);
    // At equal times the draft stands before the audit line, and the audit line before the
    // activity line.
    EXPECT_EQ(ids(items),
        QStringList({ "sent-draft-s2", "sent-draft-s1", "imessage-audit-a1-2026-03-04T08:00:00Z",
            QString("mcp-imessage-t-") + tie }));
    EXPECT_TRUE(items[1].detail.startsWith(" \u00B7 Yesterday at ")) << "an empty service is kept";
    EXPECT_EQ(items[1].preview, QString("Body of s1"));
    EXPECT_EQ(items[1].tint, HistoryTint::blue);
    // The limit applies to the merged and sorted list, not to each source: four rows are cut to
    // the two at the top.
    EXPECT_EQ(ids(load(drafts, 2)), QStringList({ "sent-draft-s2", "sent-draft-s1" }));
    // A limit of 0 means no rows, not an unlimited feed.
    EXPECT_TRUE(load(drafts, 0).isEmpty());
}

TEST(HistoryFeedText, ToolNamesAndWhatsAppHandles)
{
    EXPECT_EQ(HistoryFeedLoader::humanToolName("send_message"), "Send Message");
    // Leading, doubled and trailing underscores leave no empty words. Only the first letter of a
    // word is raised and the rest is kept, so bC becomes BC and not Bc.
    EXPECT_EQ(HistoryFeedLoader::humanToolName("__a__bC_"), "A BC");
    EXPECT_EQ(HistoryFeedLoader::humanToolName("___"), "");
    EXPECT_EQ(HistoryFeedLoader::humanToolName(""), "");
    struct Case {
        const char *in;
        const char *out;
    };
    // Only digits before @s.whatsapp.net are rewritten. Grouping needs eleven digits with a
    // leading 1: a twelfth digit or a leading 2 gives a bare plus sign. Group ids, letters and
    // numbers without the suffix come back unchanged.
    const Case cases[] = {
        { "15551234567@s.whatsapp.net", "+1 555-123-4567" },
        { "155512345678@s.whatsapp.net", "+155512345678" },
        { "25551234567@s.whatsapp.net", "+25551234567" },
        { "120363000000000001@g.us", "120363000000000001@g.us" },
        { "abc@s.whatsapp.net", "abc@s.whatsapp.net" },
        { "15551234567", "15551234567" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(HistoryFeedLoader::prettyWhatsAppHandle(c.in), QString(c.out));
}

} // namespace
} // namespace zarvo
