#pragma once

#include "labs/babysitter/BabysitterDatabase.h"
#include "labs/babysitter/BabysitterStoreError.h"
#include "services/ContactMatch.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>
#include <variant>

namespace zarvo {

template <typename T> using BabysitterResult = std::variant<T, BabysitterStoreError>;

// The one owner of `<storage home>/.orrin-mcp/babysitter.json`: the sitter roster and every
// babysitting request with its asks. The file is read once, when the store is made, and the
// whole document is written (sorted keys, atomically, mode 0600) after every change; it is not
// watched. A document that cannot be read is moved aside and a fresh one started; when it
// cannot be moved, nothing is ever written over it. Refusals are returned before anything
// changes. Main thread only.
class BabysitterStore : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxTags = 12;
    static constexpr int kMaxRecentOutcomes = 20;
    static constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;

    // Empty means `<storage home>/.orrin-mcp/babysitter.json`.
    explicit BabysitterStore(const QString &filePath = {}, QObject *parent = nullptr);

    [[nodiscard]] static QString defaultFilePath();
    [[nodiscard]] const QString &filePath() const { return m_filePath; }
    [[nodiscard]] const BabysitterDatabase &database() const { return m_database; }
    [[nodiscard]] const std::optional<QString> &lastError() const { return m_lastError; }

    void load();
    void persist();

    // --- The roster ---
    // By rank, then by name (case-insensitive, localized); stable.
    [[nodiscard]] QList<BabysitterProfile> rosterOrder() const;
    [[nodiscard]] QList<BabysitterProfile> activeProfiles() const;
    [[nodiscard]] std::optional<BabysitterProfile> profile(const QString &id) const;
    BabysitterResult<BabysitterProfile> addContact(
        const ContactMatch &match, const std::optional<QString> &handle, const QDateTime &now);
    std::optional<BabysitterStoreError> updateProfile(const QString &id, const QString &rate, const QStringList &tags,
        const QString &notes, const std::optional<QString> &preferredHandle, bool isActive, const QDateTime &now);
    std::optional<BabysitterStoreError> removeProfile(const QString &id);
    // Moves the sitters at the offsets (in roster order) to stand before the one at `to` (the
    // count: the end), as a list moves a set of rows; every sitter gets its new rank.
    void reorderProfiles(const QList<int> &offsets, int to, const QDateTime &now);
    // Counts an outcome into a sitter's statistics; does not write. Unknown ids change nothing.
    void recordStats(const QString &sitterID, const BabysitterOutcomeRecord &record);

    [[nodiscard]] static BabysitterResult<BabysitterContactSnapshot> makeSnapshot(
        const ContactMatch &match, const std::optional<QString> &handle, const QDateTime &now);
    // Trimmed, without empty ones and without repeats ignoring case, the first twelve.
    [[nodiscard]] static QStringList normalizedTags(const QStringList &tags);

    // --- Requests ---
    struct Prepared {
        BabysitterRequest request;
        BabysitterOutreach outreach;
        BabysitterProfile profile;
    };
    // The first open request in the list (the newest open one), if any.
    [[nodiscard]] std::optional<BabysitterRequest> activeRequest() const;
    // The reply timeout for a start this far ahead: 30 minutes up to a day, 120 up to a week,
    // else 240.
    [[nodiscard]] static qint64 replyTimeoutMinutes(const QDateTime &startsAt, const QDateTime &now);
    BabysitterResult<BabysitterRequest> createRequest(const QDateTime &startsAt, const QDateTime &endsAt,
        const QString &note, const std::optional<BabysitterContactSnapshot> &partner,
        const QStringList &orderedSitterIDs, const QDateTime &now);
    BabysitterResult<Prepared> prepareNextOutreach(const QDateTime &now);
    std::optional<BabysitterStoreError> recordDraft(const QString &requestID, const QString &outreachID,
        const QString &draftID, const BabysitterMessageTarget &target, const QDateTime &now);
    // The ask carried by this draft was sent: it waits for a reply until the deadline. An ask
    // already answered (or cancelled) before its draft went out stays as it is, and so does its
    // request. Unknown drafts change nothing.
    void markOutreachSent(const QString &draftID, const QDateTime &sentAt, const QDateTime &now);
    std::optional<BabysitterStoreError> recordOutcome(const QString &requestID, const QString &outreachID,
        BabysitterOutcome outcome, const QDateTime &resolvedAt);
    std::optional<BabysitterStoreError> cancelActiveRequest(const QDateTime &now);

    [[nodiscard]] static QString timestamp(const QDateTime &when);
    [[nodiscard]] static std::optional<QDateTime> readTimestamp(const QString &text);
    [[nodiscard]] static QString newId();

signals:
    void databaseChanged();
    void lastErrorChanged();

private:
    void setLastError(const std::optional<QString> &error);
    void normalizeRanks();
    [[nodiscard]] int activeRequestIndex() const;
    [[nodiscard]] int requestIndex(const QString &id) const;
    [[nodiscard]] std::optional<QString> quarantineCorruptFile(const QDateTime &now) const;
    void advanceRequestAfterNonAccept(int requestIdx, const QDateTime &now);

    QString m_filePath;
    BabysitterDatabase m_database;
    std::optional<QString> m_lastError;
    // An unreadable file that could not be moved aside is never written over.
    bool m_writeBlocked = false;
};

} // namespace zarvo
