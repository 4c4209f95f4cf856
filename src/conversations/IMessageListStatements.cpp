#include "conversations/IMessageListStatements.h"

namespace zarvo {

namespace {

// A database without the read index gets the statement with the join order alone.
QByteArray withReadIndex(const ChatDbSchema &schema, QByteArray sql)
{
    if (!schema.readIndex)
        sql.replace(" INDEXED BY message_idx_is_read", "");
    return schema.adapted(sql);
}

} // namespace

QByteArray IMessageListStatements::oneToOneReference(const Schema &schema)
{
    return schema.adapted(
        QByteArrayLiteral("SELECT c.ROWID,\n"
                          "       c.display_name,\n"
                          "       h.id,\n"
                          "       MAX(m.date),\n"
                          "       SUM(CASE WHEN m.is_read = 0 AND m.is_from_me = 0 THEN 1 ELSE 0 END),\n"
                          "       MAX(CASE WHEN m.is_from_me = 1 THEN m.date END),\n"
                          "       c.guid,\n"
                          "       c.service_name\n"
                          "FROM chat c\n"
                          "JOIN chat_handle_join chj ON chj.chat_id = c.ROWID\n"
                          "JOIN handle h ON h.ROWID = chj.handle_id\n"
                          "JOIN chat_message_join cmj ON cmj.chat_id = c.ROWID\n"
                          "JOIN message m ON m.ROWID = cmj.message_id\n"
                          "WHERE (\n"
                          "  SELECT COUNT(*)\n"
                          "  FROM chat_handle_join one_to_one\n"
                          "  WHERE one_to_one.chat_id = c.ROWID\n"
                          ") = 1\n"
                          "GROUP BY c.ROWID, h.id, c.guid, c.service_name\n"
                          "HAVING (? IS NULL OR MAX(m.date) < ?)\n"
                          "ORDER BY MAX(m.date) DESC\n"
                          "LIMIT ?"));
}

QByteArray IMessageListStatements::oneToOneByIds(int count, const Schema &schema)
{
    QByteArray sql
        = QByteArrayLiteral("SELECT c.ROWID,\n"
                            "       c.display_name,\n"
                            "       h.id,\n"
                            "       MAX(m.date),\n"
                            "       SUM(CASE WHEN m.is_read = 0 AND m.is_from_me = 0 THEN 1 ELSE 0 END),\n"
                            "       MAX(CASE WHEN m.is_from_me = 1 THEN m.date END),\n"
                            "       c.guid,\n"
                            "       c.service_name\n"
                            "FROM chat c\n"
                            "JOIN chat_handle_join chj ON chj.chat_id = c.ROWID\n"
                            "JOIN handle h ON h.ROWID = chj.handle_id\n"
                            "JOIN chat_message_join cmj ON cmj.chat_id = c.ROWID\n"
                            "JOIN message m ON m.ROWID = cmj.message_id\n"
                            "WHERE c.ROWID IN (");
    for (int i = 0; i < count; ++i)
        sql += i == 0 ? "?" : ",?";
    sql += QByteArrayLiteral(")\n"
                             "  AND (\n"
                             "    SELECT COUNT(*)\n"
                             "    FROM chat_handle_join one_to_one\n"
                             "    WHERE one_to_one.chat_id = c.ROWID\n"
                             "  ) = 1\n"
                             "GROUP BY c.ROWID, h.id, c.guid, c.service_name\n"
                             "ORDER BY MAX(m.date) DESC");
    return schema.adapted(sql);
}

QByteArray IMessageListStatements::groupsReference(const Schema &schema)
{
    return schema.adapted(
        QByteArrayLiteral("SELECT c.ROWID,\n"
                          "       c.display_name,\n"
                          "       c.chat_identifier,\n"
                          "       MAX(m.date),\n"
                          "       SUM(CASE WHEN m.is_read = 0 AND m.is_from_me = 0 THEN 1 ELSE 0 END),\n"
                          "       (SELECT GROUP_CONCAT(h2.id, ',')\n"
                          "        FROM chat_handle_join chj2\n"
                          "        JOIN handle h2 ON h2.ROWID = chj2.handle_id\n"
                          "        WHERE chj2.chat_id = c.ROWID),\n"
                          "       c.guid\n"
                          "FROM chat c\n"
                          "JOIN chat_message_join cmj ON cmj.chat_id = c.ROWID\n"
                          "JOIN message m ON m.ROWID = cmj.message_id\n"
                          "WHERE (\n"
                          "  SELECT COUNT(*)\n"
                          "  FROM chat_handle_join members\n"
                          "  WHERE members.chat_id = c.ROWID\n"
                          ") > 1\n"
                          "GROUP BY c.ROWID\n"
                          "HAVING (? IS NULL OR MAX(m.date) < ?)\n"
                          "ORDER BY MAX(m.date) DESC\n"
                          "LIMIT ?"));
}

QByteArray IMessageListStatements::previewsReference(const Schema &schema)
{
    return schema.adapted(
        QByteArrayLiteral("SELECT cmj.chat_id,\n"
                          "       MAX(m.date),\n"
                          "       m.text,\n"
                          "       m.attributedBody,\n"
                          "       m.associated_message_type,\n"
                          "       m.cache_has_attachments\n"
                          "FROM message m\n"
                          "JOIN chat_message_join cmj ON cmj.message_id = m.ROWID\n"
                          "WHERE (m.text IS NOT NULL AND length(trim(m.text)) > 0)\n"
                          "   OR m.attributedBody IS NOT NULL\n"
                          "   OR m.cache_has_attachments = 1\n"
                          "   OR (m.associated_message_type >= 2000 AND m.associated_message_type <= 3999)\n"
                          "GROUP BY cmj.chat_id"));
}

// Chats are ranked by the date of their newest message alone, one index step per chat through
// chat_message_join(chat_id, message_date, message_id); only the rows inside the limit get their
// newest own message. Unread messages from others are few and are counted once through the
// message_idx_is_read index, named and placed first so that the plan does not depend on the
// statistics ANALYZE leaves (with them the planner walks every join row instead). Chats whose newest messages
// share a time come in the order the reference statements give them on this SQLite: ascending chat row id for
// one-to-one chats, descending for group chats.
//
// The first page (no cursor) is read more cheaply. The chats with one member come from one pass over the
// members index, each with the newest date its join rows carry, read from the date index alone: neither the
// chat, the handle nor the message row is visited for a chat outside the page. A join row's date is never
// older than its message's, so no chat can rank above the one it would have with its messages looked up;
// the rows inside the limit are then checked against their messages, chat and handle rows, and when every
// one of them holds (a full page of them) they are the page. Otherwise (a join row whose message is gone, a
// missing handle, fewer chats than the limit, a cursor) every chat is ranked through its messages as above.
QByteArray IMessageListStatements::oneToOne(const Schema &schema)
{
    if (!schema.joinMessageDate)
        return oneToOneReference(schema);
    const bool firstPageFromIndex = schema.joinDateIndex;
    QByteArray sql;
    if (firstPageFromIndex) {
        sql += QByteArrayLiteral(R"sql(WITH newest AS MATERIALIZED (
  SELECT members.chat_id AS chat_id,
         MIN(members.handle_id) AS handle_id,
         (SELECT MAX(x.message_date)
          FROM chat_message_join x INDEXED BY chat_message_join_idx_message_date_id_chat_id
          WHERE x.chat_id = members.chat_id) AS newest_date
  FROM chat_handle_join members
  WHERE ?1 IS NULL
  GROUP BY members.chat_id
  HAVING COUNT(*) = 1
),
top AS MATERIALIZED (
  SELECT chat_id, handle_id, newest_date
  FROM newest
  WHERE newest_date IS NOT NULL
  ORDER BY newest_date DESC, chat_id
  LIMIT ?3
),
checked AS MATERIALIZED (
  SELECT t.chat_id AS chat_id, h.id AS handle_text, t.newest_date AS last_date
  FROM top t
  JOIN chat c ON c.ROWID = t.chat_id
  JOIN handle h ON h.ROWID = t.handle_id
  WHERE (SELECT m.date
         FROM chat_message_join x
         JOIN message m ON m.ROWID = x.message_id
         WHERE x.chat_id = t.chat_id
         ORDER BY x.message_date DESC LIMIT 1) IS t.newest_date
),
settled AS MATERIALIZED (
  SELECT ?1 IS NULL AND (SELECT COUNT(*) FROM checked) = ?3 AS yes
),
ranked AS MATERIALIZED ()sql");
    } else {
        sql += "WITH ranked AS MATERIALIZED (";
    }
    sql += QByteArrayLiteral(R"sql(
  SELECT c.ROWID AS chat_id,
         h.id AS handle_text,
         (SELECT m.date
          FROM chat_message_join x
          JOIN message m ON m.ROWID = x.message_id
          WHERE x.chat_id = c.ROWID
          ORDER BY x.message_date DESC LIMIT 1) AS last_date
)sql");
    // The settled flag is the outer loop, so that a settled page visits no chat here.
    sql += firstPageFromIndex ? "  FROM settled s\n  CROSS JOIN chat c\n" : "  FROM chat c\n";
    sql += QByteArrayLiteral(R"sql(  JOIN chat_handle_join chj ON chj.chat_id = c.ROWID
  JOIN handle h ON h.ROWID = chj.handle_id
  WHERE )sql");
    if (firstPageFromIndex)
        sql += "NOT s.yes AND ";
    sql += QByteArrayLiteral(R"sql((
    SELECT COUNT(*)
    FROM chat_handle_join one_to_one
    WHERE one_to_one.chat_id = c.ROWID
  ) = 1
),
page AS MATERIALIZED ()sql");
    if (firstPageFromIndex)
        sql += "\n  SELECT chat_id, handle_text, last_date FROM checked WHERE (SELECT yes FROM settled)\n"
               "  UNION ALL\n  SELECT * FROM (";
    sql += QByteArrayLiteral(R"sql(
  SELECT chat_id, handle_text, last_date
  FROM ranked
  WHERE (last_date IS NOT NULL
         OR EXISTS (SELECT 1 FROM chat_message_join x JOIN message m ON m.ROWID = x.message_id
                    WHERE x.chat_id = ranked.chat_id))
    AND (?1 IS NULL OR last_date < ?2)
  ORDER BY last_date DESC, chat_id
  LIMIT ?3)sql");
    if (firstPageFromIndex)
        sql += ")";
    sql += QByteArrayLiteral(R"sql(
),
unread AS MATERIALIZED (
  SELECT x.chat_id AS chat_id, COUNT(*) AS unread_count
  FROM message m INDEXED BY message_idx_is_read
  CROSS JOIN chat_message_join x ON x.message_id = m.ROWID
  WHERE m.is_read = 0 AND m.is_from_me = 0
  GROUP BY x.chat_id
)
SELECT p.chat_id,
       c.display_name,
       p.handle_text,
       p.last_date,
       COALESCE(u.unread_count, 0),
       (SELECT m.date
        FROM chat_message_join x
        JOIN message m ON m.ROWID = x.message_id
        WHERE x.chat_id = p.chat_id AND m.is_from_me = 1
        ORDER BY x.message_date DESC LIMIT 1),
       c.guid,
       c.service_name
FROM page p
JOIN chat c ON c.ROWID = p.chat_id
LEFT JOIN unread u ON u.chat_id = p.chat_id
ORDER BY p.last_date DESC, p.chat_id)sql");
    return withReadIndex(schema, sql);
}

// The same for group chats, whose first page is read from the members and date indexes in the same way.
QByteArray IMessageListStatements::groups(const Schema &schema)
{
    if (!schema.joinMessageDate)
        return groupsReference(schema);
    const bool firstPageFromIndex = schema.joinDateIndex;
    QByteArray sql;
    if (firstPageFromIndex) {
        sql += QByteArrayLiteral(R"sql(WITH newest AS MATERIALIZED (
  SELECT members.chat_id AS chat_id,
         (SELECT MAX(x.message_date)
          FROM chat_message_join x INDEXED BY chat_message_join_idx_message_date_id_chat_id
          WHERE x.chat_id = members.chat_id) AS newest_date
  FROM chat_handle_join members
  WHERE ?1 IS NULL
  GROUP BY members.chat_id
  HAVING COUNT(*) > 1
),
top AS MATERIALIZED (
  SELECT chat_id, newest_date
  FROM newest
  WHERE newest_date IS NOT NULL
  ORDER BY newest_date DESC, chat_id DESC
  LIMIT ?3
),
checked AS MATERIALIZED (
  SELECT t.chat_id AS chat_id, t.newest_date AS last_date
  FROM top t
  JOIN chat c ON c.ROWID = t.chat_id
  WHERE (SELECT m.date
         FROM chat_message_join x
         JOIN message m ON m.ROWID = x.message_id
         WHERE x.chat_id = t.chat_id
         ORDER BY x.message_date DESC LIMIT 1) IS t.newest_date
),
settled AS MATERIALIZED (
  SELECT ?1 IS NULL AND (SELECT COUNT(*) FROM checked) = ?3 AS yes
),
ranked AS MATERIALIZED ()sql");
    } else {
        sql += "WITH ranked AS MATERIALIZED (";
    }
    sql += QByteArrayLiteral(R"sql(
  SELECT c.ROWID AS chat_id,
         (SELECT m.date
          FROM chat_message_join x
          JOIN message m ON m.ROWID = x.message_id
          WHERE x.chat_id = c.ROWID
          ORDER BY x.message_date DESC LIMIT 1) AS last_date
)sql");
    sql += firstPageFromIndex ? "  FROM settled s\n  CROSS JOIN chat c\n  WHERE NOT s.yes AND (\n"
                              : "  FROM chat c\n  WHERE (\n";
    sql += QByteArrayLiteral(R"sql(    SELECT COUNT(*)
    FROM chat_handle_join members
    WHERE members.chat_id = c.ROWID
  ) > 1
),
page AS MATERIALIZED ()sql");
    if (firstPageFromIndex)
        sql += "\n  SELECT chat_id, last_date FROM checked WHERE (SELECT yes FROM settled)\n"
               "  UNION ALL\n  SELECT * FROM (";
    sql += QByteArrayLiteral(R"sql(
  SELECT chat_id, last_date
  FROM ranked
  WHERE (last_date IS NOT NULL
         OR EXISTS (SELECT 1 FROM chat_message_join x JOIN message m ON m.ROWID = x.message_id
                    WHERE x.chat_id = ranked.chat_id))
    AND (?1 IS NULL OR last_date < ?2)
  ORDER BY last_date DESC, chat_id DESC
  LIMIT ?3)sql");
    if (firstPageFromIndex)
        sql += ")";
    sql += QByteArrayLiteral(R"sql(
),
unread AS MATERIALIZED (
  SELECT x.chat_id AS chat_id, COUNT(*) AS unread_count
  FROM message m INDEXED BY message_idx_is_read
  CROSS JOIN chat_message_join x ON x.message_id = m.ROWID
  WHERE m.is_read = 0 AND m.is_from_me = 0
  GROUP BY x.chat_id
)
SELECT p.chat_id,
       c.display_name,
       c.chat_identifier,
       p.last_date,
       COALESCE(u.unread_count, 0),
       (SELECT GROUP_CONCAT(h2.id, ',')
        FROM chat_handle_join chj2
        JOIN handle h2 ON h2.ROWID = chj2.handle_id
        WHERE chj2.chat_id = c.ROWID),
       c.guid
FROM page p
JOIN chat c ON c.ROWID = p.chat_id
LEFT JOIN unread u ON u.chat_id = p.chat_id
ORDER BY p.last_date DESC, p.chat_id DESC)sql");
    return withReadIndex(schema, sql);
}

// Each chat id in the join table is reached by one index step from the previous one; per chat,
// the newest date among its messages with content, then the first such message of that date
// (the row the reference aggregate keeps).
QByteArray IMessageListStatements::previews(const Schema &schema)
{
    if (!schema.joinMessageDate)
        return previewsReference(schema);
    return schema.adapted(QByteArrayLiteral(R"sql(WITH RECURSIVE chats(id) AS (
  SELECT (SELECT MIN(chat_id) FROM chat_message_join)
  UNION ALL
  SELECT (SELECT MIN(chat_id) FROM chat_message_join WHERE chat_id > chats.id)
  FROM chats WHERE chats.id IS NOT NULL
),
newest AS MATERIALIZED (
  SELECT chats.id AS chat_id,
         (SELECT x.message_date
          FROM chat_message_join x
          JOIN message m ON m.ROWID = x.message_id
          WHERE x.chat_id = chats.id
            AND ((m.text IS NOT NULL AND length(trim(m.text)) > 0)
                 OR m.attributedBody IS NOT NULL
                 OR m.cache_has_attachments = 1
                 OR (m.associated_message_type >= 2000 AND m.associated_message_type <= 3999))
          ORDER BY x.message_date DESC LIMIT 1) AS newest_date
  FROM chats
  WHERE chats.id IS NOT NULL
),
chosen AS MATERIALIZED (
  SELECT n.chat_id,
         (SELECT MIN(x.message_id)
          FROM chat_message_join x
          JOIN message m ON m.ROWID = x.message_id
          WHERE x.chat_id = n.chat_id
            AND x.message_date IS n.newest_date
            AND ((m.text IS NOT NULL AND length(trim(m.text)) > 0)
                 OR m.attributedBody IS NOT NULL
                 OR m.cache_has_attachments = 1
                 OR (m.associated_message_type >= 2000 AND m.associated_message_type <= 3999))) AS message_id
  FROM newest n
)
SELECT ch.chat_id,
       m.date,
       m.text,
       m.attributedBody,
       m.associated_message_type,
       m.cache_has_attachments
FROM chosen ch
JOIN message m ON m.ROWID = ch.message_id
ORDER BY ch.chat_id)sql"));
}

QByteArray IMessageListStatements::previewsOf(int count, const Schema &schema)
{
    QByteArray chats = "WITH chats(id) AS (VALUES ";
    for (int i = 0; i < count; ++i)
        chats += i == 0 ? "(?)" : ",(?)";
    chats += "),\n";
    if (!schema.joinMessageDate) {
        QByteArray sql = previewsReference(schema);
        sql.replace(
            "GROUP BY cmj.chat_id", "  AND cmj.chat_id IN (SELECT id FROM chats)\nGROUP BY cmj.chat_id");
        sql.replace("WHERE (m.text", "WHERE ((m.text");
        sql.replace("<= 3999)\n", "<= 3999))\n");
        return chats.chopped(2) + "\n" + sql;
    }
    QByteArray sql = previews(schema);
    return chats + sql.mid(sql.indexOf("newest AS MATERIALIZED ("));
}

QByteArray IMessageListStatements::previewsWithIdsOf(int count, const Schema &schema)
{
    QByteArray sql = previewsOf(count, schema);
    sql.replace("\nFROM chosen ch",
        ",\n"
        "       ch.message_id,\n"
        "       (SELECT x.ROWID FROM chat_message_join x\n"
        "        WHERE x.chat_id = ch.chat_id AND x.message_id = ch.message_id),\n"
        "       (SELECT x.message_date FROM chat_message_join x\n"
        "        WHERE x.chat_id = ch.chat_id AND x.message_id = ch.message_id)\n"
        "FROM chosen ch");
    return sql;
}

QByteArray IMessageListStatements::fingerprint()
{
    return QByteArrayLiteral("SELECT MAX(ROWID),\n"
                             "       (SELECT COUNT(*) FROM message WHERE is_read = 0 AND is_from_me = 0)\n"
                             "FROM message");
}

} // namespace zarvo
