#pragma once

#include "support/AttributedBodyWriter.h"
#include "support/SqliteFixtureDb.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <random>

namespace zarvo {

// Builds a Messages database (chat.db) with the schema the Messages application keeps:
// the message, handle, chat, join, attachment and bookkeeping tables with their columns,
// the usual indexes and the write-ahead-log journal. Rows are added through a small API
// that fills the columns the way Messages does (GUIDs, chat identifiers, styles, join rows,
// attachment flags, tapback references). Every failure throws std::runtime_error.
class ChatDbBuilder {
public:
    // Unit of the stored message and attachment dates. Current databases use nanoseconds
    // since 2001-01-01 UTC; older ones used seconds since 2001.
    enum class DateUnit { NanosecondsSince2001, SecondsSince2001, SecondsSince1970 };

    struct Options {
        DateUnit dateUnit = DateUnit::NanosecondsSince2001;
        bool walJournal = true;
        quint32 seed = 20010101; // GUIDs are drawn from this seed, so builds are reproducible
        QString account = QStringLiteral("E:me@example.com");
    };

    struct ChatRef {
        qint64 rowId = 0;
        QString guid;
        QString identifier;
        QString service;
        QList<qint64> handleRowIds;
        bool isGroup = false;
    };

    struct MessageRef {
        qint64 rowId = 0;
        QString guid;
        qint64 storedDate = 0;
    };

    struct ChatSpec {
        std::optional<QString> guid; // default: "<service>;-;<identifier>" or "<service>;+;<identifier>"
        QString identifier;
        QString service = QStringLiteral("iMessage");
        int style = 45; // 45 one-to-one, 43 group
        std::optional<QString> displayName;
        std::optional<QString> roomName;
        QList<qint64> handleRowIds;
        bool isArchived = false;
    };

    struct MessageSpec {
        // Stored in `text`; absent stores NULL (as Messages does for many messages whose text
        // lives only in attributedBody).
        std::optional<QString> text;
        // Text archived into attributedBody; absent takes `text`. Set `withAttributedBody`
        // false to store NULL there.
        std::optional<QString> bodyText;
        bool withAttributedBody = true;
        std::optional<QByteArray> rawAttributedBody; // stored as is, overriding the two above
        AttributedBodyWriter::LengthForm lengthForm = AttributedBodyWriter::LengthForm::Automatic;

        bool fromMe = false;
        // Sender handle row: absent picks the chat's first handle, except for the user's own
        // messages in a group chat (0, as Messages stores them).
        std::optional<qint64> handleRowId;
        QDateTime date = QDateTime::currentDateTimeUtc();
        std::optional<qint64> rawDate; // stored in `date` unconverted (legacy or odd values)
        bool isRead = true;
        std::optional<QDateTime> dateRead;
        std::optional<QDateTime> dateDelivered;
        std::optional<bool> isSent; // default: fromMe
        std::optional<bool> isDelivered; // default: fromMe
        std::optional<QString> service; // default: the chat's service
        qint64 error = 0;
        std::optional<QString> guid;
        qint64 associatedMessageType = 0;
        std::optional<QString> associatedMessageGuid;
        std::optional<QString> associatedMessageEmoji;
        std::optional<QString> threadOriginatorGuid;
        std::optional<QString> replyToGuid;
        qint64 itemType = 0;
        std::optional<QString> groupTitle;
        std::optional<QString> balloonBundleId;
        std::optional<QString> expressiveSendStyleId;
        bool isAudioMessage = false;
        std::optional<QDateTime> dateEdited;
        std::optional<QDateTime> dateRetracted;
        std::optional<QString> destinationCallerId;
    };

    // How a tapback names its target in associated_message_guid.
    enum class TargetForm { Part, BubblePart, Bare }; // "p:<n>/<guid>", "bp:<guid>", "<guid>"

    struct ReactionSpec {
        QString targetGuid;
        int type = 2000; // 2000-2006 add a reaction, 3000-3006 remove it
        bool fromMe = false;
        std::optional<qint64> handleRowId;
        QDateTime date = QDateTime::currentDateTimeUtc();
        std::optional<QString> emoji; // for type 2006 / 3006
        int part = 0;
        TargetForm form = TargetForm::Part;
        QString quotedText; // the target's text, quoted in the reaction's own text
    };

    struct AttachmentSpec {
        QString filename; // as stored, usually "~/Library/Messages/Attachments/.."
        std::optional<QString> mimeType = QStringLiteral("image/png");
        std::optional<QString> transferName;
        qint64 totalBytes = 0;
        std::optional<QString> uti = QStringLiteral("public.png");
        bool isSticker = false;
        bool hideAttachment = false;
        bool isOutgoing = false;
        std::optional<QDateTime> createdDate;
        std::optional<QString> guid;
    };

    // Creates the database at `path` (parents included) with the full schema.
    explicit ChatDbBuilder(const QString &path);
    ChatDbBuilder(const QString &path, Options options);
    ~ChatDbBuilder();
    ChatDbBuilder(const ChatDbBuilder &) = delete;
    ChatDbBuilder &operator=(const ChatDbBuilder &) = delete;

    QString path() const { return m_db.path(); }
    const Options &options() const { return m_options; }

    // A handle row for `id` on `service`; an existing (id, service) pair returns its row.
    qint64 addHandle(const QString &id, const QString &service = QStringLiteral("iMessage"),
        const QString &country = QStringLiteral("us"));

    ChatRef addChat(const ChatSpec &spec);
    // A one-to-one chat (style 45) with the handle `id`, created when needed.
    ChatRef addDirectChat(const QString &id, const QString &service = QStringLiteral("iMessage"),
        std::optional<QString> displayName = std::nullopt);
    // A group chat (style 43) with the given handles, created when needed.
    ChatRef addGroupChat(const QStringList &ids, std::optional<QString> displayName = std::nullopt,
        const QString &service = QStringLiteral("iMessage"));

    MessageRef addMessage(const ChatRef &chat, const MessageSpec &spec);
    // Convenience: a plain text message with text and attributedBody both set.
    MessageRef addText(
        const ChatRef &chat, const QString &text, const QDateTime &date, bool fromMe, bool isRead = true);
    MessageRef addReaction(const ChatRef &chat, const ReactionSpec &spec);
    // An attachment row joined to `message`; marks the message as having attachments.
    qint64 addAttachment(const MessageRef &message, const AttachmentSpec &spec);

    // Records a deleted message GUID.
    void addDeletedMessage(const QString &guid);

    // The stored form of a point in time in this database's date unit.
    qint64 storedDate(const QDateTime &when) const;
    static qint64 storedDate(const QDateTime &when, DateUnit unit);

    // The text Messages writes for a tapback ("Loved “hi”", "Removed a like from “hi”").
    static QString reactionText(int type, const QString &quotedText, const std::optional<QString> &emoji);

    // A fresh upper-case UUID drawn from the builder's seed.
    QString nextGuid();

    // Batches inserts into one transaction (much faster for big fixtures).
    void begin() { m_db.begin(); }
    void commit() { m_db.commit(); }

    SqliteFixtureDb &db() { return m_db; }
    void exec(const QString &sql) { m_db.exec(sql); }

    // Checkpoints and closes; further calls throw.
    void close() { m_db.close(); }

    // The schema statements (tables and indexes) this builder creates.
    static QStringList schemaStatements();

private:
    Options m_options;
    SqliteFixtureDb m_db;
    std::mt19937 m_rng;
};

} // namespace zarvo
