#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace zarvo {

// Reads a whole file that must be a regular file: a symbolic link in the last component is
// refused (O_NOFOLLOW), and so is a folder, FIFO, socket or device. The file is opened
// non-blocking, so a FIFO in its place cannot hang the reader, and the read stops as soon as
// it would pass the size cap (also when the file grows while it is read).
namespace RegularFile {

enum class ErrorKind {
    NotFound, // nothing at that path
    NotRegularFile, // a symbolic link, folder, FIFO, socket or device
    TooLarge, // more bytes than the cap
    IoError, // could not open or read it for another reason
};

struct Error {
    ErrorKind kind;
    int errorCode = 0; // errno, when a system call failed
    QString message; // a sentence for the user, naming the file
};

struct ReadResult {
    std::optional<QByteArray> bytes;
    std::optional<Error> error;

    explicit operator bool() const { return bytes.has_value(); }
};

[[nodiscard]] ReadResult read(const QString &path, qint64 maxBytes);

} // namespace RegularFile
} // namespace zarvo
