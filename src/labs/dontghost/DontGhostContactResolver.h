#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace zarvo {

// Contact names from the contacts side file's "handles" member (canonical handle to name). A
// missing, unreadable or malformed file, or a member of another shape, gives an empty map.
class DontGhostContactResolver {
public:
    DontGhostContactResolver() = default;
    explicit DontGhostContactResolver(QHash<QString, QString> names)
        : m_names(std::move(names))
    {
    }

    // Reads the side file through the capped strict reader (a regular file only, no link
    // followed).
    [[nodiscard]] static DontGhostContactResolver load(const QString &path);

    // Trimmed; a WhatsApp user id keeps the digits of its user part; any other text with "@"
    // is lower-cased whole; otherwise the digits. More than nine digits keep their last ten.
    [[nodiscard]] static QString canonical(const QString &handle);

    // The contact's name, trimmed, when the canonical handle has a non-empty one.
    [[nodiscard]] std::optional<QString> resolve(const QString &handle) const;

    [[nodiscard]] bool isEmpty() const { return m_names.isEmpty(); }

private:
    QHash<QString, QString> m_names;
};

// One key per person, so threads of the same person on either platform meet: "name:" and the
// name folded (case and diacritics) when it reads as a name, else "handle:" and the handle's
// canonical form (or the trimmed, lower-cased handle when that is empty).
[[nodiscard]] QString contactIdentityKey(const QString &displayName, const QString &handle);

} // namespace zarvo
