#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace zarvo {

// Sorts a sitter's pasted reply into accept, decline or unclear by fixed keyword lists. A term
// counts only as a whole word (no a-z, digit or apostrophe on either side); an accept word inside
// a decline phrase ("available" in "not available") does not count; both kinds, or neither,
// give unclear.
namespace BabysitterReplyClassifier {

enum class Intent { accept, decline, unclear };

[[nodiscard]] const QStringList &declineWords();
[[nodiscard]] const QStringList &acceptWords();
[[nodiscard]] Intent classify(const QString &reply);
// Every whole-word occurrence of the term in an already normalised text, as (start, length) in
// UTF-16 units, left to right.
[[nodiscard]] QList<std::pair<qsizetype, qsizetype>> termRanges(const QString &text, const QString &term);

} // namespace BabysitterReplyClassifier
} // namespace zarvo
