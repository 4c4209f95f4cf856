#pragma once

#include "models/MessageAttachmentRef.h"

#include <QSize>
#include <QString>
#include <QUrl>
#include <optional>

namespace zarvo {

// What an attachment in a transcript bubble is drawn as, and the words and sizes it uses.
class AttachmentBubblePolicy {
public:
    enum class Kind { VideoThumbnail, ImageThumbnail, WhatsAppCard, FilePill };

    // What one attachment view has learnt so far; everything starts empty.
    struct State {
        bool thumbnailFailed = false;
        bool videoFailed = false;
        bool downloading = false;
        bool downloadFailed = false;
        std::optional<QUrl> downloadedURL;
    };

    // What the WhatsApp media card shows.
    struct CardContent {
        QString symbol; // empty while the progress indicator stands in for it
        QString text;
        bool progress = false;
        bool operator==(const CardContent &) const = default;
    };

    static constexpr int kMediaWidth = 240;
    static constexpr int kVideoHeight = 135;
    static constexpr int kCardHeight = 150;
    static constexpr QSize kImageBox { 240, 280 };
    static constexpr QSize kUnknownImageSize { 200, 140 };
    static constexpr int kMaxDecodePixels = 640;
    static constexpr double kCornerRadius = 18;

    // The downloaded file when there is one, else the attachment's own file when it exists.
    [[nodiscard]] static std::optional<QUrl> mediaURL(
        const MessageAttachmentRef &attachment, const State &state);

    // Video before image, each only with a file and while it has not failed; then the WhatsApp
    // card for media kept by the service; the file pill for everything else.
    [[nodiscard]] static Kind kind(const MessageAttachmentRef &attachment, const State &state);

    // 240 by 135 for a video, 240 by 150 otherwise.
    [[nodiscard]] static QSize whatsappCardSize(const MessageAttachmentRef &attachment);
    [[nodiscard]] static CardContent whatsappCardContent(
        const MessageAttachmentRef &attachment, const State &state);

    // The frame of an image thumbnail: its display size when known, else 200 by 140.
    [[nodiscard]] static QSize imageFrameSize(const std::optional<QSize> &displaySize);

    // A byte count as a file size in decimal units: "1 byte", "999 bytes", "12 KB", "1.2 MB",
    // "1.23 GB". Empty below one byte.
    [[nodiscard]] static QString byteCountText(qint64 bytes);

    // "Video attachment", or with ", " and the duration text when the duration is known.
    [[nodiscard]] static QString videoAccessibilityLabel(const std::optional<double> &duration);
    [[nodiscard]] static QString filePillAccessibilityLabel(const MessageAttachmentRef &attachment);

    // The pill opens the file only while it exists; the path is checked again at the tap.
    [[nodiscard]] static bool filePillEnabled(const MessageAttachmentRef &attachment);
};

[[nodiscard]] QString toString(AttachmentBubblePolicy::Kind kind);

} // namespace zarvo
