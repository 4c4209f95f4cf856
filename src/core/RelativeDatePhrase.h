#pragma once

#include <QDateTime>
#include <QString>

namespace zarvo {

// A short relative phrase for a moment seen from another: "5 min. ago", "2 hr. ago",
// "3 days ago", "in 10 sec.". Units: sec., min., hr., day(s), wk., mo., yr.
namespace RelativeDatePhrase {

[[nodiscard]] QString shortPhrase(const QDateTime &date, const QDateTime &now);

} // namespace RelativeDatePhrase
} // namespace zarvo
