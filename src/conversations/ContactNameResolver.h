#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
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
    // The side file load() reads.
    [[nodiscard]] static QString sideFilePath();
    [[nodiscard]] static ContactNameResolver loadFile(const QString &path);

    // The lookup key of a handle: a WhatsApp user id keys on the last ten number characters
    // before its "@", any other handle with "@" (e-mail, WhatsApp group id) on its lower-case
    // form, anything else on its last ten number characters. Nothing for a blank handle or one
    // without numbers where numbers are needed.
    [[nodiscard]] static std::optional<QString> canonicalHandle(const QString &handle);

    [[nodiscard]] std::optional<QString> name(const QString &handle) const;
    [[nodiscard]] bool isEmpty() const { return m_names.isEmpty(); }

    // A phone number, an e-mail address or another raw handle, judged after trimming: an "@",
    // a leading "+", or more than four number characters anywhere ("Mom 2" and "Unit 12" are
    // names).
    [[nodiscard]] static bool looksLikeHandle(const QString &text);

    // One short label: the first `maxVisible` labels joined by ", ", then " +N" for the
    // N left over; empty for no labels.
    [[nodiscard]] static QString compactLabel(const QStringList &labels, int maxVisible);

    // The participants' labels in order: the contact name (trimmed) when known, else the
    // handle itself (trimmed). Empty labels are dropped, and so is a label equal to an
    // earlier one once case and accents are folded in the current locale (the first spelling
    // stays).
    [[nodiscard]] QStringList resolvedLabels(const QStringList &handles) const;

    // The name a conversation is shown under: its own name unless that is blank, a handle
    // or the placeholder "Conversation N"; else the participants' name-like labels; else the
    // contacts named by the comma-separated pieces of its own name; else its own name
    // (even a handle), else "Conversation".
    [[nodiscard]] QString resolveProfileDisplayName(
        const QString &storedName, const QStringList &participantHandles) const;

    // The resolved name when it is not blank and not a handle, else `fallback`: what may be
    // shown to a language model.
    [[nodiscard]] QString promptSafeDisplayName(const QString &storedName,
        const std::optional<QStringList> &participantHandles, const QString &fallback) const;

private:
    QHash<QString, QString> m_names;
};

} // namespace zarvo
