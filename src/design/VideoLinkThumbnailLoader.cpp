/*
 * Fetches poster pictures over one shared network manager and keeps decoded ones in a memory cache
 * keyed by the encoded URL. load() answers from the cache at once, refuses other schemes than http
 * and https without a request, and otherwise reports when the reply finishes. The cache, manager
 * and request counter are function statics shared by all callers.
 */
#include "design/VideoLinkThumbnailLoader.h"

#include "core/NoCookieJar.h"
#include "messages/MemoryCache.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace zarvo {

namespace {

MemoryCache<QString, QImage> &cache()
{
    static MemoryCache<QString, QImage> images(VideoLinkThumbnailLoader::kCacheLimit);
    return images;
}

QNetworkAccessManager &session()
{
    // Created at the first request and kept until the process ends; nothing deletes it.
    static QNetworkAccessManager *manager = [] {
        auto *m = new QNetworkAccessManager();
        m->setCookieJar(new NoCookieJar(m));
        m->setTransferTimeout(VideoLinkThumbnailLoader::kTimeoutMs);
        m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return m;
    }();
    return *manager;
}

int &requests()
{
    static int count = 0;
    return count;
}

} // namespace

std::optional<QImage> VideoLinkThumbnailLoader::cached(const QUrl &url)
{
    return cache().value(url.toString(QUrl::FullyEncoded));
}

void VideoLinkThumbnailLoader::load(
    const QUrl &url, QObject *context, std::function<void(std::optional<QImage>)> done)
{
    if (const auto hit = cached(url)) {
        done(hit);
        return;
    }
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        done(std::nullopt);
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(kTimeoutMs);
    // Counted only here, so cache hits and refused addresses leave the number unchanged.
    ++requests();
    QNetworkReply *reply = session().get(request);
    QPointer<QObject> guard(context);
    // The limit is 8,388,608 bytes received. abort() makes the reply finish with an error, so the
    // handler below reports nothing instead of decoding a partial body.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxBodyBytes)
            reply->abort();
    });
    // The reply itself is the receiver, not the context, so the handler still runs, frees the
    // reply and caches the picture when the context has gone.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, url, guard, done = std::move(done)] {
        reply->deleteLater();
        std::optional<QImage> result;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status == 200) {
            QImage image;
            // An empty or undecodable body leaves the result empty and the cache untouched, so a
            // later load asks again.
            if (image.loadFromData(reply->readAll()) && !image.isNull()) {
                cache().insert(url.toString(QUrl::FullyEncoded), image);
                result = image;
            }
        }
        if (guard)
            done(result);
    });
}

int VideoLinkThumbnailLoader::requestCount()
{
    return requests();
}

void VideoLinkThumbnailLoader::resetForTests()
{
    cache().clear();
    requests() = 0;
}

void VideoLinkThumbnailLoader::insertForTests(const QUrl &url, const QImage &image)
{
    cache().insert(url.toString(QUrl::FullyEncoded), image);
}

} // namespace zarvo
