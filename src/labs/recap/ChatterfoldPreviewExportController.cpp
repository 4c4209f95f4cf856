/*
 * Turns a card payload into a PNG on disk and reports the outcome on the main thread. The action
 * alone picks the folder; a pool job then runs the static write, and a hop back to the main thread
 * hands a share to the desktop and calls the callback. Each refusal inside the write ends in the
 * same writeFailed.
 */
#include "labs/recap/ChatterfoldPreviewExportController.h"

#include "core/AppStoragePaths.h"
#include "core/AtomicFile.h"
#include "core/PoolJob.h"
#include "labs/recap/ChatterfoldShareFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QThreadPool>

namespace zarvo {

ChatterfoldPreviewExportController::ChatterfoldPreviewExportController(
    QString exportDirectory, QString temporaryDirectory, FileShare *fileShare, QThreadPool *pool)
    : m_exportDirectory(std::move(exportDirectory))
    , m_temporaryDirectory(std::move(temporaryDirectory))
    , m_fileShare(fileShare)
    , m_pool(pool)
{
}

QString ChatterfoldPreviewExportController::defaultExportDirectory()
{
    return AppStoragePaths::storageRoot() + QStringLiteral("/Downloads/chatterfold/exports");
}

QString ChatterfoldPreviewExportController::directoryFor(ChatterfoldPreviewFileAction action) const
{
    return isShare(action) ? m_temporaryDirectory : m_exportDirectory;
}

std::variant<QString, ChatterfoldPreviewFileError> ChatterfoldPreviewExportController::write(
    const ChatterfoldPreviewFilePayload &payload, const QString &directory, bool privateFolder)
{
    // The name is checked again here: a payload made by hand never reaches a path outside.
    if (directory.isEmpty() || !ChatterfoldPreviewFilePayload::isSafePNGFilename(payload.filename))
        return ChatterfoldPreviewFileError::writeFailed;
    // Missing export folders are made 0700 by the atomic write itself.
    if (privateFolder && !ChatterfoldShareFolder::ensure(directory))
        return ChatterfoldPreviewFileError::writeFailed;
    const QString target = QDir(directory).filePath(payload.filename);
    if (!AtomicFile::writeAtomically(target, payload.data))
        return ChatterfoldPreviewFileError::writeFailed;
    // The variant's string alternative means success, and deliver copies it into Delivery::path.
    return target;
}

void ChatterfoldPreviewExportController::deliver(
    const ChatterfoldPreviewFilePayload &payload, QObject *context, Delivered done) const
{
    const bool share = isShare(payload.action);
    const QString directory = directoryFor(payload.action);
    // Read only back on the main thread. If the context died during the write, the share and the
    // callback are both dropped, but the file stays on disk. A null context counts as gone too.
    QPointer<QObject> guard(context);
    FileShare *fileShare = m_fileShare;
    QThreadPool *pool = m_pool ? m_pool : PoolJob::applicationPool();
    // The job holds copies and not this, so the controller may be destroyed before the write ends;
    // the file share is a bare pointer and has to outlive the job.
    PoolJob::start(pool, [payload, share, directory, guard, fileShare, done = std::move(done)] {
        auto written = write(payload, directory, share);
        PoolJob::toMainThread([guard, written = std::move(written), share, payload, fileShare, done] {
            if (!guard)
                return;
            Delivery delivery;
            if (const auto *error = std::get_if<ChatterfoldPreviewFileError>(&written)) {
                delivery.error = *error;
            } else {
                delivery.path = std::get<QString>(written);
                // The path is already set here, so the share's outcome does not change whether the
                // delivery counts as written.
                if (share && fileShare)
                    delivery.shareOutcome = fileShare->sharePng(*delivery.path, payload.data);
            }
            done(delivery);
        });
    });
}

} // namespace zarvo
