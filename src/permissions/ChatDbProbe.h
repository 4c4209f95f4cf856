#pragma once

#include "services/ChatDbAccessState.h"

#include <QString>
#include <functional>

namespace zarvo {

// Whether this account can read the Messages database: one read-only open(2) of the file,
// closed again at once. There is no privacy grant on this desktop, only the file's own
// permissions, so EPERM and EACCES mean "not readable by this account".
struct ChatDbProbe {
    // Opens the file read-only and closes it again: 0 on success, else the errno of open(2).
    // Tests inject it (they may run as root, who reads everything).
    using OpenCall = std::function<int(const QByteArray &path)>;

    QString path;
    // Unset: openAndClose.
    OpenCall openCall;

    // ok when the open succeeds; permissionDenied for EPERM or EACCES; notFound for ENOENT;
    // unknown for any other error.
    [[nodiscard]] ChatDbAccessState probe() const;

    [[nodiscard]] static ChatDbAccessState stateForOpenError(int error);
    // The system's open(2) and close(2).
    [[nodiscard]] static int openAndClose(const QByteArray &path);
};

} // namespace zarvo
