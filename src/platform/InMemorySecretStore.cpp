/*
 * Keeps secrets in a hash keyed by service and account together, with one mutex guarding the
 * items, the failure switches and the counters. The get, set and remove calls each lock, count
 * themselves and check the switches before touching the items, so a refused call is counted but
 * changes nothing.
 */
#include "platform/InMemorySecretStore.h"

#include <QMutexLocker>

namespace zarvo {

SecretLookup InMemorySecretStore::get(const QString &service, const QString &account)
{
    QMutexLocker lock(&m_mutex);
    ++m_gets;
    if (m_unavailable)
        return SecretLookup::makeUnavailable(*m_unavailable);
    const auto it = m_items.constFind({ service, account });
    if (it == m_items.constEnd())
        return SecretLookup::makeNotFound();
    return SecretLookup::makeFound(*it);
}

SecretChange InMemorySecretStore::set(
    const QString &service, const QString &account, const QByteArray &secret)
{
    QMutexLocker lock(&m_mutex);
    ++m_sets;
    if (m_unavailable)
        return SecretChange::makeUnavailable(*m_unavailable);
    // Checked after m_unavailable, whose text wins when both are set.
    if (m_writesRefused)
        return SecretChange::makeUnavailable(*m_writesRefused);
    m_items.insert({ service, account }, secret);
    return SecretChange::makeDone();
}

SecretChange InMemorySecretStore::remove(const QString &service, const QString &account)
{
    QMutexLocker lock(&m_mutex);
    ++m_removes;
    if (m_unavailable)
        return SecretChange::makeUnavailable(*m_unavailable);
    // Removing the same pair twice gives done, then not found.
    return m_items.remove({ service, account }) ? SecretChange::makeDone() : SecretChange::makeNotFound();
}

void InMemorySecretStore::setUnavailable(std::optional<QString> error)
{
    QMutexLocker lock(&m_mutex);
    m_unavailable = std::move(error);
}

void InMemorySecretStore::setWritesRefused(std::optional<QString> error)
{
    QMutexLocker lock(&m_mutex);
    m_writesRefused = std::move(error);
}

std::optional<QByteArray> InMemorySecretStore::peek(const QString &service, const QString &account) const
{
    // Leaves the counters alone, so a test can look at the contents without changing getCount().
    QMutexLocker lock(&m_mutex);
    const auto it = m_items.constFind({ service, account });
    if (it == m_items.constEnd())
        return std::nullopt;
    // The copy is made before the lock is released, so a later set() cannot alter it.
    return *it;
}

qsizetype InMemorySecretStore::size() const
{
    QMutexLocker lock(&m_mutex);
    return m_items.size();
}

int InMemorySecretStore::getCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_gets;
}

int InMemorySecretStore::setCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_sets;
}

int InMemorySecretStore::removeCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_removes;
}

} // namespace zarvo
