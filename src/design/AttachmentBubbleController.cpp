/*
 * Turns one message attachment into what its bubble shows and does: a kind, sizes, texts, a
 * picture and the action on a tap. The kind is not stored but worked out from m_attachment and the
 * flags in m_state, so a failed load or a finished download changes the bubble by setting a field
 * and emitting stateChanged. Loads and downloads finish later and carry the m_generation they
 * started with; reset() raises that number, and results for an earlier attachment are then
 * dropped.
 */
#include "design/AttachmentBubbleController.h"

#include "core/PoolJob.h"
#include "design/TranscriptMediaServices.h"
#include "design/TranscriptVariants.h"
#include "design/WhatsAppMediaFetcher.h"
#include "messages/AttachmentThumbnailLoader.h"
#include "messages/VideoPosterLoader.h"
#include "platform/UrlOpener.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QThreadPool>

namespace zarvo {

namespace {

// The path with a leading "~" expanded, when a file is there now.
std::optional<QString> existingFile(const std::optional<QString> &path)
{
    if (!path || path->isEmpty())
        return std::nullopt;
    QString expanded = *path;
    // mid(1) keeps the slash, so "~/a.png" becomes the home path followed by "/a.png". A form such
    // as "~name/a.png" is not expanded.
    if (expanded == QLatin1String("~") || expanded.startsWith(QLatin1String("~/")))
        expanded = QDir::homePath() + expanded.mid(1);
    // Turns away a folder as well as a missing path.
    if (!QFileInfo(expanded).isFile())
        return std::nullopt;
    return expanded;
}

} // namespace

AttachmentBubbleController::AttachmentBubbleController(QObject *parent)
    : QObject(parent)
{
}

AttachmentBubbleController::~AttachmentBubbleController() = default;

QVariant AttachmentBubbleController::attachmentVariant() const
{
    return TranscriptVariants::toVariant(m_attachment);
}

void AttachmentBubbleController::setAttachment(const QVariant &attachment)
{
    setAttachment(TranscriptVariants::attachmentFromVariant(attachment));
}

void AttachmentBubbleController::setAttachment(const MessageAttachmentRef &attachment)
{
    // Setting an equal attachment again keeps the loaded picture and any running work. For a
    // different one, the state is cleared before either signal, so a listener that reads back
    // finds nothing of the previous attachment.
    if (attachment == m_attachment)
        return;
    m_attachment = attachment;
    reset();
    emit attachmentChanged();
    emit stateChanged();
}

void AttachmentBubbleController::reset()
{
    // Running work is not cancelled; the new number makes its callbacks return early. They return
    // before clearing m_loadingPath, so it is cleared below, or load() would take the same path as
    // still loading.
    ++m_generation;
    m_state = {};
    m_thumbnail = {};
    m_poster = {};
    m_duration.reset();
    m_playing = false;
    m_loadingPath.clear();
}

AttachmentBubblePolicy::Kind AttachmentBubbleController::kindValue() const
{
    return AttachmentBubblePolicy::kind(m_attachment, m_state);
}

QString AttachmentBubbleController::kind() const
{
    return toString(kindValue());
}

QString AttachmentBubbleController::durationText() const
{
    // Empty until a poster has been loaded, since the length arrives together with it.
    return m_duration ? VideoPosterLoader::formatDuration(*m_duration) : QString();
}

QUrl AttachmentBubbleController::mediaUrl() const
{
    return AttachmentBubblePolicy::mediaURL(m_attachment, m_state).value_or(QUrl());
}

QString AttachmentBubbleController::cardSymbol() const
{
    return AttachmentBubblePolicy::whatsappCardContent(m_attachment, m_state).symbol;
}

QString AttachmentBubbleController::cardText() const
{
    return AttachmentBubblePolicy::whatsappCardContent(m_attachment, m_state).text;
}

QSize AttachmentBubbleController::frameSize() const
{
    using K = AttachmentBubblePolicy::Kind;
    switch (kindValue()) {
    case K::VideoThumbnail:
        return QSize(AttachmentBubblePolicy::kMediaWidth, AttachmentBubblePolicy::kVideoHeight);
    case K::ImageThumbnail: {
        const QSize box = AttachmentBubblePolicy::kImageBox;
        return AttachmentBubblePolicy::imageFrameSize(
            AttachmentThumbnailLoader::displaySize(mediaUrl().toLocalFile(), box.width(), box.height()));
    }
    case K::WhatsAppCard:
        return AttachmentBubblePolicy::whatsappCardSize(m_attachment);
    case K::FilePill:
        break;
    }
    // A file pill gets no frame from here: the result is an invalid QSize, -1 by -1.
    return {};
}

QString AttachmentBubbleController::sizeText() const
{
    return AttachmentBubblePolicy::byteCountText(m_attachment.byteCount);
}

bool AttachmentBubbleController::pillEnabled() const
{
    return AttachmentBubblePolicy::filePillEnabled(m_attachment);
}

QString AttachmentBubbleController::accessibleName() const
{
    using K = AttachmentBubblePolicy::Kind;
    switch (kindValue()) {
    case K::VideoThumbnail:
        return AttachmentBubblePolicy::videoAccessibilityLabel(m_duration);
    case K::ImageThumbnail:
        return QStringLiteral("Image attachment");
    case K::WhatsAppCard:
        return cardText();
    case K::FilePill:
        break;
    }
    return AttachmentBubblePolicy::filePillAccessibilityLabel(m_attachment);
}

// Fetches the picture for the current kind. It may be called repeatedly: a path already being
// loaded or a picture already held makes it return, as does a media URL that is not a local file,
// for which toLocalFile() is empty.
void AttachmentBubbleController::load()
{
    using K = AttachmentBubblePolicy::Kind;
    const K kind = kindValue();
    const QString path = mediaUrl().toLocalFile();
    if (path.isEmpty() || path == m_loadingPath)
        return;
    const quint64 generation = m_generation;
    QPointer<AttachmentBubbleController> self(this);

    if (kind == K::ImageThumbnail) {
        if (!m_thumbnail.isNull())
            return;
        m_loadingPath = path;
        // The job can outlive this controller, so it carries a guarded pointer and tests it only
        // once back on the main thread.
        PoolJob::start([self, generation, path] {
            const auto image
                = AttachmentThumbnailLoader::load(path, AttachmentBubblePolicy::kMaxDecodePixels);
            PoolJob::toMainThread([self, generation, path, image] {
                if (self)
                    self->thumbnailLoaded(generation, path, image);
            });
        });
        return;
    }

    if (kind == K::VideoThumbnail) {
        if (!m_poster.isNull())
            return;
        // Looked up before the probe, so a cached poster shows at once and even when no probe is
        // set.
        if (const auto cached = VideoPosterLoader::cachedPoster(path)) {
            m_poster = cached->image;
            m_duration = cached->duration;
            emit stateChanged();
            return;
        }
        const auto probe = TranscriptMediaServices::current().videoProbe;
        // Nothing can produce a poster without a probe, so the video counts as failed now instead
        // of leaving the bubble waiting.
        if (!probe) {
            m_state.videoFailed = true;
            emit stateChanged();
            return;
        }
        m_loadingPath = path;
        // As a child of this controller the watcher is destroyed with it, so its handler can use
        // `this` directly, unlike the pool job above.
        auto *watcher = new QFutureWatcher<std::optional<VideoPosterLoader::Poster>>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, path] {
            // Deferred because the watcher is still emitting this signal and its result is read
            // below.
            watcher->deleteLater();
            if (generation != m_generation || path != mediaUrl().toLocalFile())
                return;
            m_loadingPath.clear();
            const auto poster = watcher->result();
            if (poster && !poster->image.isNull()) {
                m_poster = poster->image;
                m_duration = poster->duration;
            } else {
                m_state.videoFailed = true;
            }
            emit stateChanged();
        });
        // Set only after the handler is connected, so a future that has already finished is still
        // reported.
        watcher->setFuture(VideoPosterLoader::load(path, AttachmentBubblePolicy::kMaxDecodePixels, probe));
    }
}

void AttachmentBubbleController::thumbnailLoaded(
    quint64 generation, const QString &path, const std::optional<QImage> &image)
{
    // The generation catches a new attachment; the path catches a media URL that changed within
    // the same one, as a download can do through downloadedURL.
    if (generation != m_generation || path != mediaUrl().toLocalFile())
        return;
    m_loadingPath.clear();
    if (image && !image->isNull())
        m_thumbnail = *image;
    else
        m_state.thumbnailFailed = true;
    emit stateChanged();
}

void AttachmentBubbleController::activate()
{
    using K = AttachmentBubblePolicy::Kind;
    switch (kindValue()) {
    case K::VideoThumbnail:
        // With an inline player a tap only sets m_playing, and further taps while it is set do
        // nothing. Without one, the video goes to the external opener.
        if (TranscriptMediaServices::current().inlineVideoPlayer) {
            if (!m_playing) {
                m_playing = true;
                emit stateChanged();
            }
        } else {
            openExternally(mediaUrl());
        }
        return;
    case K::ImageThumbnail:
        openExternally(mediaUrl());
        return;
    case K::WhatsAppCard:
        download();
        return;
    case K::FilePill:
        // Checked again at the tap: the file may have gone since the pill was drawn.
        if (const auto file = existingFile(m_attachment.path))
            openExternally(QUrl::fromLocalFile(*file));
        return;
    }
}

// Falls back to the external opener when inline playback fails. The flag is cleared first, so a
// repeated report of the same failure does not open the video twice.
void AttachmentBubbleController::playerFailed()
{
    if (!m_playing)
        return;
    m_playing = false;
    emit stateChanged();
    openExternally(mediaUrl());
}

void AttachmentBubbleController::openExternally(const QUrl &url)
{
    UrlOpener *opener = TranscriptMediaServices::current().urlOpener;
    // mediaUrl() is an invalid URL when the policy names no media; the tap then has no effect, as
    // when no opener is set.
    if (!opener || !url.isValid())
        return;
    (void)opener->open(url);
}

void AttachmentBubbleController::download()
{
    // Allows one download at a time. Both ids are tested here because they are dereferenced below.
    if (m_state.downloading || !m_attachment.whatsappThreadJID || !m_attachment.whatsappMessageID)
        return;
    WhatsAppMediaFetcher *fetcher = TranscriptMediaServices::current().whatsappMedia;
    m_state.downloading = true;
    // A retry clears the earlier failure before the card is drawn again.
    m_state.downloadFailed = false;
    emit stateChanged();
    const quint64 generation = m_generation;
    auto finish = [this, generation](std::optional<QString> path) {
        // reset() has already cleared m_state for the new attachment, so a late result must not
        // write to it.
        if (generation != m_generation)
            return;
        m_state.downloading = false;
        if (!path || path->isEmpty()) {
            m_state.downloadFailed = true;
        } else {
            const QUrl url = QUrl::fromLocalFile(*path);
            // A picture or video stays in the bubble: its URL goes into m_state, from which
            // mediaUrl() and the kind are derived. Other files are opened straight away, and their
            // URL is not kept.
            if (m_attachment.isVideo() || m_attachment.isImage()) {
                m_state.downloadedURL = url;
            } else {
                openExternally(url);
            }
        }
        emit stateChanged();
    };
    // A missing fetcher ends through the same callback, so `downloading` is taken back and the
    // card shows a failure instead of staying busy.
    if (!fetcher) {
        finish(std::nullopt);
        return;
    }
    fetcher->downloadMedia(
        *m_attachment.whatsappThreadJID, *m_attachment.whatsappMessageID, this, std::move(finish));
}

} // namespace zarvo
