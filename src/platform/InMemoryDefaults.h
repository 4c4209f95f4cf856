#pragma once

#include "platform/Defaults.h"

#include <QMap>

namespace zarvo {

// Defaults held in memory, for tests. Values are normalised as the real store does, so a test
// sees the same types a later launch would read back.
class InMemoryDefaults final : public Defaults {
public:
    std::optional<QVariant> value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;
    QStringList keys(const QString &prefix = {}) const override;

private:
    QMap<QString, QVariant> m_values;
};

} // namespace zarvo
