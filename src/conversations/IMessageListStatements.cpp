#include "conversations/IMessageListStatements.h"

namespace zarvo {

namespace {

// A chat's messages that exist, newest first by the join table's copy of the date.
#define NEWEST_OF(chat)                                                                                      \
    "FROM chat_message_join x\n"                                                                             \
    "        JOIN message m ON m.ROWID = x.message_id\n"                                                     \
    "        WHERE x.chat_id = " chat

} // namespace

QByteArray IMessageListStatements::adaptedTo(QByteArray sql, const Schema &schema)
{
    if (!schema.attributedBody)
        sql.replace("m.attributedBody", "NULL");
    if (!schema.associatedMessageType)
        sql.replace("m.associated_message_type", "NULL");
    if (!schema.cacheHasAttachments)
        sql.replace("m.cache_has_attachments", "0");
    return sql;
}

QByteArray IMessageListStatements::oneToOneReference(const Schema &schema)
{
    return adaptedTo(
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
                          "LIMIT ?"),
        schema);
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
    return adaptedTo(sql, schema);
}

QByteArray IMessageListStatements::groupsReference(const Schema &schema)
{
    return adaptedTo(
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
                          "LIMIT ?"),
        schema);
}

QByteArray IMessageListStatements::previewsReference(const Schema &schema)
{
    return adaptedTo(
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
                          "GROUP BY cmj.chat_id"),
        schema);
}

// Chats are ranked by the date of their newest message alone (one index step per chat); only
// the rows inside the limit get their unread count and newest own message. Chats whose
// newest messages share a time come in the order the reference statements give them on this
// SQLite: ascending chat row id for one-to-one chats, descending for group chats.
QByteArray IMessageListStatements::oneToOne(const Schema &schema)
{
    if (!schema.joinMessageDate)
        return oneToOneReference(schema);
    return adaptedTo(
        QByteArrayLiteral(
            "WITH ranked AS (\n"
            "  SELECT c.ROWID AS chat_id,\n"
            "         h.id AS handle_id_text,\n"
            "         (SELECT m.date " NEWEST_OF(
                "c.ROWID") "\n"
                           "          ORDER BY x.message_date DESC LIMIT 1) AS last_date\n"
                           "  FROM chat c\n"
                           "  JOIN chat_handle_join chj ON chj.chat_id = c.ROWID\n"
                           "  JOIN handle h ON h.ROWID = chj.handle_id\n"
                           "  WHERE (\n"
                           "    SELECT COUNT(*)\n"
                           "    FROM chat_handle_join one_to_one\n"
                           "    WHERE one_to_one.chat_id = c.ROWID\n"
                           "  ) = 1\n"
                           "),\n"
                           "page AS (\n"
                           "  SELECT chat_id, handle_id_text, last_date\n"
                           "  FROM ranked\n"
                           "  WHERE (last_date IS NOT NULL OR EXISTS (SELECT 1 " NEWEST_OF(
                               "ranked.chat_id") "))\n"
                                                 "    AND (?1 IS NULL OR last_date < ?2)\n"
                                                 "  ORDER BY last_date DESC, chat_id\n"
                                                 "  LIMIT ?3\n"
                                                 ")\n"
                                                 "SELECT p.chat_id,\n"
                                                 "       c.display_name,\n"
                                                 "       p.handle_id_text,\n"
                                                 "       p.last_date,\n"
                                                 "       (SELECT COUNT(*) " NEWEST_OF(
                                                     "p.chat_id") "\n"
                                                                  "          AND m.is_read = 0 AND "
                                                                  "m.is_from_me = 0),\n"
                                                                  "       (SELECT m.date " NEWEST_OF(
                                                                      "p.chat_id") "\n"
                                                                                   "          AND "
                                                                                   "m.is_from_me = 1\n"
                                                                                   "        ORDER BY "
                                                                                   "x.message_date DESC "
                                                                                   "LIMIT 1),\n"
                                                                                   "       c.guid,\n"
                                                                                   "       c.service_name\n"
                                                                                   "FROM page p\n"
                                                                                   "JOIN chat c ON c.ROWID = "
                                                                                   "p.chat_id\n"
                                                                                   "ORDER BY p.last_date "
                                                                                   "DESC, p.chat_id"),
        schema);
}

QByteArray IMessageListStatements::groups(const Schema &schema)
{
    if (!schema.joinMessageDate)
        return groupsReference(schema);
    return adaptedTo(
        QByteArrayLiteral(
            "WITH ranked AS (\n"
            "  SELECT c.ROWID AS chat_id,\n"
            "         (SELECT m.date " NEWEST_OF(
                "c.ROWID") "\n"
                           "          ORDER BY x.message_date DESC LIMIT 1) AS last_date\n"
                           "  FROM chat c\n"
                           "  WHERE (\n"
                           "    SELECT COUNT(*)\n"
                           "    FROM chat_handle_join members\n"
                           "    WHERE members.chat_id = c.ROWID\n"
                           "  ) > 1\n"
                           "),\n"
                           "page AS (\n"
                           "  SELECT chat_id, last_date\n"
                           "  FROM ranked\n"
                           "  WHERE (last_date IS NOT NULL OR EXISTS (SELECT 1 " NEWEST_OF(
                               "ranked.chat_id") "))\n"
                                                 "    AND (?1 IS NULL OR last_date < ?2)\n"
                                                 "  ORDER BY last_date DESC, chat_id DESC\n"
                                                 "  LIMIT ?3\n"
                                                 ")\n"
                                                 "SELECT p.chat_id,\n"
                                                 "       c.display_name,\n"
                                                 "       c.chat_identifier,\n"
                                                 "       p.last_date,\n"
                                                 "       (SELECT COUNT(*) " NEWEST_OF(
                                                     "p.chat_id") "\n"
                                                                  "          AND m.is_read = 0 AND "
                                                                  "m.is_from_me = 0),\n"
                                                                  "       (SELECT GROUP_CONCAT(h2.id, ',')\n"
                                                                  "        FROM chat_handle_join chj2\n"
                                                                  "        JOIN handle h2 ON h2.ROWID = "
                                                                  "chj2.handle_id\n"
                                                                  "        WHERE chj2.chat_id = c.ROWID),\n"
                                                                  "       c.guid\n"
                                                                  "FROM page p\n"
                                                                  "JOIN chat c ON c.ROWID = p.chat_id\n"
                                                                  "ORDER BY p.last_date DESC, p.chat_id "
                                                                  "DESC"),
        schema);
}

// Each chat id in the join table is visited by one index step from the previous one; per chat,
// the newest date among its messages with content, then the first such message of that date.
QByteArray IMessageListStatements::previews(const Schema &schema)
{
    if (!schema.joinMessageDate)
        return previewsReference(schema);
#define HAS_CONTENT                                                                                          \
    "(m.text IS NOT NULL AND length(trim(m.text)) > 0)\n"                                                    \
    "               OR m.attributedBody IS NOT NULL\n"                                                       \
    "               OR m.cache_has_attachments = 1\n"                                                        \
    "               OR (m.associated_message_type >= 2000 AND m.associated_message_type <= 3999)"
    return adaptedTo(QByteArrayLiteral(
                         "WITH RECURSIVE chats(id) AS (\n"
                         "  SELECT (SELECT MIN(chat_id) FROM chat_message_join)\n"
                         "  UNION ALL\n"
                         "  SELECT (SELECT MIN(chat_id) FROM chat_message_join WHERE chat_id > chats.id)\n"
                         "  FROM chats WHERE chats.id IS NOT NULL\n"
                         "),\n"
                         "newest AS (\n"
                         "  SELECT chats.id AS chat_id,\n"
                         "         (SELECT x.message_date " NEWEST_OF(
                             "chats.id") "\n"
                                         "            AND (" HAS_CONTENT ")\n"
                                         "          ORDER BY x.message_date DESC LIMIT 1) AS newest_date\n"
                                         "  FROM chats\n"
                                         "  WHERE chats.id IS NOT NULL\n"
                                         "),\n"
                                         "chosen AS (\n"
                                         "  SELECT n.chat_id,\n"
                                         "         (SELECT MIN(x.message_id) " NEWEST_OF(
                                             "n.chat_id") "\n"
                                                          "            AND x.message_date IS n.newest_date\n"
                                                          "            AND (" HAS_CONTENT ")) AS message_id\n"
                                                          "  FROM newest n\n"
                                                          ")\n"
                                                          "SELECT ch.chat_id,\n"
                                                          "       m.date,\n"
                                                          "       m.text,\n"
                                                          "       m.attributedBody,\n"
                                                          "       m.associated_message_type,\n"
                                                          "       m.cache_has_attachments\n"
                                                          "FROM chosen ch\n"
                                                          "JOIN message m ON m.ROWID = ch.message_id\n"
                                                          "ORDER BY ch.chat_id"),
        schema);
#undef HAS_CONTENT
}

QByteArray IMessageListStatements::fingerprint()
{
    return QByteArrayLiteral("SELECT MAX(ROWID),\n"
                             "       (SELECT COUNT(*) FROM message WHERE is_read = 0 AND is_from_me = 0)\n"
                             "FROM message");
}

#undef NEWEST_OF

} // namespace zarvo
