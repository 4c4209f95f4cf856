#pragma once

#include <QImage>
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

namespace zarvo {

// Poster images of video links, fetched from the video service only while the user allows
// embedded media previews (the caller decides). One shared client for all cards: no cookies sent
// or kept, nothing written to disk, 8 s per request. Pictures are kept in memory (80, keyed by the
// URL's text); a failure (any status but 200, a body that is no image, a transport error) gives
// nothing, is not cached and is not reported. Main thread only.
class VideoLinkThumbnailLoader {
public:
    static constexpr int kCacheLimit = 80;
    static constexpr int kTimeoutMs = 8000;
    // Bodies beyond this are refused rather than decoded.
    static constexpr qint64 kMaxBodyBytes = 8 * 1024 * 1024;

    [[nodiscard]] static std::optional<QImage> cached(const QUrl &url);

    // Calls `done` once on the main thread, at once for a cached picture; never when `context`
    // is destroyed first.
    static void load(const QUrl &url, QObject *context, std::function<void(std::optional<QImage>)> done);

    // Requests sent since start (or the last reset), for tests of the previews-off rule.
    [[nodiscard]] static int requestCount();
    static void resetForTests();
    // Puts a picture in the memory cache as if it had been fetched.
    static void insertForTests(const QUrl &url, const QImage &image);
};

} // namespace zarvo
