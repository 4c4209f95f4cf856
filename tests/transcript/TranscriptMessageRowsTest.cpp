#include "transcript/TranscriptMessageRows.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

const QDateTime kStart(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);

// "a@anna+0 b@ben+1 c@anna+90": a message per word, its sender and its minute after 09:00; a
// "!" after the minute marks a message of mine ("d@me+3!").
QList<ContextMessage> messages(const QString &layout)
{
    QList<ContextMessage> out;
    for (const QString &word : layout.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype at = word.indexOf(QLatin1Char('@'));
        const qsizetype plus = word.indexOf(QLatin1Char('+'));
        ContextMessage m;
        m.guid = word.left(at);
        m.body = QStringLiteral("text of ") + word.left(at);
        m.from_me = word.endsWith(QLatin1Char('!'));
        if (!m.from_me) {
            m.sender_handle = word.mid(at + 1, plus - at - 1);
            m.sender_name = m.sender_handle;
        }
        const int minute = word.mid(plus + 1).remove(QLatin1Char('!')).toInt();
        m.sent_at = kStart.addSecs(minute * 60).toString(Qt::ISODateWithMs);
        out.append(m);
    }
    return out;
}

QList<TranscriptRow> freshRows(const QList<ContextMessage> &list, bool group)
{
    QList<TranscriptRow> rows;
    for (qsizetype i = 0; i < list.size(); ++i)
        rows.append(TranscriptMessageRows::build(list.at(i), i > 0 ? &list.at(i - 1) : nullptr, group));
    return rows;
}

// Rows kept from the build before are exactly the rows a fresh build gives, also where the
// message before a kept one changed (its date line, spacing and sender label depend on it), and
// only the rows that need it are built again.
TEST(TranscriptMessageRows, KeepsOnlyRowsWhoseMessageAndPredecessorStayTheSame)
{
    struct Case {
        const char *name;
        QString before, after;
        bool group;
        qsizetype built;
    };
    const Case cases[] = {
        { "an older page above: its rows and the row that stood first", "c@anna+10 d@anna+11",
            "a@ben+8 b@anna+9 c@anna+10 d@anna+11", true, 3 },
        { "an older page from another day: the row below it is built again too", "c@anna+2000 d@anna+2001",
            "a@anna+1 c@anna+2000 d@anna+2001", true, 2 },
        { "a new message below", "a@anna+0 b@ben+1", "a@anna+0 b@ben+1 c@me+2!", true, 1 },
        { "an edited row in the middle and the row after it", "a@anna+0 b@ben+1 c@anna+2",
            "a@anna+0 x@ben+1 c@anna+2", true, 2 },
        { "a removed row: the row after it", "a@anna+0 b@ben+1 c@anna+2", "a@anna+0 c@anna+2", true, 1 },
        { "the newest page after paging back", "a@anna+0 b@ben+1 c@anna+2 d@ben+3", "c@anna+2 d@ben+3 e@me+4!",
            true, 3 },
        { "nothing changes", "a@anna+0 b@ben+1", "a@anna+0 b@ben+1", true, 0 },
        { "everything replaced", "a@anna+0 b@ben+1", "x@anna+0 y@ben+1", true, 2 },
        { "emptied", "a@anna+0", "", true, 0 },
        { "the same messages in a chat that is no longer a group", "a@anna+0 b@ben+1", "a@anna+0 b@ben+1",
            false, 2 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TranscriptMessageRows rows;
        (void)rows.rows(messages(c.before), true);
        const QList<ContextMessage> after = messages(c.after);
        EXPECT_EQ(rows.rows(after, c.group), freshRows(after, c.group));
        EXPECT_EQ(rows.lastBuilt(), c.built);
    }
}

// The receipt line is under one row at a time: it follows the row named, leaves the row that had
// it, and is put back under a kept row that is built again (a reaction edits it).
TEST(TranscriptMessageRows, CarriesTheReceiptUnderOneRow)
{
    const QVariantMap delivered { { QStringLiteral("text"), QStringLiteral("Delivered") } };
    const QVariantMap read { { QStringLiteral("text"), QStringLiteral("Read") } };
    const auto receipts = [](const QList<TranscriptRow> &rows) {
        QStringList out;
        for (const TranscriptRow &row : rows)
            if (!row.receipt.isEmpty())
                out.append(row.id + QLatin1Char('=') + row.receipt.value(QStringLiteral("text")).toString());
        return out;
    };
    TranscriptMessageRows rows;
    const auto idOf = [&](const QList<ContextMessage> &list, qsizetype i) { return rows.rows(list, false).at(i).id; };
    QList<ContextMessage> list = messages("a@me+10! b@anna+11 c@me+12!");
    rows.setReceipt(idOf(list, 2), delivered);
    EXPECT_EQ(receipts(rows.rows(list, false)), QStringList { idOf(list, 2) + "=Delivered" });

    // A new message of mine takes it; an older page above leaves it where it is.
    list = messages("a@me+10! b@anna+11 c@me+12! d@me+13!");
    rows.setReceipt(idOf(list, 3), read);
    list = messages("x@anna+5 a@me+10! b@anna+11 c@me+12! d@me+13!");
    rows.setReceipt(idOf(list, 4), read);
    EXPECT_EQ(receipts(rows.rows(list, false)), QStringList { idOf(list, 4) + "=Read" });

    // The row is built again (its message changed): the line is put back under it.
    list.last().message_id = QStringLiteral("changed");
    rows.setReceipt(idOf(list, 4), read);
    EXPECT_EQ(rows.lastBuilt(), 1);
    EXPECT_EQ(receipts(rows.rows(list, false)), QStringList { idOf(list, 4) + "=Read" });

    // None: no row keeps one.
    rows.setReceipt(QString(), {});
    EXPECT_EQ(receipts(rows.rows(list, false)), QStringList {});
}

} // namespace
