/*
 * Answers a page request by joining the payload parser to the export controller: a refused body is
 * answered within the call, an accepted one after the pool write.
 */
#include "labs/recap/ChatterfoldPreviewFileRequests.h"

#include "labs/recap/ChatterfoldPreviewFilePayload.h"

namespace zarvo {

ChatterfoldPreviewFileRequests::ChatterfoldPreviewFileRequests(
    ChatterfoldPreviewExportController exports, QObject *parent)
    : QObject(parent)
    , m_exports(std::move(exports))
{
}

void ChatterfoldPreviewFileRequests::handleFileRequest(const QJsonObject &body, QObject *, Done done)
{
    auto parsed = ChatterfoldPreviewFilePayload::fromMessageBody(body);
    if (std::holds_alternative<ChatterfoldPreviewFileError>(parsed)) {
        done(Outcome::invalidPayload);
        return;
    }
    m_exports.deliver(std::get<ChatterfoldPreviewFilePayload>(parsed), this,
        [done = std::move(done)](const ChatterfoldPreviewExportController::Delivery &delivery) {
            // A delivery is true once it holds a path, so the answer follows the write alone and
            // shareOutcome is not consulted.
            done(delivery ? Outcome::written : Outcome::writeFailed);
        });
}

} // namespace zarvo
