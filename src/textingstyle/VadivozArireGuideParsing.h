#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace zarvo {

// Reading the model's style-guide replies, and cleaning a guide before it is sent back for a
// revision. Pure functions; nothing here raises an error.
namespace VadivozArireGuideParsing {

// 1 to 80 characters, each scalar a letter, mark, number, "_" or "-": an id that can name a
// folder of the voice folder.
[[nodiscard]] bool isSafeProfileID(const QString &id);

// The text without a surrounding ``` fence (its opening line, language tag included, and a
// closing ``` line when there is one), trimmed.
[[nodiscard]] QString stripCodeFence(const QString &reply);

// {"guides": [{"profile_id", "markdown"}, ...]}: every element with a safe id and a
// markdown that is not blank, a later one replacing an earlier one; nothing when the reply
// is not such an object.
[[nodiscard]] std::optional<QHash<QString, QString>> parseGuides(const QString &reply);

// {"profile_id", "markdown"} with exactly the expected id and a markdown that is not blank.
[[nodiscard]] std::optional<QString> parseSingleGuide(const QString &reply, const QString &expectedProfileID);

// E-mail addresses and phone-like runs redacted, the first "# " heading replaced by the
// profile's generic title.
[[nodiscard]] QString sanitizeGuideForLLM(const QString &markdown, const QString &profileID);

// "Base texting style", "People-type style" or "Frequent conversation style".
[[nodiscard]] QString genericTitle(const QString &profileID);

} // namespace VadivozArireGuideParsing
} // namespace zarvo
