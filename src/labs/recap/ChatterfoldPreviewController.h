#pragma once

#include "labs/recap/ChatterfoldPreviewFileAction.h"
#include "labs/recap/ChatterfoldPreviewNativeError.h"
#include "labs/recap/ChatterfoldPreviewNativeStatus.h"
#include "labs/recap/ChatterfoldPreviewSnapshotMetadata.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <variant>

class QThreadPool;

namespace zarvo {

class ChatterfoldCardSource;
class ChatterfoldPreviewExportController;
class Scheduler;

// The toolbar's "Share" and "Export" of the card on screen: asks the page which card that is and
// where it lies, grabs the view, crops the card, encodes the PNG and writes it (both off the main
// thread), shares it for a share, and publishes a short status line that returns to idle 2.5
// seconds after the outcome. One operation at a time: calls while the status is not idle are
// ignored. Main thread only.
class ChatterfoldPreviewController : public QObject {
    Q_OBJECT
    // "idle", "working", "success" or "failed".
    Q_PROPERTY(QString statusKind READ statusKind NOTIFY statusChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY statusChanged)
public:
    static constexpr qint64 kResetDelayMs = 2500;
    static inline const QString kExportedText = QStringLiteral("Saved to Downloads.");
    // The page's snapshot query, evaluated inside a guard that reports a script error as such.
    static constexpr const char *kSnapshotScript = "__lumaroChatterfoldSnapshot.current();";

    struct Dependencies {
        Scheduler *scheduler = nullptr; // the reset timer; none: a scheduler of its own
        QThreadPool *pool = nullptr; // encoding; none: the application's pool
    };

    explicit ChatterfoldPreviewController(Dependencies dependencies, QObject *parent = nullptr);
    ~ChatterfoldPreviewController() override;

    [[nodiscard]] const ChatterfoldPreviewNativeStatus &status() const { return m_status; }
    [[nodiscard]] bool isBusy() const { return m_status.kind != ChatterfoldPreviewNativeStatus::Kind::idle; }

    // The web view, set by the preview while it exists; lifetime is the object whose end clears it.
    void setCardSource(ChatterfoldCardSource *source, QObject *lifetime);
    void clearCardSource(ChatterfoldCardSource *source);

    // Shares or exports the card on screen; reports only through the status.
    void performCurrentCard(ChatterfoldPreviewFileAction action, const ChatterfoldPreviewExportController &exports);
    // The story page exported its cards itself (through the script bridge): the status line
    // says so as after the toolbar's export, unless a toolbar action is under way.
    void reportPageExport();

    // The script sent to the page: the snapshot query inside a try block, so that a page without the
    // query answers with an error object.
    [[nodiscard]] static QString guardedSnapshotScript();
    // Reads what the guarded script returned.
    [[nodiscard]] static ChatterfoldPreviewSnapshotMetadata::Parsed readSnapshotAnswer(
        const QVariant &value, const std::optional<QString> &evaluationError);
    // The card's pixels of a grab as PNG bytes, or the failure; any thread.
    [[nodiscard]] static std::variant<QByteArray, ChatterfoldPreviewFailure> encodeCard(
        const QImage &grab, const QRectF &rect);

signals:
    void statusChanged();

private:
    void setStatus(ChatterfoldPreviewNativeStatus status);
    void fail(const ChatterfoldPreviewFailure &failure);
    void succeed(const QString &text);
    void scheduleReset();
    [[nodiscard]] ChatterfoldCardSource *source() const;
    [[nodiscard]] QString statusKind() const;
    [[nodiscard]] QString statusText() const { return m_status.text; }
    [[nodiscard]] Scheduler &scheduler() const;

    Dependencies m_deps;
    std::unique_ptr<Scheduler> m_ownScheduler;
    ChatterfoldPreviewNativeStatus m_status;
    ChatterfoldCardSource *m_source = nullptr;
    QPointer<QObject> m_sourceLifetime;
    quint64 m_operation = 0;
};

} // namespace zarvo
