#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QObject;
class QUrl;

namespace zarvo {

// The body of a fetched document, or why there is none.
struct CappedFetchResult {
    std::optional<QByteArray> body;
    QString error;
};

// One GET that never uses a cache and stops as soon as the body grows beyond maxBytes: the
// small signed documents of the product site (the control manifest, the update feed and their
// signatures). Only a 2xx answer gives a body. `done` runs on the context's thread, and not at
// all once the context is gone.
namespace CappedFetch {

void get(QNetworkAccessManager &network, const QUrl &url, qint64 maxBytes, int timeoutMs, QObject *context,
    std::function<void(CappedFetchResult)> done);

} // namespace CappedFetch
} // namespace zarvo
