/*
 * Picks how one attachment is drawn in a message bubble and supplies the words and sizes for that
 * look. Nothing is kept between calls: the caller holds the State, changes it as loads and
 * downloads end, and asks again. The choice of kind rests on the media URL, so a finished download
 * can turn a card into a thumbnail, and a failure flag takes that thumbnail away again.
 */
#include "design/AttachmentBubblePolicy.h"

#include "messages/VideoPosterLoader.h"

#include <QLocale>
#include <cmath>

namespace zarvo {

QString toString(AttachmentBubblePolicy::Kind kind)
{
    switch (kind) {
    case AttachmentBubblePolicy::Kind::VideoThumbnail:
        return QStringLiteral("video");
    case AttachmentBubblePolicy::Kind::ImageThumbnail:
        return QStringLiteral("image");
    case AttachmentBubblePolicy::Kind::WhatsAppCard:
        return QStringLiteral("whatsappCard");
    case AttachmentBubblePolicy::Kind::FilePill:
        break;
    }
    return QStringLiteral("filePill");
}

std::optional<QUrl> AttachmentBubblePolicy::mediaURL(
    const MessageAttachmentRef &attachment, const State &state)
{
    // The download wins even when the attachment also resolves to a file of its own.
    if (state.downloadedURL)
        return state.downloadedURL;
    return attachment.resolvedURL();
}

AttachmentBubblePolicy::Kind AttachmentBubblePolicy::kind(
    const MessageAttachmentRef &attachment, const State &state)
{
    const bool hasMedia = mediaURL(attachment, state).has_value();
    if (hasMedia && attachment.isVideo() && !state.videoFailed)
        return Kind::VideoThumbnail;
    if (hasMedia && attachment.isImage() && !state.thumbnailFailed)
        return Kind::ImageThumbnail;
    // Tests the path, not the URL: an attachment without a path whose downloaded media failed to
    // show comes back to this card, while one with a path that no longer resolves becomes a pill.
    if (!attachment.path && attachment.whatsappThreadJID && attachment.whatsappMessageID)
        return Kind::WhatsAppCard;
    return Kind::FilePill;
}

QSize AttachmentBubblePolicy::whatsappCardSize(const MessageAttachmentRef &attachment)
{
    return QSize(kMediaWidth, attachment.isVideo() ? kVideoHeight : kCardHeight);
}

AttachmentBubblePolicy::CardContent AttachmentBubblePolicy::whatsappCardContent(
    const MessageAttachmentRef &attachment, const State &state)
{
    // Failure is tested before progress, so a retry shows "Loading…" only once downloadFailed has
    // been cleared.
    if (state.downloadFailed)
        return { QStringLiteral("exclamationmark.triangle"), QStringLiteral("Couldn\u2019t load"), false };
    if (state.downloading)
        return { QString(), QStringLiteral("Loading\u2026"), true };
    if (attachment.isVideo())
        return { QStringLiteral("play.circle"), QStringLiteral("Click to load video"), false };
    if (attachment.isImage())
        return { QStringLiteral("arrow.down.circle"), QStringLiteral("Click to load photo"), false };
    return { QStringLiteral("doc.fill"), attachment.displayName(), false };
}

QSize AttachmentBubblePolicy::imageFrameSize(const std::optional<QSize> &displaySize)
{
    // A size with a zero or negative side counts as unknown, so 0 by 50 gives 200 by 140 and the
    // frame never collapses.
    if (displaySize && displaySize->width() > 0 && displaySize->height() > 0)
        return *displaySize;
    return kUnknownImageSize;
}

QString AttachmentBubblePolicy::byteCountText(qint64 bytes)
{
    if (bytes < 1)
        return {};
    if (bytes == 1)
        return QStringLiteral("1 byte");
    if (bytes < 1000)
        return QString::number(bytes) + QStringLiteral(" bytes");
    struct Unit {
        double scale;
        int decimals;
        const char *name;
    };
    static constexpr Unit kUnits[] = {
        { 1e3, 0, "KB" },
        { 1e6, 1, "MB" },
        { 1e9, 2, "GB" },
        { 1e12, 2, "TB" },
        { 1e15, 2, "PB" },
    };
    const auto value = static_cast<double>(bytes);
    const Unit *unit = &kUnits[0];
    // Ends on the largest unit not above the value. Counts below 1000 have already returned, so
    // starting from KB is right.
    for (const Unit &candidate : kUnits) {
        if (value >= candidate.scale)
            unit = &candidate;
    }
    // A value that rounds up to the next unit is written in that unit ("1 MB", not "1,000 KB").
    const double factor = std::pow(10.0, unit->decimals);
    double shown = std::round(value / unit->scale * factor) / factor;
    // 999,999 bytes is 999.999 KB, which rounds to 1000 and is redone as 1.0 MB. PB has no next
    // unit, so its number may pass 1000.
    if (shown >= 1000 && unit + 1 < std::end(kUnits)) {
        ++unit;
        const double nextFactor = std::pow(10.0, unit->decimals);
        shown = std::round(value / unit->scale * nextFactor) / nextFactor;
    }
    QString number = QLocale::c().toString(shown, 'f', unit->decimals);
    // Only digits after a decimal point are trimmed: "1.0" becomes "1", while the whole number
    // "120" keeps its zero. The C locale guarantees the point looked for here.
    if (number.contains(QLatin1Char('.'))) {
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(QLatin1Char('.')))
            number.chop(1);
    }
    return number + QLatin1Char(' ') + QLatin1String(unit->name);
}

QString AttachmentBubblePolicy::videoAccessibilityLabel(const std::optional<double> &duration)
{
    if (!duration)
        return QStringLiteral("Video attachment");
    return QStringLiteral("Video attachment, ") + VideoPosterLoader::formatDuration(*duration);
}

QString AttachmentBubblePolicy::filePillAccessibilityLabel(const MessageAttachmentRef &attachment)
{
    return QStringLiteral("Attachment: ") + attachment.displayName();
}

bool AttachmentBubblePolicy::filePillEnabled(const MessageAttachmentRef &attachment)
{
    // Looks only at the attachment's own file; a download held in State does not enable the pill.
    return attachment.resolvedURL().has_value();
}

} // namespace zarvo
