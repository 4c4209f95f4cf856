/*
 * Finds out which optional columns and indexes a Messages database has, and rewrites SQL text to
 * suit. A reader calls `of` once on the open database, then passes its statements through
 * `adapted`.
 */
#include "conversations/ChatDbSchema.h"

#include "core/SqliteDatabase.h"

#include <QStringList>
#include <optional>

namespace zarvo {

ChatDbSchema ChatDbSchema::of(SqliteDatabase &db)
{
    ChatDbSchema schema;
    const std::optional<QStringList> joinColumns = db.tableColumns(QStringLiteral("chat_message_join"));
    const std::optional<QStringList> messageColumns = db.tableColumns(QStringLiteral("message"));
    // A table whose columns could not be listed counts as having none of them, so every flag drawn
    // from it becomes false.
    auto has = [](const std::optional<QStringList> &columns, const char *name) {
        return columns && columns->contains(QLatin1String(name), Qt::CaseInsensitive);
    };
    schema.joinMessageDate = has(joinColumns, "message_date");
    schema.attributedBody = has(messageColumns, "attributedBody");
    schema.associatedMessageType = has(messageColumns, "associated_message_type");
    schema.cacheHasAttachments = has(messageColumns, "cache_has_attachments");
    schema.dateDelivered = has(messageColumns, "date_delivered");
    schema.dateRead = has(messageColumns, "date_read");
    // A failure to prepare, bind or step reads the same as a missing index.
    auto hasIndex = [&db](const char *name) {
        SqliteResult<SqliteStatement> probe
            = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1");
        return probe && probe->bindText(1, QString::fromLatin1(name))
            && probe->step() == SqliteStatement::StepResult::Row;
    };
    schema.readIndex = hasIndex("message_idx_is_read");
    schema.joinDateIndex = hasIndex("chat_message_join_idx_message_date_id_chat_id");
    return schema;
}

QByteArray ChatDbSchema::adapted(QByteArray sql) const
{
    // The replacement works on the raw text, so statements must use the alias "m" and exactly this
    // spelling and letter case. Only message columns are handled here; callers must act on the
    // join and index flags themselves.
    if (!attributedBody)
        sql.replace("m.attributedBody", "NULL");
    if (!associatedMessageType)
        sql.replace("m.associated_message_type", "NULL");
    if (!cacheHasAttachments)
        sql.replace("m.cache_has_attachments", "0");
    if (!dateDelivered)
        sql.replace("m.date_delivered", "0");
    if (!dateRead)
        sql.replace("m.date_read", "0");
    return sql;
}

} // namespace zarvo
