#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace zarvo {

// Contact names for handles, as exported to the contacts side file
// (<storage home>/.orrin-mcp/contacts-cache.json, member "handles": canonical handle -> name).
// A plain value; an empty resolver resolves nothing. Readers load a fresh one per call.
class ContactNameResolver {
public:
    ContactNameResolver() = default;
    explicit ContactNameResolver(QHash<QString, QString> names)
        : m_names(std::move(names))
    {
    }

    // Never fails: a missing, unreadable or malformed file, a top level that is not an object,
    // or a "handles" member that is not an object of strings gives the empty resolver.
    [[nodiscard]] static ContactNameResolver load();
    [[nodiscard]] static ContactNameResolver loadFile(const QString &path);

    // The lookup key of a handle: a WhatsApp user id keys on the last ten number characters
    // before its "@", any other handle with "@" (e-mail, WhatsApp group id) on its lower-case
    // form, anything else on its last ten number characters. Nothing for a blank handle or one
    // without numbers where numbers are needed.
    [[nodiscard]] static std::optional<QString> canonicalHandle(const QString &handle);

    [[nodiscard]] std::optional<QString> name(const QString &handle) const;
    [[nodiscard]] bool isEmpty() const { return m_names.isEmpty(); }

private:
    QHash<QString, QString> m_names;
};

} // namespace zarvo
