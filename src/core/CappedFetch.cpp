/*
 * Starts one GET and reports its outcome through a callback when the reply finishes. A progress
 * handler aborts the transfer once it is too large, and a flag shared with the finish handler
 * records why. The finish handler then checks size, network error and status in that order, and
 * calls back once on each path.
 */
#include "core/CappedFetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

namespace zarvo::CappedFetch {

void get(QNetworkAccessManager &network, const QUrl &url, qint64 maxBytes, int timeoutMs, QObject *context,
    std::function<void(CappedFetchResult)> done)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = network.get(request);
    auto tooLarge = std::make_shared<bool>(false);
    const QString tooLargeText = QStringLiteral("the response is larger than %1 bytes").arg(maxBytes);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
        [reply, tooLarge, maxBytes](qint64 received, qint64 total) {
            // A declared total above the limit stops the transfer early; an unknown total is -1
            // and leaves the decision to the bytes received. The flag is set before abort()
            // because abort() itself emits finished.
            if (!*tooLarge && (received > maxBytes || total > maxBytes)) {
                *tooLarge = true;
                reply->abort();
            }
        });
    QObject::connect(reply, &QNetworkReply::finished, context,
        [reply, tooLarge, maxBytes, tooLargeText, done = std::move(done)] {
            // The reply is still emitting its signal here, so it must not be deleted directly.
            reply->deleteLater();
            // Checked before the network error, since an aborted reply also has one and its text
            // would hide the real reason.
            if (*tooLarge) {
                done({ std::nullopt, tooLargeText });
                return;
            }
            if (reply->error() != QNetworkReply::NoError) {
                done({ std::nullopt, reply->errorString() });
                return;
            }
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (!status.isValid() || status.toInt() < 200 || status.toInt() > 299) {
                done({ std::nullopt, QStringLiteral("the server returned a bad response") });
                return;
            }
            // Reading one byte past the limit tells a body of exactly maxBytes from a longer one,
            // even if no progress signal caught it.
            QByteArray body = reply->read(maxBytes + 1);
            if (body.size() > maxBytes) {
                done({ std::nullopt, tooLargeText });
                return;
            }
            done({ std::move(body), {} });
        });
}

} // namespace zarvo::CappedFetch
