#pragma once

#include "conversations/ConversationConsolidationPolicy.h"
#include "core/Scheduler.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

namespace zarvo {

class ContactsSource;

// Finds, in the background, the address-book identifier of every handle a conversation list
// shows, so one person's chats can be folded into one row. Main thread only; only the
// address-book reads run on worker threads, and their results come back to the main thread.
//
// Each contact key is looked up at most once per store: a handle without a match, or whose
// read failed, is not tried again. Results are published together 200 ms after the last one of
// a burst, so the list is folded again once per burst. `identifiers` only grows.
class ContactIdentityStore : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kFlushDelayMs = 200;

    // The address book must outlive the store; the scheduler runs the publishing delay.
    ContactIdentityStore(const ContactsSource &contacts, Scheduler &scheduler, QObject *parent = nullptr);
    // Waits for lookups already running; their results are dropped.
    ~ContactIdentityStore() override;

    // Starts a lookup for each handle whose contact key was not looked up before, and returns
    // at once. Does nothing while address-book access is not granted, so handles offered
    // before access is granted are looked up when offered again afterwards.
    void registerHandles(const QStringList &handles);

    // Contact key to address-book identifier, as published so far.
    [[nodiscard]] const ConversationConsolidationPolicy::ContactIdentities &identifiers() const
    {
        return m_identifiers;
    }

    // Lookups started whose results have not come back to the main thread yet.
    [[nodiscard]] int lookupsInFlight() const { return m_inFlight; }

signals:
    // `identifiers` gained entries; once per burst of results.
    void identifiersChanged();

private:
    void stage(const QString &key, const QString &identifier);
    void flush();

    const ContactsSource &m_contacts;
    Scheduler &m_scheduler;
    ConversationConsolidationPolicy::ContactIdentities m_identifiers;
    QSet<QString> m_attempted;
    QHash<QString, QString> m_staged;
    TimerId m_flushTimer;
    int m_inFlight = 0;
    QThreadPool m_pool;
};

} // namespace zarvo
