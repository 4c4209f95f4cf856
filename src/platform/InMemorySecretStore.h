#pragma once

#include "platform/SecretStore.h"

#include <QHash>
#include <QMutex>
#include <QPair>
#include <optional>

namespace zarvo {

// A secret store held in memory, for tests. It can be told to act unavailable, which makes
// every call fail without reading or changing what it holds, as a locked keyring would.
class InMemorySecretStore final : public SecretStore {
public:
    SecretLookup get(const QString &service, const QString &account) override;
    SecretChange set(const QString &service, const QString &account, const QByteArray &secret) override;
    SecretChange remove(const QString &service, const QString &account) override;

    // With a text, every later call answers Unavailable with it; with none, the store works again.
    void setUnavailable(std::optional<QString> error);
    // With a text, every later store answers Unavailable with it and changes nothing, while
    // reads and removals still work (a keyring that refuses new items).
    void setWritesRefused(std::optional<QString> error);

    // What the store holds, bypassing the unavailable switch.
    std::optional<QByteArray> peek(const QString &service, const QString &account) const;
    qsizetype size() const;

    // How many calls of each kind were made, answered or not.
    int getCount() const;
    int setCount() const;
    int removeCount() const;

private:
    mutable QMutex m_mutex;
    QHash<QPair<QString, QString>, QByteArray> m_items;
    std::optional<QString> m_unavailable;
    std::optional<QString> m_writesRefused;
    int m_gets = 0;
    int m_sets = 0;
    int m_removes = 0;
};

} // namespace zarvo
