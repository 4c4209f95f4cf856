#pragma once

#include "models/Draft.h"

#include <QDateTime>
#include <QList>
#include <QObject>

namespace zarvo {

class DraftStore;

// What the console's panes read and change of the draft store: the published drafts and the
// three changes of the Schedule pane. Main thread. Errors of the changes are dropped by the
// panes, so they report only whether the change was made.
class ConsoleDrafts : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ConsoleDrafts() override;

    [[nodiscard]] virtual QList<Draft> drafts() const = 0;
    // False until the drafts have been read for the first time; nothing is counted or sent from
    // the list before. A change is announced by draftsChanged.
    [[nodiscard]] virtual bool loaded() const { return true; }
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
    explicit DraftStoreConsoleDrafts(DraftStore &store, QObject *parent = nullptr);

    [[nodiscard]] QList<Draft> drafts() const override;
    [[nodiscard]] bool loaded() const override;
    bool markSent(const QString &id, const QDateTime &sentAt, const QString &service) override;
    bool returnToDraft(const QString &id) override;
    bool discard(const QString &id) override;

private:
    DraftStore &m_store;
};

} // namespace zarvo
