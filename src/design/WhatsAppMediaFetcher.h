#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace zarvo {

// Asks the WhatsApp service to store one message's media as a local file. Main thread only.
class WhatsAppMediaFetcher {
public:
    virtual ~WhatsAppMediaFetcher() = default;

    // Calls `done` once on the main thread with the local path of the file, or nothing on any
    // failure. `done` is dropped unrun when `context` is destroyed first.
    virtual void downloadMedia(const QString &threadJID, const QString &messageID, QObject *context,
        std::function<void(std::optional<QString> path)> done)
        = 0;
};

} // namespace zarvo
