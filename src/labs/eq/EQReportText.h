#pragma once

#include <QString>

namespace zarvo {

// How the report panel shows a report. The model writes from other people's messages, so the
// text is escaped whole and only three inline marks become formatting: **bold** (or __bold__),
// *italics* (or _italics_) and `inline code`. Links, headings, list markers and everything else
// stay literal text (nothing can be opened from a report); line breaks and runs of spaces are
// kept. Pure.
namespace EQReportText {

// Rich text of the subset above: <b>, <i>, <code>, <br> and escaped text in one span, in one
// block whose lines stand 3 points further apart than the font alone would set them.
[[nodiscard]] QString toRichText(const QString &markdown);

} // namespace EQReportText
} // namespace zarvo
