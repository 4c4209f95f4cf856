#include "conversations/IMessageTranscriptStatements.h"

namespace zarvo {

namespace {

constexpr const char *kContentFilter
    = "  AND (\n"
      "    (m.text IS NOT NULL AND length(trim(m.text)) > 0)\n"
      "    OR m.attributedBody IS NOT NULL\n"
      "    OR m.cache_has_attachments = 1\n"
      "    OR (m.associated_message_type >= 2000 AND m.associated_message_type <= 3999)\n"
      "  )\n";

constexpr const char *kPageColumns
    = "SELECT m.guid, m.date, m.is_from_me, h.id, m.text, m.attributedBody, m.associated_message_type,\n"
      "       m.date_delivered, m.date_read, m.ROWID, m.cache_has_attachments\n";

QByteArray placeholders(int count, const char *each)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += ",";
        out += each;
    }
    return out;
}

} // namespace

QByteArray IMessageTranscriptStatements::pageReference(const Schema &schema)
{
    return schema.adapted(
        QByteArrayLiteral("SELECT m.guid, m.date, m.is_from_me, h.id, m.text, m.attributedBody, "
                          "m.associated_message_type,\n"
                          "       m.date_delivered, m.date_read, m.ROWID, m.cache_has_attachments\n"
                          "FROM message m\n"
                          "JOIN chat_message_join cmj ON cmj.message_id = m.ROWID\n"
                          "LEFT JOIN handle h ON h.ROWID = m.handle_id\n"
                          "WHERE cmj.chat_id = ?\n"
                          "  AND (? IS NULL OR m.date < ?)\n"
                          "  AND (\n"
                          "    (m.text IS NOT NULL AND length(trim(m.text)) > 0)\n"
                          "    OR m.attributedBody IS NOT NULL\n"
                          "    OR m.cache_has_attachments = 1\n"
                          "    OR (m.associated_message_type >= 2000 AND m.associated_message_type <= 3999)\n"
                          "  )\n"
                          "ORDER BY m.date DESC\n"
                          "LIMIT ?"));
}

// The join table leads: its (chat_id, message_date, message_id) index gives the chat's messages
// newest first, from the cursor down, and the walk stops once the limit is reached. The date of
// the message row itself is checked too, so a join row out of step with its message never lets
// a message past the cursor. Messages of one instant come in the order the reference statement
// gives them on this SQLite: ascending row id.
QByteArray IMessageTranscriptStatements::page(bool withCursor, const Schema &schema)
{
    if (!schema.joinMessageDate)
        return pageReference(schema);
    QByteArray sql = kPageColumns;
    sql += "FROM chat_message_join cmj\n"
           "CROSS JOIN message m ON m.ROWID = cmj.message_id\n"
           "LEFT JOIN handle h ON h.ROWID = m.handle_id\n"
           "WHERE cmj.chat_id = ?1\n";
    sql += withCursor ? "  AND cmj.message_date < ?2 AND m.date < ?3\n" : "  AND ?2 IS NULL AND ?3 IS NULL\n";
    sql += kContentFilter;
    sql += "ORDER BY cmj.message_date DESC, cmj.message_id ASC\n"
           "LIMIT ?4";
    return schema.adapted(sql);
}

QByteArray IMessageTranscriptStatements::instant(const Schema &schema)
{
    QByteArray sql = kPageColumns;
    if (schema.joinMessageDate) {
        sql += "FROM chat_message_join cmj\n"
               "CROSS JOIN message m ON m.ROWID = cmj.message_id\n"
               "LEFT JOIN handle h ON h.ROWID = m.handle_id\n"
               "WHERE cmj.chat_id = ?1\n"
               "  AND cmj.message_date = ?2 AND m.date = ?2\n";
    } else {
        sql += "FROM message m\n"
               "JOIN chat_message_join cmj ON cmj.message_id = m.ROWID\n"
               "LEFT JOIN handle h ON h.ROWID = m.handle_id\n"
               "WHERE cmj.chat_id = ?1\n"
               "  AND m.date = ?2\n";
    }
    sql += kContentFilter;
    sql += "ORDER BY m.ROWID ASC";
    return schema.adapted(sql);
}

QByteArray IMessageTranscriptStatements::attachments(int count, bool hideAttachmentColumn)
{
    QByteArray sql = "SELECT maj.message_id, a.filename, a.mime_type, a.transfer_name, a.total_bytes\n"
                     "FROM message_attachment_join maj\n"
                     "JOIN attachment a ON a.ROWID = maj.attachment_id\n"
                     "WHERE maj.message_id IN (";
    sql += placeholders(count, "?");
    sql += ") ";
    if (hideAttachmentColumn)
        sql += "AND COALESCE(a.hide_attachment, 0) = 0";
    sql += "\nORDER BY maj.message_id, a.ROWID";
    return sql;
}

QByteArray IMessageTranscriptStatements::tapbacksReference(int count, bool emojiColumn)
{
    QByteArray sql
        = "SELECT m.associated_message_type, m.associated_message_guid, m.date, m.is_from_me, h.id, ";
    sql += emojiColumn ? "m.associated_message_emoji" : "NULL";
    sql += "\nFROM message m\n"
           "JOIN chat_message_join cmj ON cmj.message_id = m.ROWID\n"
           "LEFT JOIN handle h ON h.ROWID = m.handle_id\n"
           "WHERE cmj.chat_id = ?\n"
           "  AND m.associated_message_type >= 2000\n"
           "  AND m.associated_message_type <= 3999\n"
           "  AND (";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            sql += " OR ";
        sql += "(m.associated_message_guid = ? OR m.associated_message_guid = ? OR m.associated_message_guid "
               "LIKE ? ESCAPE '\\')";
    }
    sql += ")\nORDER BY m.date DESC";
    return sql;
}

// The candidates come from the associated_message_guid index by equality probes only: per GUID
// the bare and "bp:" forms, and "p:<part>/" followed by the GUID for every part prefix that
// occurs in the database. The part prefixes are found by skipping through the "p:" entries of
// the index, one seek per distinct prefix (a handful: "p:0/", "p:1/", ...), so the cost follows
// the page, not the number of tapbacks in the database. Only the candidates' message rows are
// read. Tapbacks of one instant come newest row first.
QByteArray IMessageTranscriptStatements::tapbacks(int count, bool emojiColumn)
{
    QByteArray sql = "WITH RECURSIVE targets(guid) AS (VALUES ";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            sql += ",";
        sql += "(?" + QByteArray::number(i + 2) + ")";
    }
    sql += "),\n";
    sql += "parts(entry) AS (\n"
           "  SELECT (SELECT MIN(associated_message_guid) FROM message\n"
           "          WHERE associated_message_guid >= 'p:' AND associated_message_guid < 'p;')\n"
           "  UNION ALL\n"
           "  SELECT (SELECT MIN(associated_message_guid) FROM message\n"
           "          WHERE associated_message_guid >= (CASE WHEN instr(parts.entry, '/') > 0\n"
           "                  THEN substr(parts.entry, 1, instr(parts.entry, '/') - 1) || '0'\n"
           "                  ELSE parts.entry || char(1) END)\n"
           "            AND associated_message_guid < 'p;')\n"
           "  FROM parts WHERE parts.entry IS NOT NULL\n"
           "),\n"
           "prefixes(prefix) AS (\n"
           "  SELECT substr(entry, 1, instr(entry, '/')) FROM parts\n"
           "  WHERE entry IS NOT NULL AND instr(entry, '/') > 0\n"
           "),\n"
           "candidates(id) AS (\n"
           "  SELECT m.ROWID FROM message m WHERE m.associated_message_guid IN (SELECT guid FROM targets)\n"
           "  UNION\n"
           "  SELECT m.ROWID FROM message m WHERE m.associated_message_guid IN (SELECT 'bp:' || guid FROM "
           "targets)\n"
           "  UNION\n"
           "  SELECT m.ROWID FROM message m\n"
           "  WHERE m.associated_message_guid IN (SELECT p.prefix || t.guid FROM prefixes p, targets t)\n"
           ")\n";
    sql += "SELECT m.associated_message_type, m.associated_message_guid, m.date, m.is_from_me, h.id, ";
    sql += emojiColumn ? "m.associated_message_emoji" : "NULL";
    sql += "\nFROM candidates c\n"
           "CROSS JOIN message m ON m.ROWID = c.id\n"
           "JOIN chat_message_join cmj ON cmj.message_id = m.ROWID\n"
           "LEFT JOIN handle h ON h.ROWID = m.handle_id\n"
           "WHERE cmj.chat_id = ?1\n"
           "  AND m.associated_message_type >= 2000\n"
           "  AND m.associated_message_type <= 3999\n"
           "ORDER BY m.date DESC, m.ROWID DESC";
    return sql;
}

QString IMessageTranscriptStatements::partPattern(const QString &guid)
{
    QString escaped = guid;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QStringLiteral("p:%/") + escaped;
}

} // namespace zarvo
