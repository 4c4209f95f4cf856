#pragma once

#include <QJsonObject>
#include <functional>

class QObject;

namespace zarvo {

// Writes the PNG of one file request from the story page (and, for a share, hands the file to the
// desktop), for the script bridge. The export side of the recap implements it: it checks the
// request's keys, picks the folder by the action, writes the file and presents a share.
class ChatterfoldPreviewFileRequestHandler {
public:
    enum class Outcome {
        written, // done; a share was also presented
        invalidPayload, // the request failed its checks; nothing was written
        writeFailed, // the file could not be written
    };
    using Done = std::function<void(Outcome)>;

    virtual ~ChatterfoldPreviewFileRequestHandler() = default;

    // `body` is an object whose "action" is one of the four file actions; `anchor` is the web
    // view, for a share presenter that places itself beside it. `done` follows exactly once on
    // the main thread, at once or after the file is written off the main thread.
    virtual void handleFileRequest(const QJsonObject &body, QObject *anchor, Done done) = 0;
};

} // namespace zarvo
