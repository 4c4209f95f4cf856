#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// The label a person carries in the Work/Personal filter. A person without a stored label
// counts as Unknown.
enum class WorkPersonalLabel {
    Work, // "work": belongs to the user's work
    Personal, // "personal": belongs to the user's private life
    Both, // "both": shown on the work side and on the personal side
    Neither, // "neither": shown on neither side
    Business, // "business": an automated or transactional sender (airline, bank, delivery...)
    Spam, // "spam": unsolicited junk
    Unknown, // "unknown": not labelled
};

inline constexpr std::array<WorkPersonalLabel, 7> kAllWorkPersonalLabels { WorkPersonalLabel::Work,
    WorkPersonalLabel::Personal, WorkPersonalLabel::Both, WorkPersonalLabel::Neither,
    WorkPersonalLabel::Business, WorkPersonalLabel::Spam, WorkPersonalLabel::Unknown };

// The raw value, which is also what a stored file holds.
QString toString(WorkPersonalLabel label);

// Strict: exactly one of the seven raw values (letter case counts); anything else is none.
std::optional<WorkPersonalLabel> workPersonalLabelFromString(const QString &raw);

// Lenient, for labels read back from the store's file: the legacy "spam_business" is Business,
// any other text that is not a raw value is Unknown.
WorkPersonalLabel decodeStoredWorkPersonalLabel(const QString &raw);

} // namespace zarvo
