/*
 * Sends a small JSON request to the relay and turns whatever comes back into one RelayResult.
 * send() checks the address, builds the request and passes it either to the override or to
 * sendOverNetwork(), whose signal handlers, timer and cancel function share one State. The timer,
 * an oversized body and a cancel work alike: they record a failure and abort the reply, and the
 * finished handler then delivers that failure. A reply that ends by itself goes through
 * parseReply(). Calls belong on one thread, as State has no locking.
 */
#include "services/RemoteRelayClient.h"

#include "core/NoCookieJar.h"
#include "core/Scheduler.h"
#include "services/RemoteHostingPolicy.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>

namespace zarvo {

namespace {

// Delivers from the event loop, so that no callback runs inside send().
void deliverLater(QObject *context, std::function<void(RelayResult)> done, RelayResult result)
{
    QPointer<QObject> guard(context);
    // A null QPointer can mean that no context was given or that it has died; the flag tells the
    // two apart, so a call without a context still delivers.
    const bool hasContext = context != nullptr;
    QMetaObject::invokeMethod(
        context ? context : QCoreApplication::instance(),
        [guard, hasContext, done = std::move(done), result = std::move(result)] {
            if (hasContext && !guard)
                return;
            done(result);
        },
        Qt::QueuedConnection);
}

} // namespace

RemoteRelayClient::RemoteRelayClient(Scheduler &scheduler, Override override)
    : m_scheduler(scheduler)
    , m_override(std::move(override))
{
    // With an override there is no network manager at all: m_network stays null, and send() must
    // return before sendOverNetwork(), which needs it.
    if (!m_override) {
        m_network = std::make_unique<QNetworkAccessManager>();
        m_network->setCookieJar(new NoCookieJar(m_network.get()));
        m_network->setCache(nullptr);
        m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
}

RemoteRelayClient::~RemoteRelayClient() = default;

void RemoteRelayClient::setTrustedCertificates(QList<QSslCertificate> certificates)
{
    m_trusted = std::move(certificates);
}

RelayCancel RemoteRelayClient::send(const QString &path, const QString &origin,
    const QMap<QString, QString> &body, const std::optional<QString> &credential, const QByteArray &method,
    QObject *context, std::function<void(RelayResult)> done)
{
    const std::optional<QUrl> target = RemoteHostingPolicy::target(origin, path);
    if (!target) {
        // A refusal also goes through the event loop, so send() returns before done runs. Nothing
        // is in flight, so the cancel function is empty.
        deliverLater(context, std::move(done), RelayResult::failed(RelayFailure::Unavailable));
        return [] {};
    }
    RelayHttpRequest request;
    request.url = *target;
    request.method = method;
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    if (credential)
        request.headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + credential->toUtf8()));
    QJsonObject object;
    for (auto it = body.cbegin(); it != body.cend(); ++it)
        object.insert(it.key(), it.value());
    request.body = QJsonDocument(object).toJson(QJsonDocument::Compact);

    if (m_override) {
        QPointer<QObject> guard(context);
        const bool hasContext = context != nullptr;
        return m_override(request, [guard, hasContext, done = std::move(done)](RelayResult result) {
            if (hasContext && !guard)
                return;
            done(std::move(result));
        });
    }
    return sendOverNetwork(request, context, std::move(done));
}

RelayCancel RemoteRelayClient::sendOverNetwork(
    const RelayHttpRequest &request, QObject *context, std::function<void(RelayResult)> done)
{
    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    networkRequest.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    if (m_trusted) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(*m_trusted);
        networkRequest.setSslConfiguration(tls);
    }

    QNetworkReply *reply = m_network->sendCustomRequest(networkRequest, request.method, request.body);
    struct State {
        QByteArray body;
        std::optional<RelayFailure> failure;
        bool delivered = false;
        std::function<void(RelayResult)> done;
        QPointer<QObject> context;
        bool hasContext = false;
    };
    // Shared ownership, because the caller may keep the cancel function after the reply is
    // deleted; the QPointer tells the closures that the reply is gone.
    auto state = std::make_shared<State>();
    state->done = std::move(done);
    state->context = context;
    state->hasContext = context != nullptr;
    QPointer<QNetworkReply> guard(reply);

    auto finish = [state](RelayResult result) {
        if (state->delivered)
            return;
        // Set before the callback runs, so that a nested finish cannot deliver twice.
        state->delivered = true;
        if (state->hasContext && !state->context)
            return;
        state->done(std::move(result));
    };
    const TimerId timeout = m_scheduler.schedule(kTimeoutMs, reply, [state, guard] {
        if (!guard)
            return;
        // Must come before abort(), which ends the reply with a cancelled error and emits
        // finished: set afterwards, the handler would report Cancelled instead of TimedOut.
        state->failure = RelayFailure::TimedOut;
        guard->abort();
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [state, guard] {
        if (!guard || state->failure)
            return;
        // Caps the body at the limit: with 16,000 bytes held, at most 384 more are read. Reaching
        // 16,384 is already a failure, so the longest accepted body has 16,383 bytes.
        state->body.append(guard->read(kMaxReplyBytes - state->body.size()));
        if (state->body.size() >= kMaxReplyBytes || guard->bytesAvailable() > 0) {
            state->failure = RelayFailure::Unavailable;
            guard->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, state, guard, finish, timeout] {
        m_scheduler.cancel(timeout);
        if (!guard)
            return;
        guard->deleteLater();
        // Picks up bytes that no readyRead handler has taken, under the same limit.
        if (!state->failure && guard->bytesAvailable() > 0) {
            state->body.append(guard->read(kMaxReplyBytes - state->body.size()));
            if (state->body.size() >= kMaxReplyBytes || guard->bytesAvailable() > 0)
                state->failure = RelayFailure::Unavailable;
        }
        if (state->failure)
            return finish(RelayResult::failed(*state->failure));
        // A 404 is an error above 200 with a status, so it goes on to parseReply() and becomes
        // Unavailable; the same kind of error without a status counts as Transport.
        const QVariant status = guard->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Errors below 200 are of the connection (and TLS), above of the HTTP exchange.
        if (guard->error() != QNetworkReply::NoError && (int(guard->error()) < 200 || !status.isValid())) {
            const bool cancelled = guard->error() == QNetworkReply::OperationCanceledError;
            return finish(RelayResult::failed(cancelled ? RelayFailure::Cancelled : RelayFailure::Transport));
        }
        finish(parseReply(status.toInt(), state->body));
    });
    // Does nothing once a failure is recorded or the reply is deleted. Since abort() emits
    // finished, the callback can run before this function returns.
    return [state, guard] {
        if (!guard || state->failure)
            return;
        state->failure = RelayFailure::Cancelled;
        guard->abort();
    };
}

RelayResult RemoteRelayClient::parseReply(int status, const QByteArray &body)
{
    if (status < 200 || status > 299 || body.size() >= kMaxReplyBytes)
        return RelayResult::failed(RelayFailure::Unavailable);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // An empty 2xx body ends here as BadJson, while valid JSON such as "[]" gives Unavailable, as
    // it is not an object.
    if (error.error != QJsonParseError::NoError)
        return RelayResult::failed(RelayFailure::BadJson);
    if (!document.isObject())
        return RelayResult::failed(RelayFailure::Unavailable);
    return RelayResult::success(document.object());
}

} // namespace zarvo
