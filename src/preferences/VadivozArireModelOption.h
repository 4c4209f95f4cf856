#pragma once

#include <QString>

namespace zarvo {

// One selectable model of a vendor: the id sent to the vendor, and what the list shows.
// (Kept here until the texting-style and API-key area has a home of its own.)
struct VadivozArireModelOption {
    QString id;
    QString label;
    QString detail;

    // Equal only when all three texts are.
    bool operator==(const VadivozArireModelOption &) const = default;
};

} // namespace zarvo
