#pragma once

#include "core/Debouncer.h"
#include "core/PathWatcher.h"
#include "core/Scheduler.h"
#include "drafts/DeliveryRecordLedger.h"
#include "drafts/DraftDeliveryStanding.h"
#include "drafts/DraftStoreError.h"
#include "drafts/SendLock.h"
#include "models/Draft.h"
#include "models/DraftList.h"
#include "models/IMessageGroupDraftTarget.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <memory>
#include <optional>

namespace zarvo {

class AnalyticsClient;
class ApprovalAuthenticator;
class ProcessInspector;

// A field change of updateScheduling(): left out (std::nullopt) keeps the stored value, an
// explicit empty value (std::optional<T>{}) removes the field, a value sets it.
template <typename T> using FieldChange = std::optional<std::optional<T>>;

// The application's single owner of the two staged-draft folders of the storage home:
//   <home>/.orrin-mcp/drafts/<id>.json   iMessage drafts (and every draft without a platform)
//   <home>/.pelta-mcp/drafts/<id>.json   WhatsApp drafts
// It publishes every decodable draft of the watched folders as one list, newest first, of
// immutable records that the views share (a draft read again unchanged stays the same record),
// reloads 150 ms after the last change in a folder, removes iMessage drafts a week after they
// were sent, and makes every change the application itself makes to a draft: changes of an
// existing draft re-read it under the draft's lock file, so a send in progress or an MCP
// server working on the same draft is never overwritten.
//
// Lives on the main thread, and never reads the folders there on its own: the first load (with
// the start-up sweep), the debounced reload after a folder event, the periodic sweep and the
// reload after every change run on a worker. A change is published from memory at once; a
// background result is published on the main thread, and never when a newer load or
// publication came meanwhile. Until the first load is published the store is not `loaded`:
// its list is empty and means nothing, so nobody may count or send from it.
class DraftStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
public:
    static constexpr qint64 kWatchDebounceMs = 150;
    static constexpr qint64 kSweepIntervalMs = 21600LL * 1000;
    static constexpr qint64 kSweepAgeSeconds = 604800;
    // A draft file larger or deeper than this is not a draft to any reader here.
    static constexpr qint64 kMaxDraftFileBytes = 8LL * 1024 * 1024;
    static constexpr int kMaxDraftNesting = 32;
    static constexpr const char *kMarkSentOperation = "markSent(iMessage-only)";

    struct LoadResult {
        QList<Draft> drafts;
        std::optional<QString> error;
        // The same problems in words a user reads, one for each file or folder left out.
        QStringList notices;
    };
    // One draft file read: the draft, or none; when the file is left out for a reason the user
    // must hear of (too large, or its id is not its name), that reason, naming the file, and the
    // same reason as a user reads it, to follow the file's name ("is damaged or ...").
    struct DraftFileRead {
        std::optional<Draft> draft;
        std::optional<QString> problem;
        QString notice;
    };

    // homeOverride names the storage home; without one, the storage root of AppStoragePaths.
    // The scheduler gives the time and runs the debounce and sweep timers; the authenticator
    // mints schedule approvals; the process inspector judges the owners of lock files. All
    // three must outlive the store.
    DraftStore(Scheduler &scheduler, ApprovalAuthenticator &approvals, const ProcessInspector &processes,
        std::optional<QString> homeOverride = std::nullopt, QObject *parent = nullptr);
    ~DraftStore() override;

    // Where staged and discarded drafts are counted for product analytics; none (the default)
    // counts nothing. The client must outlive the store.
    void setAnalyticsClient(AnalyticsClient *client) { m_analytics = client; }
    // The delivery records the send road wrote in this run, which tell markSent() which version of
    // a draft went out; DeliveryRecordLedger::shared() unless set. Must outlive the store.
    void setDeliveryRecords(DeliveryRecordLedger *records) { m_deliveryRecords = records; }

    [[nodiscard]] const DraftList &drafts() const { return m_drafts; }
    // What the draft's delivery record means for it, judged as the send road judges it: the
    // application's own record (its tag verifies, or this run wrote it) tells what went out and
    // what is unclear; anyone else's that claims something is refused. Asks the secret store when
    // the draft has a record, so callers keep the answer for the version they show.
    [[nodiscard]] DraftDeliveryStanding deliveryStanding(const Draft &draft) const;
    // Whether a load of both folders has been published; never goes back to false.
    [[nodiscard]] bool loaded() const { return m_loaded; }
    // What the last load could not list, joined by "; ": a folder that cannot be listed
    // ("drafts: <reason>"), and a draft file left out for a reason of its own, too large or
    // holding an id that is not its name ("drafts/<file name>: <reason>", without a full stop as
    // the system's sentences come). Files that are not
    // drafts at all are left out silently.
    [[nodiscard]] const std::optional<QString> &lastRefreshError() const { return m_lastRefreshError; }
    // What the last load left out, one sentence a user reads for each file or folder; empty
    // exactly when lastRefreshError() is none. Changes with lastRefreshErrorChanged().
    [[nodiscard]] const QStringList &lastRefreshNotices() const { return m_lastRefreshNotices; }
    [[nodiscard]] QString imessageDir() const { return m_imessageDir; }
    [[nodiscard]] QString whatsappDir() const { return m_whatsappDir; }
    [[nodiscard]] QString storageHome() const { return m_storageHome; }
    [[nodiscard]] QString lockDir() const;
    // The two draft folders under a storage home: <home>/.orrin-mcp/drafts for iMessage and
    // <home>/.pelta-mcp/drafts for WhatsApp.
    [[nodiscard]] static QString imessageDraftFolder(const QString &home);
    [[nodiscard]] static QString whatsappDraftFolder(const QString &home);
    // Whether the WhatsApp folder is read and watched: it existed at start-up, or this store
    // has written a WhatsApp draft. Never goes back to false.
    [[nodiscard]] bool whatsappEnabled() const { return m_whatsappEnabled; }

    // Reads both folders now, on this thread, and publishes drafts, then lastRefreshError.
    // Blocks for as long as the read takes: the application calls refresh().
    void reload();
    // Waits up to `msecs` (-1: for as long as it takes) for the background loads under way to
    // end; their results still arrive through this thread's event loop. Whether they ended.
    bool waitForBackgroundLoads(int msecs = -1);
    // Reads both folders on a worker and publishes the result on this thread, unless a newer
    // load or publication came first.
    void refresh();
    // A draft by id from either folder, whatever whatsappEnabled says; none for an unsafe id.
    [[nodiscard]] std::optional<Draft> readDraft(const QString &id) const;
    // Writes the draft's file into its platform's folder (pretty-printed, keys in field
    // order, atomically, mode 0600). The list is not reloaded.
    DraftStoreStatus writeDraft(const Draft &draft);
    // Creates the WhatsApp folder when missing and reads and watches it from now on.
    DraftStoreStatus ensureWhatsAppWatching();

    // Removes iMessage drafts sent more than a week before `now`, with their snapshots, on this
    // thread, and reloads when one was removed.
    void sweepSentDrafts(const QDateTime &now);
    // The sweep of one iMessage folder; returns how many drafts it removed. Safe on any thread.
    static int sweepFolder(const QString &imessageDir, const QString &storageHome, const QDateTime &now);
    // Removes a draft's attachment snapshot folder (only UUID-named regular files in it, and
    // the folder once empty), never following a link. Failures are silent.
    void removeAttachmentSnapshot(const QString &id, Platform platform);
    static void removeAttachmentSnapshotUnder(
        const QString &storageHome, const QString &id, Platform platform);

    // Restarts the 150 ms countdown to a background reload; called for every folder event.
    void scheduleWatchRefresh();

    // --- Changes. Creations take no lock; changes of existing drafts hold its lock. ---
    // `id` names the new draft instead of a fresh UUID (a caller that must never make the same
    // draft twice derives it); an unsafe one is refused (InvalidDraftID).
    DraftStoreResult<Draft> createWhatsAppDraft(const QString &toHandle,
        const std::optional<QString> &toHandleName, const QString &body,
        const std::optional<QDateTime> &scheduledAt = std::nullopt, bool approveScheduledDraft = false,
        const std::optional<QList<ContextMessage>> &contextMessages = std::nullopt,
        const std::optional<QString> &source = std::nullopt, const std::optional<QString> &id = std::nullopt);
    DraftStoreResult<Draft> createIMessageDraft(const QString &toHandle,
        const std::optional<QString> &toHandleName, std::optional<qint64> inReplyToThreadID,
        const QString &body, const std::optional<QDateTime> &scheduledAt = std::nullopt,
        bool approveScheduledDraft = false,
        const std::optional<QList<ContextMessage>> &contextMessages = std::nullopt,
        const std::optional<QString> &source = std::nullopt);
    // A draft to a two-person iMessage group: addressed to the group's canonical recipient and
    // named by its participants. Refused (InvalidGroupTarget) unless the participants are two
    // different people with a contact key each.
    DraftStoreResult<Draft> createIMessageGroupDraft(const IMessageGroupDraftTarget &group,
        const QString &body, const std::optional<QDateTime> &scheduledAt = std::nullopt,
        bool approveScheduledDraft = false,
        const std::optional<QList<ContextMessage>> &contextMessages = std::nullopt,
        const std::optional<QString> &source = std::nullopt);

    DraftStoreResult<Draft> updateBody(const QString &id, const QString &body);
    DraftStoreResult<Draft> updateScheduling(const QString &id, const FieldChange<QString> &scheduledSendAt,
        const FieldChange<QString> &holdReason, const FieldChange<bool> &overrideSend,
        const FieldChange<bool> &scheduleApproved);
    // An edit of text and schedule together, as one write under one lock: either both changes
    // land or neither does. The body follows updateBody()'s rule; the scheduling fields follow
    // updateScheduling(). A draft approved after the change gets a tag minted over its new text.
    DraftStoreResult<Draft> updateBodyAndScheduling(const QString &id, const QString &body,
        const FieldChange<QString> &scheduledSendAt, const FieldChange<QString> &holdReason,
        const FieldChange<bool> &overrideSend, const FieldChange<bool> &scheduleApproved);
    // Refused (ReplacedWhileSending) when the file holds another version than the one a send of
    // this run last wrote its delivery record into.
    DraftStoreStatus markSent(const QString &id, const QDateTime &sentAt, const QString &service);
    // trackUserDiscard: the user threw the draft away (counted for analytics); an autosave
    // clearing its own draft passes false.
    DraftStoreStatus discard(const QString &id, bool trackUserDiscard = false);

    // Counts a newly written draft for analytics: remembers its body's fingerprint (so a send can
    // tell how much it was edited), records "draft_staged" and, with a schedule time, a one-time
    // "scheduled_message_created". Every creation calls it after the write.
    void trackDraftStaged(const Draft &draft, const std::optional<QDateTime> &scheduledAt);

    // The draft with a freshly minted schedule approval tag over its current content (none
    // when no approval key can be had); also remembered as approved in this run.
    [[nodiscard]] static Draft authenticatingScheduleApproval(
        const Draft &draft, ApprovalAuthenticator &approvals);

    // --- Reading folders; safe on any thread. ---
    [[nodiscard]] static LoadResult loadDraftDirs(
        const QString &imessageDir, const QString &whatsappDir, bool whatsappEnabled);
    // The drafts of one folder in listing order; a listing failure is appended to errors.
    // `label` names the folder's service in the notices ("iMessage", "WhatsApp").
    [[nodiscard]] static QList<Draft> loadDir(
        const QString &dir, const QString &label, QStringList &errors, QStringList &notices);
    // The loaded drafts as records, each one equal to a draft of `previous` as that record.
    [[nodiscard]] static DraftList keepUnchanged(QList<Draft> loaded, const DraftList &previous);
    // One draft file: a regular file (no link followed, a FIFO never waited on), within the
    // size and nesting caps, that decodes as a draft whose id is the file's name without ".json".
    [[nodiscard]] static std::optional<Draft> readDraftFile(const QString &path);
    // The same read for a file of a folder already found not to be a link.
    [[nodiscard]] static std::optional<Draft> decodeDraftFile(const QString &path);
    // The same, with the reason a file is left out when the user must hear of it.
    [[nodiscard]] static DraftFileRead readDraftFileReporting(const QString &path);
    // 1 to 128 UTF-8 bytes of ASCII letters, digits, "_" and "-".
    [[nodiscard]] static bool isSafeDraftID(const QString &id);

signals:
    // Emitted on every assignment, even of an equal value.
    void draftsChanged();
    void lastRefreshErrorChanged();
    // Once, when the first load is published.
    void loadedChanged();

private:
    void publish(DraftList drafts, std::optional<QString> error, QStringList notices);
    // Publishes the list with one draft replaced (or added), or with the id removed, at once,
    // and leaves the re-read of both folders to a background load. Before the first load there
    // is no list to change: the background load alone publishes.
    void publishChanged(const Draft &changed);
    void publishRemoved(const QString &id);
    void publishFromMemory();
    void startWatching();
    // A load of both folders on a worker, after a sweep when sweepAt is given.
    void startBackgroundLoad(std::optional<QDateTime> sweepAt = std::nullopt);
    [[nodiscard]] std::optional<SendLock> lockDraft(const QString &id) const;
    // An existing draft read under its lock, which it holds for as long as it lives.
    struct LockedDraft {
        SendLock lock;
        Draft stored;
    };
    // The start of every change of an existing draft: refuses an unsafe id (InvalidDraftID),
    // takes the draft's lock (DraftBusy when another holds it) and reads the draft
    // (DraftNotFound when neither folder has it).
    [[nodiscard]] DraftStoreResult<LockedDraft> lockAndRead(const QString &id) const;
    // Writes a changed draft and, once written, publishes it.
    DraftStoreStatus saveChanged(const Draft &changed);
    [[nodiscard]] QString folderFor(Platform platform) const;
    // A new draft: a fresh id and the staging time, the body, source and context given.
    [[nodiscard]] Draft stagedDraft(const QString &text, const std::optional<QString> &source,
        const std::optional<QList<ContextMessage>> &contextMessages) const;
    // Gives a new draft its schedule time (with the approval flag and tag when the caller
    // approved the schedule), writes it, counts it and publishes it.
    DraftStoreResult<Draft> writeCreated(
        Draft draft, const std::optional<QDateTime> &scheduledAt, bool approveScheduledDraft);

    Scheduler &m_scheduler;
    ApprovalAuthenticator &m_approvals;
    const ProcessInspector &m_processes;
    AnalyticsClient *m_analytics = nullptr;
    DeliveryRecordLedger *m_deliveryRecords = &DeliveryRecordLedger::shared();
    DraftList m_drafts;
    std::optional<QString> m_lastRefreshError;
    QStringList m_lastRefreshNotices;
    QString m_storageHome;
    QString m_imessageDir;
    QString m_whatsappDir;
    bool m_loaded = false;
    bool m_whatsappEnabled = false;
    bool m_whatsappWatched = false;
    PathWatcher m_watcher;
    std::unique_ptr<Debouncer> m_refresh;
    TimerId m_sweepTimer;
    quint64 m_loadGeneration = 0; // a background result is published only if still the latest
    // The background loads run here and not on Qt's global pool: the raster paint engine and
    // image conversions split their work onto the global pool and the GUI thread waits for the
    // pieces, so a load of thousands of drafts holding its threads for seconds would hold a
    // frame that long. Last, so that the loads under way end before the rest is destroyed.
    QThreadPool m_loads;
};

} // namespace zarvo
