#pragma once

#include <QString>
#include <QStringList>

namespace zarvo {

// A copy of one address-book entry, kept for a sitter and for a request's partner. Its
// `canonicalKey` (the contact key of `bestHandle`) is the contact's identity. Timestamps are
// kept as the text stored in the file.
struct BabysitterContactSnapshot {
    QString name;
    QString bestHandle;
    QString canonicalKey {};
    // bestHandle first, then the contact's other handles, none sharing a contact key.
    QStringList handles {};
    QString addedAt {};
    QString updatedAt {};

    [[nodiscard]] const QString &id() const { return canonicalKey; }
    friend bool operator==(const BabysitterContactSnapshot &, const BabysitterContactSnapshot &) = default;
};

} // namespace zarvo
