#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// A contact saved in the sitter roster: the name it is shown by and the handle to write to.
struct BabysitterContactSnapshot {
    QString name;
    QString bestHandle;
    friend bool operator==(const BabysitterContactSnapshot &, const BabysitterContactSnapshot &) = default;
};

// One sitter of the roster, with the handle the user chose for them (empty or none: the
// contact's own best handle).
struct BabysitterProfile {
    BabysitterContactSnapshot contact;
    std::optional<QString> preferredHandle;
    friend bool operator==(const BabysitterProfile &, const BabysitterProfile &) = default;
};

} // namespace zarvo
