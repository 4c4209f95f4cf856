/*
 * Stores values already normalised by setValue(), so that reads return them as they are.
 */
#include "platform/InMemoryDefaults.h"

namespace zarvo {

std::optional<QVariant> InMemoryDefaults::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void InMemoryDefaults::setValue(const QString &key, const QVariant &value)
{
    m_values.insert(key, normalised(value));
}

void InMemoryDefaults::remove(const QString &key)
{
    m_values.remove(key);
}

QStringList InMemoryDefaults::keys(const QString &prefix) const
{
    QStringList out;
    // The map is sorted, so keys come out in order. With a.x, a.y and b.z stored, the prefix "a."
    // gives a.x and a.y.
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) {
        if (it.key().startsWith(prefix))
            out << it.key();
    }
    return out;
}

} // namespace zarvo
