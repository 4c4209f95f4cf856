#pragma once

#include <QDateTime>
#include <QString>

namespace zarvo {

// The one date form of this tool's files, its request to the model and its dismissal test:
// internet date-time in UTC with whole seconds and a trailing "Z". Two instants within the
// same second give the same text.
namespace DontGhostDateText {

[[nodiscard]] QString format(const QDateTime &when);

} // namespace DontGhostDateText
} // namespace zarvo
