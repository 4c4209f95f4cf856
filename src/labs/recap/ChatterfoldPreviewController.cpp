/*
 * Turns the card now showing in the story page into a PNG, delivers it as a share or export, and
 * keeps the status line for that work. performCurrentCard() goes through a chain of callbacks:
 * page script, view grab, encoding on a pool thread, delivery on the main thread. Each step back
 * on the main thread compares its operation number with m_operation and stops if a newer one has
 * begun. Outcomes end in fail() or succeed(), which set the status and schedule its return to idle
 * under that same number.
 */
#include "labs/recap/ChatterfoldPreviewController.h"

#include "core/PoolJob.h"
#include "core/QtScheduler.h"
#include "labs/recap/ChatterfoldCardSource.h"
#include "labs/recap/ChatterfoldPreviewExportController.h"
#include "labs/recap/ChatterfoldPreviewFilePayload.h"
#include "platform/PlatformWording.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QThreadPool>
#include <QVariantMap>

namespace zarvo {

ChatterfoldPreviewController::ChatterfoldPreviewController(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(dependencies)
{
    // Created when the caller supplies no scheduler, so scheduler() has one to return in either
    // case.
    if (!m_deps.scheduler)
        m_ownScheduler = std::make_unique<QtScheduler>();
}

ChatterfoldPreviewController::~ChatterfoldPreviewController() = default;

Scheduler &ChatterfoldPreviewController::scheduler() const
{
    return m_deps.scheduler ? *m_deps.scheduler : *m_ownScheduler;
}

// The lifetime object stands for the source: source() returns null once it is gone, and a null
// lifetime hides the source from the start.
void ChatterfoldPreviewController::setCardSource(ChatterfoldCardSource *source, QObject *lifetime)
{
    m_source = source;
    m_sourceLifetime = lifetime;
}

void ChatterfoldPreviewController::clearCardSource(ChatterfoldCardSource *source)
{
    // Clears just the caller's own registration. If view A is replaced by view B and A signs off
    // late, B stays in place.
    if (m_source != source)
        return;
    m_source = nullptr;
    m_sourceLifetime = nullptr;
}

ChatterfoldCardSource *ChatterfoldPreviewController::source() const
{
    return m_sourceLifetime ? m_source : nullptr;
}

QString ChatterfoldPreviewController::statusKind() const
{
    switch (m_status.kind) {
    case ChatterfoldPreviewNativeStatus::Kind::idle:
        return QStringLiteral("idle");
    case ChatterfoldPreviewNativeStatus::Kind::working:
        return QStringLiteral("working");
    case ChatterfoldPreviewNativeStatus::Kind::success:
        return QStringLiteral("success");
    case ChatterfoldPreviewNativeStatus::Kind::failed:
        return QStringLiteral("failed");
    }
    return QStringLiteral("idle");
}

void ChatterfoldPreviewController::setStatus(ChatterfoldPreviewNativeStatus status)
{
    // An equal status emits nothing, so showing the same line twice is silent. The callers still
    // schedule a new reset, which is what extends the line.
    if (status == m_status)
        return;
    m_status = std::move(status);
    emit statusChanged();
}

QString ChatterfoldPreviewController::guardedSnapshotScript()
{
    // The page's exception is caught and returned as data, so it reaches readSnapshotAnswer() as
    // ok: false. The script's last character is cut because the rest is placed inside an object
    // literal, where a closing semicolon would be a syntax error.
    return QStringLiteral("(function () { try { return { ok: true, value: %1 }; } catch (e) { return { ok: false, "
                          "error: String(e) }; } })();")
        .arg(QLatin1String(kSnapshotScript).chopped(1));
}

ChatterfoldPreviewSnapshotMetadata::Parsed ChatterfoldPreviewController::readSnapshotAnswer(
    const QVariant &value, const std::optional<QString> &evaluationError)
{
    // Every failure of this one script reads as a page without the snapshot query.
    if (evaluationError)
        return ChatterfoldPreviewNativeError::missingSnapshotAPI;
    // Anything but a map did not come from the guard's return statement, so it counts as bad
    // metadata and not as a missing query.
    if (value.metaType() != QMetaType::fromType<QVariantMap>())
        return ChatterfoldPreviewNativeError::invalidMetadata;
    const QVariantMap answer = value.toMap();
    const QVariant ok = answer.value(QStringLiteral("ok"));
    // Just a real boolean false counts as the caught exception. An absent or oddly typed ok falls
    // through and the answer is judged by its value.
    if (ok.metaType() == QMetaType::fromType<bool>() && !ok.toBool())
        return ChatterfoldPreviewNativeError::missingSnapshotAPI;
    const QVariant metadata = answer.value(QStringLiteral("value"));
    // The query ran but gave nothing: { ok: true, value: null } ends here as invalidMetadata.
    if (!metadata.isValid() || metadata.isNull())
        return ChatterfoldPreviewNativeError::invalidMetadata;
    return ChatterfoldPreviewSnapshotMetadata::fromValue(metadata);
}

namespace {

// Builds the failure in place: moving a finished failure into the result makes GCC's sanitizer
// build warn about the text alternative's members on the enum paths.
template <typename Error> std::variant<QByteArray, ChatterfoldPreviewFailure> cardFailure(Error error)
{
    return std::variant<QByteArray, ChatterfoldPreviewFailure>(
        std::in_place_index<1>, std::in_place_type<Error>, error);
}

} // namespace

// Runs on a pool thread, so it works from its arguments alone and must not touch the controller's
// members. The result holds either the PNG bytes or the failure to show.
std::variant<QByteArray, ChatterfoldPreviewFailure> ChatterfoldPreviewController::encodeCard(
    const QImage &grab, const QRectF &rect)
{
    if (grab.isNull())
        return cardFailure(ChatterfoldPreviewNativeError::snapshotFailed);
    // The page gives the card's rectangle in its own units, while the grab may have several pixels
    // per unit, two at a ratio of 2. The crop needs pixels, so the ratio and the grab's size go
    // into the conversion.
    const QRect pixels = ChatterfoldPreviewSnapshotMetadata::pixelRect(rect, grab.devicePixelRatio(), grab.size());
    if (pixels.isEmpty())
        return cardFailure(ChatterfoldPreviewNativeError::snapshotFailed);
    QImage card = grab.copy(pixels);
    // The copy inherits the grab's pixel ratio. At 1.0 the card's size is simply its pixel count;
    // the pixels themselves stay as they are.
    card.setDevicePixelRatio(1.0);
    QByteArray png;
    QBuffer buffer(&png);
    if (card.isNull() || !buffer.open(QIODevice::WriteOnly) || !card.save(&buffer, "PNG") || png.isEmpty())
        return cardFailure(ChatterfoldPreviewNativeError::pngEncodingFailed);
    // Checked on the encoded bytes, since the PNG's size is not known earlier. A card of exactly
    // kMaxBytes still passes.
    if (png.size() > ChatterfoldPreviewFilePayload::kMaxBytes)
        return cardFailure(ChatterfoldPreviewFileError::payloadTooLarge);
    return png;
}

void ChatterfoldPreviewController::performCurrentCard(
    ChatterfoldPreviewFileAction action, const ChatterfoldPreviewExportController &exports)
{
    if (isBusy())
        return;
    const bool share = isShare(action);
    setStatus(ChatterfoldPreviewNativeStatus::working(
        share ? QStringLiteral("Preparing share...") : QStringLiteral("Exporting PNG...")));
    // Taken before the view check, so that even an immediate failure schedules its reset under a
    // new number and a reset pending from earlier work no longer applies.
    const quint64 operation = ++m_operation;
    ChatterfoldCardSource *view = source();
    if (!view) {
        fail(ChatterfoldPreviewNativeError::missingWebView);
        return;
    }
    QPointer<ChatterfoldPreviewController> self(this);
    // A copy, because the caller's reference may be gone by the time the last callback delivers
    // the file.
    const ChatterfoldPreviewExportController folders = exports;
    view->evaluateScript(guardedSnapshotScript(), [self, operation, action, share, folders](const auto &outcome) {
        if (!self || operation != self->m_operation)
            return;
        auto parsed = readSnapshotAnswer(outcome.value, outcome.error);
        if (const auto *error = std::get_if<ChatterfoldPreviewNativeError>(&parsed)) {
            self->fail(*error);
            return;
        }
        const auto metadata = std::get<ChatterfoldPreviewSnapshotMetadata>(parsed);
        // Looked up again: the page may have been closed while the script ran, and the pointer
        // fetched above would then be stale.
        ChatterfoldCardSource *view = self->source();
        if (!view) {
            self->fail(ChatterfoldPreviewNativeError::missingWebView);
            return;
        }
        view->grabView([self, operation, action, share, folders, metadata](const QImage &grab) {
            if (!self || operation != self->m_operation)
                return;
            QThreadPool *pool = self->m_deps.pool ? self->m_deps.pool : PoolJob::applicationPool();
            // The job carries the QPointer along but does not test it. The controller lives on the
            // main thread and could be destroyed between a check here and its use, so the test
            // waits for toMainThread().
            PoolJob::start(pool, [self, operation, action, share, folders, metadata, grab] {
                auto encoded = encodeCard(grab, metadata.rect);
                PoolJob::toMainThread(
                    [self, operation, action, share, folders, metadata, encoded = std::move(encoded)] {
                        if (!self || operation != self->m_operation)
                            return;
                        if (const auto *failure = std::get_if<ChatterfoldPreviewFailure>(&encoded)) {
                            self->fail(*failure);
                            return;
                        }
                        ChatterfoldPreviewFilePayload payload;
                        payload.action = action;
                        payload.filename = metadata.filename;
                        payload.data = std::get<QByteArray>(encoded);
                        // Delivery may finish later too, so its callback repeats the operation
                        // check before it touches the status.
                        folders.deliver(payload, self, [self, operation, share](const auto &delivery) {
                            if (!self || operation != self->m_operation)
                                return;
                            if (delivery.error) {
                                self->fail(*delivery.error);
                                return;
                            }
                            self->succeed(share ? PlatformWording::chatterfoldCardShared(delivery.shareOutcome.shown)
                                                : kExportedText);
                        });
                    });
            });
        });
    });
}

void ChatterfoldPreviewController::fail(const ChatterfoldPreviewFailure &failure)
{
    setStatus(ChatterfoldPreviewNativeStatus::failed(chatterfoldPreviewFailureMessage(failure)));
    scheduleReset();
}

// Shows the export line for a file the page's own request has written, without going through
// performCurrentCard().
void ChatterfoldPreviewController::reportPageExport()
{
    // Work in progress keeps its line. Raising the number here would make that work's remaining
    // callbacks return early and leave the status at working.
    if (m_status.kind == ChatterfoldPreviewNativeStatus::Kind::working)
        return;
    // A later report keeps the line up for its own full time.
    ++m_operation;
    succeed(kExportedText);
}

void ChatterfoldPreviewController::succeed(const QString &text)
{
    setStatus(ChatterfoldPreviewNativeStatus::success(text));
    scheduleReset();
}

void ChatterfoldPreviewController::scheduleReset()
{
    // The reset remembers the number current now. If a second report comes one second after the
    // first, the first timer finds a newer number and does nothing, and the second one clears the
    // line after its full kResetDelayMs.
    const quint64 operation = m_operation;
    scheduler().schedule(kResetDelayMs, this, [this, operation] {
        if (operation == m_operation)
            setStatus(ChatterfoldPreviewNativeStatus::idle());
    });
}

} // namespace zarvo
