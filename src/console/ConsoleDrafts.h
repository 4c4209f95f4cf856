#pragma once

#include "models/Draft.h"
#include "models/DraftList.h"

#include <QDateTime>
#include <QList>
#include <QObject>

namespace zarvo {

class ApprovalVerifier;
class DraftStore;
class ScheduleStatusSource;

// What the console's panes read and change of the draft store: the published drafts and the
// three changes of the Schedule pane. Main thread. Errors of the changes are dropped by the
// panes, so they report only whether the change was made.
class ConsoleDrafts : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ConsoleDrafts() override;

    [[nodiscard]] virtual DraftList drafts() const = 0;
    // False until the drafts have been read for the first time; nothing is counted or sent from
    // the list before. A change is announced by draftsChanged.
    [[nodiscard]] virtual bool loaded() const { return true; }
    // Whether the user approved this scheduled draft with a hold: its approval flag is set and its
    // approval tag proves that approval for the draft as it stands. A flag alone, as any process
    // may write it into the file, proves nothing.
    [[nodiscard]] virtual bool scheduleApproved(const Draft &draft) const = 0;
    // Every reason that holds the scheduled draft back as of `now`, as their file values, given
    // whether it is approved; never the reason stored in its file. By default only waiting for
    // the user's approval.
    [[nodiscard]] virtual QStringList holdReasons(
        const Draft &draft, bool approved, const QDateTime &now) const;
    // Marks an iMessage draft sent; refused for a WhatsApp draft.
    virtual bool markSent(const QString &id, const QDateTime &sentAt, const QString &service) = 0;
    // Clears the scheduled time and the hold reason and sets override_send to false; the
    // schedule approval flag stays.
    virtual bool returnToDraft(const QString &id) = 0;
    // Deletes the draft, counted as the user's discard.
    virtual bool discard(const QString &id) = 0;

signals:
    void draftsChanged();
};

// The console's view of the application's draft store.
class DraftStoreConsoleDrafts final : public ConsoleDrafts {
    Q_OBJECT
public:
    // The verifier checks schedule approval tags, and the schedule source (when given) answers
    // both questions about a schedule in its place; all must outlive this.
    DraftStoreConsoleDrafts(DraftStore &store, const ApprovalVerifier &approvals,
        const ScheduleStatusSource *schedule = nullptr, QObject *parent = nullptr);

    [[nodiscard]] DraftList drafts() const override;
    [[nodiscard]] bool loaded() const override;
    [[nodiscard]] bool scheduleApproved(const Draft &draft) const override;
    [[nodiscard]] QStringList holdReasons(
        const Draft &draft, bool approved, const QDateTime &now) const override;
    bool markSent(const QString &id, const QDateTime &sentAt, const QString &service) override;
    bool returnToDraft(const QString &id) override;
    bool discard(const QString &id) override;

private:
    DraftStore &m_store;
    const ApprovalVerifier &m_approvals;
    const ScheduleStatusSource *m_schedule;
};

} // namespace zarvo
