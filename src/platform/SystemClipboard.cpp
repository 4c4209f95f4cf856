/*
 * Puts text on the desktop clipboard with a marker naming the write, and later clears the
 * clipboard only if that marker is still there. setText() returns the write that
 * clearIfUnchanged() needs, and markerFor() builds the bytes for both, so the two must keep
 * sharing it.
 */
#include "platform/SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <atomic>
#include <unistd.h>

namespace zarvo {

namespace {

std::atomic<quint64> g_lastSerial { 0 };

} // namespace

// Process 4321 with serial 3 gives "4321:3".
QByteArray SystemClipboard::markerFor(ClipboardWrite write)
{
    // The process id keeps two running instances from taking each other's writes for their own.
    return QByteArray::number(static_cast<qint64>(::getpid())) + ':' + QByteArray::number(write.serial);
}

ClipboardWrite SystemClipboard::setText(const QString &text, ClipboardSensitivity sensitivity)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return {};
    // Counting up first makes 1 the first serial; the atomic keeps serials distinct across objects
    // and threads.
    const ClipboardWrite write { ++g_lastSerial };
    auto *data = new QMimeData;
    data->setText(text);
    if (sensitivity == ClipboardSensitivity::Concealed)
        data->setData(QString::fromLatin1(kPasswordManagerHintFormat), QByteArrayLiteral("secret"));
    data->setData(QString::fromLatin1(kWriteMarkerFormat), markerFor(write));
    clipboard->setMimeData(data, QClipboard::Clipboard); // takes ownership
    return write;
}

QString SystemClipboard::text() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text(QClipboard::Clipboard) : QString();
}

bool SystemClipboard::clearIfUnchanged(ClipboardWrite write)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard || !write.isValid())
        return false;
    const QMimeData *current = clipboard->mimeData(QClipboard::Clipboard);
    // data() is empty when the entry is absent and a marker never is, so text copied from another
    // application does not match.
    if (!current || current->data(QString::fromLatin1(kWriteMarkerFormat)) != markerFor(write))
        return false;
    clipboard->clear(QClipboard::Clipboard);
    return true;
}

} // namespace zarvo
