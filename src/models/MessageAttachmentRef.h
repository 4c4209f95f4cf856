#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace zarvo {

// One attachment of a shown transcript message. Held in memory only, never written.
struct MessageAttachmentRef {
    std::optional<QString> path; // local file path; may begin with "~"
    std::optional<QString> mimeType;
    std::optional<QString> name;
    qint64 byteCount = 0;
    // For media kept by the WhatsApp service: its thread and message, with which the media can
    // be fetched from the service.
    std::optional<QString> whatsappThreadJID;
    std::optional<QString> whatsappMessageID;

    bool operator==(const MessageAttachmentRef &) const = default;

    // The media type begins with "image/" (or "video/"), else the path's extension, compared in
    // lower case, is one of the usual image (or video) extensions.
    bool isImage() const;
    bool isVideo() const;

    // The local file to show or open: the path with a leading "~" expanded, when a file exists
    // there now; absent otherwise. Asks the file system on every call.
    std::optional<QUrl> resolvedURL() const;

    // The name when it is not empty, else the last component of the path, else "Attachment".
    QString displayName() const;
};

size_t qHash(const MessageAttachmentRef &attachment, size_t seed = 0);

} // namespace zarvo
