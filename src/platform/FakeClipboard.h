#pragma once

#include "platform/Clipboard.h"

#include <QList>

namespace zarvo {

// An in-memory clipboard for tests that records every write and clearing.
class FakeClipboard final : public Clipboard {
public:
    struct Entry {
        QString text;
        ClipboardSensitivity sensitivity = ClipboardSensitivity::Normal;
    };

    [[nodiscard]] ClipboardWrite setText(const QString &text, ClipboardSensitivity sensitivity) override;
    [[nodiscard]] QString text() const override { return m_text; }
    bool clearIfUnchanged(ClipboardWrite write) override;

    // Stands for the user copying something in another application.
    void simulateExternalCopy(const QString &text);

    const QList<Entry> &writes() const { return m_writes; }
    int clearCount() const { return m_clears; }
    // The sensitivity of what is on the clipboard now.
    ClipboardSensitivity currentSensitivity() const { return m_sensitivity; }

private:
    QList<Entry> m_writes;
    QString m_text;
    ClipboardSensitivity m_sensitivity = ClipboardSensitivity::Normal;
    quint64 m_serial = 0;
    quint64 m_currentSerial = 0;
    int m_clears = 0;
};

} // namespace zarvo
