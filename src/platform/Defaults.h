#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace zarvo {

// The user's interface preferences and small remembered choices, under exact key names such
// as "lumaro.loginItem.initialized". Values are JSON-like: booleans, numbers, texts, lists and
// maps of those. Reads of an absent key give none, so callers can tell "never set" from a
// stored false or zero. Main thread, or any one thread at a time per instance.
class Defaults {
public:
    virtual ~Defaults() = default;

    virtual std::optional<QVariant> value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;
    virtual QStringList keys(const QString &prefix = {}) const = 0;

    bool contains(const QString &key) const { return value(key).has_value(); }

    // Typed reads: none when the key is absent or holds a value of another type.
    std::optional<bool> boolValue(const QString &key) const;
    std::optional<QString> stringValue(const QString &key) const;
    std::optional<qint64> intValue(const QString &key) const;
    std::optional<double> doubleValue(const QString &key) const;

    // The form a value takes once stored: what a later read gives back.
    static QVariant normalised(const QVariant &value);
};

} // namespace zarvo
