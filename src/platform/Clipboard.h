#pragma once

#include <QString>
#include <QtGlobal>

namespace zarvo {

// How a text put on the clipboard should be treated by clipboard managers.
enum class ClipboardSensitivity {
    Normal,
    // Keep out of clipboard histories and sync: a prompt or anything the user would not
    // want to find again in a history list. Honoured where the desktop has a convention.
    Concealed,
};

// Identifies one write to the clipboard, so that the writer can later tell whether the
// clipboard still holds what it wrote. A default-constructed value matches no write.
struct ClipboardWrite {
    quint64 serial = 0;
    bool isValid() const { return serial != 0; }
    friend bool operator==(const ClipboardWrite &, const ClipboardWrite &) = default;
};

// The system clipboard, main thread only.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Replaces the clipboard's contents with the plain text.
    [[nodiscard]] virtual ClipboardWrite setText(
        const QString &text, ClipboardSensitivity sensitivity = ClipboardSensitivity::Normal)
        = 0;

    // The clipboard's plain text now (empty when it holds none).
    [[nodiscard]] virtual QString text() const = 0;

    // Empties the clipboard when it still holds exactly what the given write put there and
    // says whether it did. Anything copied since, by the user or by this application, is
    // left alone.
    virtual bool clearIfUnchanged(ClipboardWrite write) = 0;
};

} // namespace zarvo
