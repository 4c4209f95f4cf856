/*
 * Looks up address-book identifiers on a small thread pool and publishes them in batches. Each job
 * started by registerHandles posts its result to the main thread, where stage collects it and
 * flush publishes it after a quiet spell. The store's members are changed only on the main thread,
 * so they need no lock.
 */
#include "conversations/ContactIdentityStore.h"

#include "core/PoolJob.h"
#include "platform/ContactsSource.h"
#include "services/ContactAvatarStore.h"

#include <QCoreApplication>
#include <QPointer>

namespace zarvo {

ContactIdentityStore::ContactIdentityStore(
    const ContactsSource &contacts, Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_contacts(contacts)
    , m_scheduler(scheduler)
{
    // Lookups are background work that must not compete with the interface.
    m_pool.setMaxThreadCount(2);
    m_pool.setThreadPriority(QThread::LowPriority);
}

ContactIdentityStore::~ContactIdentityStore()
{
    // Drops queued jobs first, so the wait covers only those already running. The wait is needed
    // because workers read the address book through a plain pointer.
    m_pool.clear();
    m_pool.waitForDone();
}

void ContactIdentityStore::registerHandles(const QStringList &handles)
{
    if (m_contacts.authorizationStatus() != ContactsAuthorization::Authorized)
        return;
    for (const QString &handle : handles) {
        const std::optional<QString> key = ContactAvatarStore::canonicalKey(handle);
        if (!key || m_attempted.contains(*key))
            continue;
        // Marked before the lookup starts, so a repeat within the same list, or a call made while
        // the job is still running, does not start a second one.
        m_attempted.insert(*key);
        const std::optional<ContactPredicate> predicate = ContactAvatarStore::predicate(handle);
        if (!predicate)
            continue;

        ++m_inFlight;
        QPointer<ContactIdentityStore> self(this);
        const ContactsSource *contacts = &m_contacts;
        PoolJob::start(&m_pool, [self, contacts, predicate = *predicate, key = *key]() {
            const ContactsResult<QStringList> found = predicate.matchingIdentifiers(*contacts);
            std::optional<QString> identifier;
            // When several contacts match, the first identifier is taken.
            if (found.ok() && !found.value().isEmpty())
                identifier = found.value().first();
            // Back on the main thread through the application object, which outlives the
            // store; the store itself may be gone by then.
            PoolJob::toMainThread([self, key, identifier]() {
                if (!self)
                    return;
                // Counted down for failed and empty lookups too, so the counter returns to zero.
                --self->m_inFlight;
                if (identifier)
                    self->stage(key, *identifier);
            });
        });
    }
}

void ContactIdentityStore::stage(const QString &key, const QString &identifier)
{
    m_staged.insert(key, identifier);
    // Each result restarts the delay: results at 0 and 150 ms are published together at 350 ms.
    m_scheduler.cancel(m_flushTimer);
    m_flushTimer = m_scheduler.schedule(kFlushDelayMs, this, [this]() { flush(); });
}

void ContactIdentityStore::flush()
{
    if (m_staged.isEmpty())
        return;
    m_identifiers.insert(m_staged);
    // Emptied before the signal, so a slot that leads back here finds nothing staged twice.
    m_staged.clear();
    emit identifiersChanged();
}

} // namespace zarvo
