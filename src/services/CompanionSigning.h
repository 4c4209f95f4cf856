#pragma once

#include <QString>

namespace zarvo {

// The signing identifier every companion executable of this build carries in the signed
// companion list: the application's own reverse-DNS identifier. The install checks, the
// Settings status rows and the witness checks compare against it.
namespace CompanionSigning {

[[nodiscard]] QString expectedIdentifier();

} // namespace CompanionSigning

} // namespace zarvo
