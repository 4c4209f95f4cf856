#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace zarvo {

// Contact names from the contacts side file's "handles" member (canonical handle to name). A
// missing or unreadable file, one that is not an object, or a "handles" member that is not an
// object of texts gives an empty map.
class EQContactResolver {
public:
    EQContactResolver() = default;
    explicit EQContactResolver(QHash<QString, QString> names)
        : m_names(std::move(names))
    {
    }

    // Through the capped strict reader: a regular file only, no link followed.
    [[nodiscard]] static EQContactResolver load(const QString &path);

    // Trimmed; with "@" the whole text lower-cased; otherwise its number characters, the last
    // ten when there are more.
    [[nodiscard]] static QString canonical(const QString &handle);

    // The trimmed name of the canonical handle, when it has a non-empty one.
    [[nodiscard]] std::optional<QString> resolve(const QString &handle) const;

    [[nodiscard]] bool isEmpty() const { return m_names.isEmpty(); }

private:
    QHash<QString, QString> m_names;
};

} // namespace zarvo
