#pragma once

#include <QByteArray>

namespace zarvo {

class SqliteDatabase;

// Which optional columns a Messages database has. Older databases lack some of them; the readers
// then run their statements with each missing message column replaced by a stand-in value, and
// without the join table's date copy they fall back to statements that do not need it.
struct ChatDbSchema {
    bool joinMessageDate = true; // chat_message_join.message_date
    bool readIndex = true; // the index message_idx_is_read, named by the list statements
    // The index chat_message_join_idx_message_date_id_chat_id, named by the first one-to-one page.
    bool joinDateIndex = true;
    bool attributedBody = true;
    bool associatedMessageType = true;
    bool cacheHasAttachments = true;
    bool dateDelivered = true;
    bool dateRead = true;

    // The columns the open database actually has.
    [[nodiscard]] static ChatDbSchema of(SqliteDatabase &db);

    // `sql` with every missing message column replaced by its stand-in value: NULL for the body
    // and the reaction type, 0 for the attachment flag and the delivery and read dates.
    [[nodiscard]] QByteArray adapted(QByteArray sql) const;
};

} // namespace zarvo
