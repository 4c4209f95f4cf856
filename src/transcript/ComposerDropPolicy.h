#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zarvo {

// One item of a drop, as loaded: a file path or the bytes of an image.
struct DropPayload {
    enum class Kind { FilePath, ImageData };
    Kind kind = Kind::FilePath;
    QString filePath;
    QByteArray imageData;
};

// Which dropped item becomes the composer's attachment, and where dropped image bytes go.
namespace ComposerDropPolicy {

// A dropped image that would take more than this once decoded is not read.
inline constexpr int kMaxDecodeMegabytes = 256;
inline constexpr const char *kReadFailure = "Couldn't read the dropped image.";
inline constexpr const char *kDropsFolderName = "lumaro-drops";

// The first payload that is image bytes (at least one byte) or a path to an existing file that
// is not a folder.
[[nodiscard]] std::optional<DropPayload> firstAttachable(const QList<DropPayload> &payloads);

// A file larger than this is not sent, as a staged draft's attachment is not.
inline constexpr qint64 kMaxAttachmentBytes = 104857600; // 100 MiB

// Why a file cannot be the composer's attachment, as a sentence naming it: it cannot be read as
// a file, it is empty, or it is larger than kMaxAttachmentBytes. None when it can be sent.
[[nodiscard]] std::optional<QString> attachmentRefusal(const QString &path);

// Of a drag's offered types, the image type to load: the first PNG, else the first image type.
[[nodiscard]] std::optional<QString> imageTypeIdentifier(const QStringList &mimeTypes);

// Whether a drag is one the conversation takes: it carries a local file's address or image
// data. Web addresses and plain text are not taken.
[[nodiscard]] bool acceptsDrag(const QStringList &urls, const QStringList &mimeTypes);

// The payloads of one drop in their order of preference: its local files in drop order; the
// image bytes only when the drag carried no file address (a file whose read fails is never
// replaced by the picture offered beside it).
[[nodiscard]] QList<DropPayload> dropPayloads(const QStringList &urls, const QByteArray &imageData);

// The folder for dropped images, made when missing with mode 0700. Refused (none) when the path
// is a link, not a folder, not the user's own, or open to others.
[[nodiscard]] std::optional<QString> ensureDropsFolder(const QString &folder);

// Writes the bytes as a PNG file (PNG bytes as they are, other images decoded within
// kMaxDecodeMegabytes and re-encoded) named by a fresh lower-case UUID, created exclusively with
// mode 0600 and never through a link. None on any failure.
[[nodiscard]] std::optional<QString> writeDroppedImage(const QByteArray &bytes, const QString &folder);

// "lumaro-drops" in this user's own runtime folder (UserRuntimeFolder): the temporary folder is
// shared by every local user, and a fixed name there could be made first by another.
[[nodiscard]] QString defaultDropsFolder();

} // namespace ComposerDropPolicy
} // namespace zarvo
