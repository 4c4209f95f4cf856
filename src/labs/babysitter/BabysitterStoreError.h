#pragma once

#include <QString>

namespace zarvo {

// Why a Babysitter operation refused; description() is the sentence the screen shows.
struct BabysitterStoreError {
    enum class Kind {
        unsafeGroupTarget,
        missingHandle,
        invalidHandle,
        duplicateContact,
        profileNotFound,
        activeRequestExists,
        invalidDateRange,
        noActiveSitters,
        partnerMatchesSitter,
        requestNotFound,
        outreachNotFound,
        noRemainingSitters,
    };

    Kind kind = Kind::requestNotFound;
    // The text of unsafeGroupTarget.
    QString text {};

    [[nodiscard]] QString description() const;
    friend bool operator==(const BabysitterStoreError &, const BabysitterStoreError &) = default;
};

} // namespace zarvo
