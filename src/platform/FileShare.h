#pragma once

#include <QByteArray>
#include <QString>

namespace zarvo {

// Handing a file to the user's desktop. There is no share sheet here: a shared image is put on
// the clipboard, both as the image itself and as the file (so it pastes into a chat, a mail or a
// file manager), and the file is shown in the file manager. Main thread only.
class FileShare {
public:
    struct Outcome {
        bool copied = false; // the clipboard holds the image and the file
        bool shown = false; // the file manager was asked to show it (or its folder was opened)

        bool operator==(const Outcome &) const = default;
    };

    virtual ~FileShare() = default;

    // Shares the PNG file at path, whose bytes are png (so nothing is read back from disk).
    [[nodiscard]] virtual Outcome sharePng(const QString &path, const QByteArray &png) = 0;

    // Shows the file selected in the file manager (org.freedesktop.FileManager1), else opens the
    // folder that holds it; false when neither worked.
    virtual bool reveal(const QString &path) = 0;
};

} // namespace zarvo
