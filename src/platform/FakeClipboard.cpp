/*
 * Keeps clipboard text in memory and gives each write a serial, so that a later clearing succeeds
 * only while that write is still the current content.
 */
#include "platform/FakeClipboard.h"

namespace zarvo {

ClipboardWrite FakeClipboard::setText(const QString &text, ClipboardSensitivity sensitivity)
{
    m_writes.append({ text, sensitivity });
    m_text = text;
    m_sensitivity = sensitivity;
    m_currentSerial = ++m_serial;
    return { m_currentSerial };
}

bool FakeClipboard::clearIfUnchanged(ClipboardWrite write)
{
    if (!write.isValid() || write.serial != m_currentSerial)
        return false;
    m_text.clear();
    m_sensitivity = ClipboardSensitivity::Normal;
    m_currentSerial = 0;
    ++m_clears;
    return true;
}

void FakeClipboard::simulateExternalCopy(const QString &text)
{
    m_text = text;
    m_sensitivity = ClipboardSensitivity::Normal;
    // Zero means no write of ours is current. After write 1 and an external copy, clearing write 1
    // fails, and the next write gets serial 3.
    m_currentSerial = 0;
    ++m_serial;
}

} // namespace zarvo
