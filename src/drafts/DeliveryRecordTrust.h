#pragma once

namespace zarvo {

// How far the delivery record in a draft file can be believed.
enum class DeliveryRecordTrust {
    // The application wrote it for the draft as it stands (its tag verifies, or it is the record
    // this run wrote last), or there is none and this run wrote none for this version.
    Own,
    // Someone else wrote it (no tag, or one that does not verify), and this run wrote nothing for
    // this version.
    Foreign,
    // This run wrote another record for this version than the file now holds (or the file lost
    // it): replaced by an older copy or removed, so parts could go out twice.
    Contradicted,
};

} // namespace zarvo
