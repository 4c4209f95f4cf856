#pragma once

#include <QImage>
#include <QSize>

class QImageReader;

namespace zarvo {

// How much memory one decoded picture may take. Qt's own allocation limit
// (QImageReader::setAllocationLimit) is one value for the whole process, so readers on other
// threads must never change it: it is set once, as the application starts, to the largest budget
// any reader has, and each reader checks the picture it is about to decode against its own,
// smaller budget before reading.
namespace ImageDecodeBudget {

// The largest budget of any reader (attachment thumbnails, dropped images), in megabytes.
inline constexpr int kProcessLimitMegabytes = 256;

// Sets Qt's process-wide limit to kProcessLimitMegabytes. Called once, before any picture is read.
void installProcessLimit();

// The bytes a picture of `size` takes once decoded in `format`, counting at least 4 bytes a pixel;
// -1 for a size that is not valid or empty.
[[nodiscard]] qint64 decodedBytes(const QSize &size, QImage::Format format);

// The size the reader will allocate for its picture: the scaled size when one is set and the
// format's decoder makes the picture at it (JPEG, SVG), else the picture's own. Invalid when the
// reader cannot tell.
[[nodiscard]] QSize decodedSize(QImageReader &reader);

// True when the reader's picture, as it will be decoded, fits in `megabytes`. A picture whose
// size the reader cannot tell does not fit.
[[nodiscard]] bool fits(QImageReader &reader, int megabytes);

} // namespace ImageDecodeBudget
} // namespace zarvo
