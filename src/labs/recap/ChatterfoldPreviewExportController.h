#pragma once

#include "labs/recap/ChatterfoldPreviewFilePayload.h"
#include "platform/FileShare.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

class QThreadPool;

namespace zarvo {

// Where card PNGs go and how they get there: exports into the exports folder, shares into the
// private share folder and then to the desktop (clipboard and file manager). Files are written
// atomically with mode 0600, off the main thread; an existing file of the same name is replaced.
// Created once with the recap pane; it keeps no state besides its folders and collaborators.
class ChatterfoldPreviewExportController {
public:
    struct Delivery {
        std::optional<QString> path; // the written file
        std::optional<ChatterfoldPreviewFileError> error;
        FileShare::Outcome shareOutcome; // share actions only

        explicit operator bool() const { return path.has_value(); }
    };
    using Delivered = std::function<void(const Delivery &)>;

    // fileShare hands shared files to the desktop (none: shared files are only written); pool runs
    // the writes (none: the application's pool).
    ChatterfoldPreviewExportController(
        QString exportDirectory, QString temporaryDirectory, FileShare *fileShare, QThreadPool *pool = nullptr);

    [[nodiscard]] const QString &exportDirectory() const { return m_exportDirectory; }
    [[nodiscard]] const QString &temporaryDirectory() const { return m_temporaryDirectory; }
    [[nodiscard]] FileShare *fileShare() const { return m_fileShare; }
    // The folder of the payload's action.
    [[nodiscard]] QString directoryFor(ChatterfoldPreviewFileAction action) const;

    // Writes the payload into the folder of its action on the pool and, for a share, hands the file
    // to the desktop on the main thread; done follows once, on the main thread, unless the context
    // is gone by then.
    void deliver(const ChatterfoldPreviewFilePayload &payload, QObject *context, Delivered done) const;

    // Writes the bytes as <directory>/<filename> (missing folders made 0700, the file 0600); any
    // thread. For the share folder the folder's privacy is checked first.
    [[nodiscard]] static std::variant<QString, ChatterfoldPreviewFileError> write(
        const ChatterfoldPreviewFilePayload &payload, const QString &directory, bool privateFolder = false);

    // "<storage home>/Downloads/chatterfold/exports".
    [[nodiscard]] static QString defaultExportDirectory();

private:
    QString m_exportDirectory;
    QString m_temporaryDirectory;
    FileShare *m_fileShare;
    QThreadPool *m_pool;
};

} // namespace zarvo
