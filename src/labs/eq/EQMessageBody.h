#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace zarvo {

// The body a thread's message shows in EQ, from the bytes of its text column (up to the first
// NUL, as SqliteStatement::columnTextBytes gives them) and of its rich body. The text column
// when it is not empty, else the rich body's text; trimmed of white space and line breaks. A
// text column of white space only therefore gives nothing even beside a rich body.
namespace EQMessageBody {

// The body; empty when the message has nothing readable.
[[nodiscard]] QString of(std::optional<QByteArrayView> text, std::optional<QByteArrayView> richBody);

// Whether `of` is not empty. Most messages answer from their bytes alone (ASCII with a visible
// character), without the body being made; the others make it.
[[nodiscard]] bool exists(std::optional<QByteArrayView> text, std::optional<QByteArrayView> richBody);

} // namespace EQMessageBody
} // namespace zarvo
