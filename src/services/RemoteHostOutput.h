#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zarvo {

// The status lines of the host process as they arrive in chunks: newline-ended JSON objects with
// text members only, turned into the status texts shown for them. At most 8,192 bytes may wait.
class RemoteHostOutput {
public:
    static constexpr qsizetype kMaxPendingBytes = 8192;

    struct Result {
        bool overflow = false; // too much output waiting: hosting stops, nothing of the chunk is used
        QStringList statuses; // the status text of each usable line, in order
    };

    Result append(const QByteArray &chunk);
    void clear() { m_pending.clear(); }

    // The status text of one line, or an empty text when the line is not a usable status line.
    static QString statusText(const QByteArray &line);

private:
    QByteArray m_pending;
};

} // namespace zarvo
