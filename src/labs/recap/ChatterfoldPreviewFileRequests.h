#pragma once

#include "labs/recap/ChatterfoldPreviewExportController.h"
#include "labs/recap/ChatterfoldPreviewFileRequestHandler.h"

#include <QObject>

namespace zarvo {

// The story page's card requests as the application answers them: the request is read as a card
// payload (the name rule, the PNG type and the size cap, Base64 too long for the cap refused
// before decoding), then written by the export controller into the folder of its action, off
// the main thread, and handed to the desktop for a share. Answers that come after this object is
// gone are dropped. Main thread only.
class ChatterfoldPreviewFileRequests final : public QObject, public ChatterfoldPreviewFileRequestHandler {
    Q_OBJECT
public:
    explicit ChatterfoldPreviewFileRequests(ChatterfoldPreviewExportController exports, QObject *parent = nullptr);

    void handleFileRequest(const QJsonObject &body, QObject *anchor, Done done) override;

    [[nodiscard]] const ChatterfoldPreviewExportController &exports() const { return m_exports; }

private:
    ChatterfoldPreviewExportController m_exports;
};

} // namespace zarvo
