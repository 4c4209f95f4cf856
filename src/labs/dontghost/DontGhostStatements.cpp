/*
 * Supplies the SQL for the scanner's three chat.db reads: recent chats, latest activity per handle
 * and one chat's transcript. Each read has a reference form that sorts or aggregates by the
 * message table's date, and a form that goes through the join table's message_date. The second is
 * chosen when the schema has that column. Both forms of a query must return the same columns in
 * the same positions and take the same parameters, because the scanner reads and binds by index
 * without knowing which one it got.
 */
#include "labs/dontghost/DontGhostStatements.h"

namespace zarvo {

QByteArray DontGhostStatements::recentChatsReference(const Schema &schema)
{
    // HAVING leaves only chats with one distinct handle text, so GROUP_CONCAT yields that single
    // handle and not a list. DISTINCT compares texts, so a chat joined to two handle rows with the
    // same id still qualifies. The inner joins leave out chats without messages.
    return schema.adapted(QByteArrayLiteral("SELECT c.ROWID,\n"
                                            "       c.display_name,\n"
                                            "       GROUP_CONCAT(DISTINCT h.id),\n"
                                            "       COUNT(DISTINCT h.id),\n"
                                            "       MAX(m.date)\n"
                                            "FROM chat c\n"
                                            "JOIN chat_handle_join chj ON chj.chat_id = c.ROWID\n"
                                            "JOIN handle h ON h.ROWID = chj.handle_id\n"
                                            "JOIN chat_message_join cmj ON cmj.chat_id = c.ROWID\n"
                                            "JOIN message m ON m.ROWID = cmj.message_id\n"
                                            "WHERE c.style = 45\n"
                                            "GROUP BY c.ROWID\n"
                                            "HAVING COUNT(DISTINCT h.id) = 1\n"
                                            "ORDER BY MAX(m.date) DESC\n"
                                            "LIMIT ?"));
}

// Chats whose newest messages share a time come by ascending row id, as the reference gives
// them on this SQLite. A chat with messages none of which has a date still counts (its date is
// NULL and it sorts last); a chat without messages does not.
QByteArray DontGhostStatements::recentChats(const Schema &schema)
{
    // The form below sorts on message_date, so it cannot run on a database without that column.
    if (!schema.joinMessageDate)
        return recentChatsReference(schema);
    // MIN picks the only distinct handle text a group has. The constant 1 fills the place of the
    // reference's handle count, keeping the column positions equal. MATERIALIZED has each WITH
    // part computed once and not folded into the outer query. The EXISTS test is what lets a chat
    // with only undated messages through while an empty one stays out.
    return schema.adapted(QByteArrayLiteral(R"sql(WITH single AS MATERIALIZED (
  SELECT chj.chat_id AS chat_id, MIN(h.id) AS handle_text
  FROM chat_handle_join chj
  JOIN handle h ON h.ROWID = chj.handle_id
  GROUP BY chj.chat_id
  HAVING COUNT(DISTINCT h.id) = 1
),
ranked AS MATERIALIZED (
  SELECT c.ROWID AS chat_id,
         c.display_name AS display_name,
         s.handle_text AS handle_text,
         (SELECT m.date
          FROM chat_message_join x
          JOIN message m ON m.ROWID = x.message_id
          WHERE x.chat_id = c.ROWID
          ORDER BY x.message_date DESC LIMIT 1) AS last_date
  FROM chat c
  JOIN single s ON s.chat_id = c.ROWID
  WHERE c.style = 45
)
SELECT chat_id, display_name, handle_text, 1, last_date
FROM ranked
WHERE last_date IS NOT NULL
   OR EXISTS (SELECT 1 FROM chat_message_join x JOIN message m ON m.ROWID = x.message_id
              WHERE x.chat_id = ranked.chat_id)
ORDER BY last_date DESC, chat_id
LIMIT ?1)sql"));
}

QByteArray DontGhostStatements::latestActivityReference(const Schema &schema)
{
    // Grouping is by handle text, so handle rows with the same id merge into one result. The date
    // is that of any message in any chat the handle belongs to, whoever sent it.
    return schema.adapted(QByteArrayLiteral("SELECT h.id, MAX(m.date)\n"
                                            "FROM handle h\n"
                                            "JOIN chat_handle_join chj ON chj.handle_id = h.ROWID\n"
                                            "JOIN chat_message_join cmj ON cmj.chat_id = chj.chat_id\n"
                                            "JOIN message m ON m.ROWID = cmj.message_id\n"
                                            "WHERE m.date IS NOT NULL\n"
                                            "GROUP BY h.id"));
}

// The newest dated message of each chat, one index step each, then the largest of those over
// the chats of each handle.
QByteArray DontGhostStatements::latestActivity(const Schema &schema)
{
    if (!schema.joinMessageDate)
        return latestActivityReference(schema);
    // The DISTINCT subquery has a chat shared by many handles looked up once. Undated messages are
    // skipped inside the lookup, so one of them cannot hide an older dated message. A handle in
    // two chats that last saw dates 100 and 250 gets 250.
    return schema.adapted(QByteArrayLiteral(R"sql(WITH chat_last AS MATERIALIZED (
  SELECT j.chat_id AS chat_id,
         (SELECT m.date
          FROM chat_message_join x
          JOIN message m ON m.ROWID = x.message_id
          WHERE x.chat_id = j.chat_id AND m.date IS NOT NULL
          ORDER BY x.message_date DESC LIMIT 1) AS last_date
  FROM (SELECT DISTINCT chat_id FROM chat_handle_join) j
)
SELECT h.id, MAX(cl.last_date)
FROM handle h
JOIN chat_handle_join chj ON chj.handle_id = h.ROWID
JOIN chat_last cl ON cl.chat_id = chj.chat_id
WHERE cl.last_date IS NOT NULL
GROUP BY h.id)sql"));
}

QByteArray DontGhostStatements::transcriptReference(const Schema &schema)
{
    // The left join keeps messages without a matching handle row, whose sender is then NULL. The
    // type range admits rows with neither text nor body, which loadMessages can still word through
    // its tapback fallback. The parentheses around the OR terms are needed: without them the chat
    // condition would bind to the first term only and other chats' messages would come in.
    return schema.adapted(
        QByteArrayLiteral("SELECT m.ROWID, m.date, m.is_from_me, m.text, m.attributedBody, h.id, m.associated_message_type\n"
                          "FROM message m\n"
                          "JOIN chat_message_join cmj ON cmj.message_id = m.ROWID\n"
                          "LEFT JOIN handle h ON h.ROWID = m.handle_id\n"
                          "WHERE cmj.chat_id = ?\n"
                          "  AND (\n"
                          "    (m.text IS NOT NULL AND length(trim(m.text)) > 0)\n"
                          "    OR m.attributedBody IS NOT NULL\n"
                          "    OR (m.associated_message_type >= 2000 AND m.associated_message_type <= 3999)\n"
                          "  )\n"
                          "ORDER BY m.date DESC\n"
                          "LIMIT ?"));
}

// Read newest first through the join table's index; messages of one time come by descending
// row id, as the reference gives them.
QByteArray DontGhostStatements::transcript(const Schema &schema)
{
    if (!schema.joinMessageDate)
        return transcriptReference(schema);
    // The content filter applies before the limit, so rows it rejects take up none of the places.
    // The numbered parameters keep the reference's order, chat id first and limit second, as
    // loadMessages binds them.
    return schema.adapted(
        QByteArrayLiteral("SELECT m.ROWID, m.date, m.is_from_me, m.text, m.attributedBody, h.id, m.associated_message_type\n"
                          "FROM chat_message_join cmj\n"
                          "JOIN message m ON m.ROWID = cmj.message_id\n"
                          "LEFT JOIN handle h ON h.ROWID = m.handle_id\n"
                          "WHERE cmj.chat_id = ?1\n"
                          "  AND (\n"
                          "    (m.text IS NOT NULL AND length(trim(m.text)) > 0)\n"
                          "    OR m.attributedBody IS NOT NULL\n"
                          "    OR (m.associated_message_type >= 2000 AND m.associated_message_type <= 3999)\n"
                          "  )\n"
                          "ORDER BY cmj.message_date DESC, cmj.message_id DESC\n"
                          "LIMIT ?2"));
}

} // namespace zarvo
