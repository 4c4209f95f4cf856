#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace zarvo {

// The Exec value of a desktop entry: each argument quoted (backslash before '"', '`', '$'
// and '\'), '%' doubled so it is no field code, then the string-value escapes of the key
// file (\\, \n, \t, \r) applied on top. parse() is the exact inverse for what format() writes
// and reads unquoted arguments too.
namespace DesktopEntryExec {

// None when an argument holds a control character other than tab, line feed or carriage
// return, which a desktop entry cannot carry.
std::optional<QString> format(const QStringList &arguments);

// The argument list of an Exec value as found in the file (before string unescaping). None
// when the value is malformed (an unclosed quote, a stray escape, an unknown field code).
// Field codes other than "%%" are dropped, as a launcher given no files or URLs would.
std::optional<QStringList> parse(const QString &rawValue);

} // namespace DesktopEntryExec
} // namespace zarvo
