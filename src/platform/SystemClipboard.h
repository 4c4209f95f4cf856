#pragma once

#include "platform/Clipboard.h"

namespace zarvo {

// The desktop clipboard through Qt. A concealed text carries the "x-kde-passwordManagerHint"
// entry with the value "secret", which clipboard managers on X11 and Wayland read as "do not
// keep this in the history". Each write also carries a private entry naming the write, so a
// later clearing can recognise its own contents whichever process owns the clipboard now.
// Needs a QGuiApplication.
class SystemClipboard final : public Clipboard {
public:
    static constexpr const char *kPasswordManagerHintFormat = "x-kde-passwordManagerHint";
    static constexpr const char *kWriteMarkerFormat = "application/x-zarvo-clipboard-write";

    [[nodiscard]] ClipboardWrite setText(const QString &text, ClipboardSensitivity sensitivity) override;
    [[nodiscard]] QString text() const override;
    bool clearIfUnchanged(ClipboardWrite write) override;

private:
    static QByteArray markerFor(ClipboardWrite write);
};

} // namespace zarvo
