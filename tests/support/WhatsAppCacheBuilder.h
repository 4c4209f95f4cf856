#pragma once

#include "support/SqliteFixtureDb.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace zarvo {

// Builds the WhatsApp service's message cache (messages.db): tables `threads`, `contacts`
// and `messages`, times in milliseconds since 1970-01-01 UTC, write-ahead-log journal.
// Every failure throws std::runtime_error.
class WhatsAppCacheBuilder {
public:
    struct ThreadSpec {
        QString jid; // user ids end in "@s.whatsapp.net", group ids in "@g.us"
        std::optional<QString> displayName;
        std::optional<bool> isGroup; // default: from the id's suffix
        std::optional<QDateTime> lastMessageAt;
        std::optional<QDateTime> lastSeenAt; // absent stores NULL (never recorded)
        bool archived = false;
    };

    struct ContactSpec {
        QString jid;
        std::optional<QString> displayName;
        std::optional<QString> pushName;
        bool isBusiness = false;
    };

    struct MessageSpec {
        QString threadJid;
        std::optional<QString> messageId; // default: a generated upper-case hex id
        std::optional<QString> senderJid; // default: the thread id for others' messages in a chat
        bool fromMe = false;
        QDateTime at = QDateTime::currentDateTimeUtc();
        std::optional<QString> body;
        std::optional<QString> mediaType; // "image", "video", "audio", "document"
        std::optional<QString> mediaMime;
        std::optional<QString> mediaFileName;
        qint64 mediaSize = 0;
        std::optional<QString> quotedMessageId;
        // Raise the thread's last_message_ts to this message's time (the service does).
        bool touchThread = true;
    };

    explicit WhatsAppCacheBuilder(const QString &path, bool walJournal = true);

    QString path() const { return m_db.path(); }

    void addThread(const ThreadSpec &spec);
    void addContact(const ContactSpec &spec);
    // Adds a message and returns its id; creates a bare thread row when the thread is new.
    QString addMessage(const MessageSpec &spec);
    void setLastSeen(const QString &jid, std::optional<QDateTime> at);

    static qint64 millis(const QDateTime &when) { return when.toMSecsSinceEpoch(); }
    static bool isGroupJid(const QString &jid) { return jid.endsWith(QLatin1String("@g.us")); }

    static QStringList schemaStatements();

    void begin() { m_db.begin(); }
    void commit() { m_db.commit(); }
    void exec(const QString &sql) { m_db.exec(sql); }
    SqliteFixtureDb &db() { return m_db; }
    void close() { m_db.close(); }

private:
    SqliteFixtureDb m_db;
    quint64 m_counter = 0;
};

} // namespace zarvo
