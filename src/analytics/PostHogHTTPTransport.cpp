/*
 * Wraps a finished batch in its envelope, posts it and reports the outcome as one bool. The
 * completion may run inside send, when the token is blank or the JSON cannot be written, or later
 * from the reply's finished signal, so callers must cope with both.
 */
#include "analytics/PostHogHTTPTransport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace zarvo {

// Constructor and destructor stand here because the unique_ptr needs the complete
// QNetworkAccessManager type, which the header only declares.
PostHogHTTPTransport::PostHogHTTPTransport() = default;
PostHogHTTPTransport::~PostHogHTTPTransport() = default;

QUrl PostHogHTTPTransport::batchUrl(const QUrl &host)
{
    QUrl url = host;
    QString path = url.path();
    // A host path "/ingest" becomes "/ingest/batch"; an empty one becomes "/batch".
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + QStringLiteral("batch"));
    return url;
}

void PostHogHTTPTransport::send(const nlohmann::json &batch, const AnalyticsClientConfig &config, Completion completion)
{
    if (config.projectToken.trimmed().isEmpty()) {
        completion(false);
        return;
    }
    std::string body;
    try {
        nlohmann::json envelope = nlohmann::json::object();
        envelope["api_key"] = config.projectToken.toStdString();
        envelope["historical_migration"] = false;
        envelope["batch"] = batch;
        // dump throws on text that is not valid UTF-8.
        body = envelope.dump();
    } catch (const nlohmann::json::exception &) {
        completion(false);
        return;
    }
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();

    QNetworkRequest request(batchUrl(config.host));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply *reply = m_network->post(request, QByteArray::fromStdString(body));
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, completion = std::move(completion)] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool accepted = reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299;
        // Deleted later because the reply is still emitting its signal.
        reply->deleteLater();
        completion(accepted);
    });
}

} // namespace zarvo
