/*
 * Turns Qt's asynchronous network reply into one blocking call that ends in exactly one outcome.
 * The reply's signals and a timer either let the transfer finish or abort it, setting a flag that
 * says why. Once the local event loop ends, those flags are read before the reply's own error,
 * because an abort looks the same whatever caused it. All state lives on the stack of the call, so
 * separate runs share nothing.
 */
#include "aiclient/LLMHttpExchange.h"

#include "core/NoCookieJar.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace zarvo::LLMHttpExchange {

LLMHttpOutcome run(const LLMHttpRequest &request)
{
    QNetworkAccessManager network;
    network.setCookieJar(new NoCookieJar(&network));
    network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    QNetworkRequest wire(request.url);
    wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    wire.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    wire.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    wire.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    wire.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Restarts whenever data moves, so a slow but steady transfer passes it; only the total timer
    // below bounds the whole run.
    wire.setTransferTimeout(request.idleTimeoutMs);
    for (const auto &[name, value] : request.headers)
        wire.setRawHeader(name, value);

    // A GET goes out without request.body; any other method sends it.
    QNetworkReply *reply = request.method == "GET"
        ? network.get(wire)
        : network.sendCustomRequest(wire, request.method, request.body);

    // Both flags are set just before abort(), which by itself only leaves a cancellation error
    // that would read as a timeout.
    bool tooLarge = false;
    bool overTotal = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    const qint64 cap = request.maxBodyBytes;
    // An unknown total arrives as -1 and never exceeds the cap, so then only the received count
    // matters. The tooLarge test keeps a later signal from aborting twice.
    auto checkSize = [reply, cap, &tooLarge](qint64 received, qint64 total) {
        if (!tooLarge && (received > cap || total > cap)) {
            tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, checkSize);
    // Refuses a body by its announced length before it is downloaded: with a cap of 8388608, a
    // Content-Length of 9000000 aborts as soon as the headers are in.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [reply, &checkSize] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            checkSize(0, length.toLongLong());
    });
    QTimer total;
    total.setSingleShot(true);
    if (request.totalTimeoutMs) {
        QObject::connect(&total, &QTimer::timeout, &loop, [reply, &overTotal] {
            overTotal = true;
            reply->abort();
        });
        total.start(*request.totalTimeoutMs);
    }
    // If the reply had already finished, its quit() would have hit a loop not yet running and
    // exec() would wait forever.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    total.stop();

    LLMHttpOutcome outcome;
    const QNetworkReply::NetworkError error = reply->error();
    // Order matters: an oversized reply was also aborted, so testing the error first would report
    // it as timed out.
    if (tooLarge) {
        outcome.kind = LLMHttpOutcome::Kind::TooLarge;
    } else if (overTotal || error == QNetworkReply::TimeoutError
        || error == QNetworkReply::OperationCanceledError) {
        // Nothing here cancels a reply except the two timers, so a cancellation is the idle
        // timeout firing.
        outcome.kind = LLMHttpOutcome::Kind::TimedOut;
        outcome.error = QStringLiteral("The request timed out.");
    } else if (const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
               status.isValid()) {
        // Qt also sets an error for statuses such as 404, so having a status, not the lack of an
        // error, decides that the server replied.
        outcome.kind = LLMHttpOutcome::Kind::Replied;
        outcome.status = status.toInt();
        // One byte more than the cap is enough to tell a body of exactly the cap, which is kept,
        // from a longer one.
        outcome.body = reply->read(cap + 1);
        if (outcome.body.size() > cap) {
            outcome.kind = LLMHttpOutcome::Kind::TooLarge;
            outcome.body.clear();
        }
    } else {
        outcome.kind = LLMHttpOutcome::Kind::Failed;
        outcome.error = reply->errorString();
    }
    delete reply;
    return outcome;
}

} // namespace zarvo::LLMHttpExchange
