#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace zarvo {

class Scheduler;

// Why a relay request gave no object. Callers treat every failure alike.
enum class RelayFailure {
    Unavailable, // refused origin or path, a status outside 2xx (redirects too), a body too large, not an
                 // object
    Transport, // no connection, TLS failure
    TimedOut,
    Cancelled,
    BadJson,
};

struct RelayResult {
    std::optional<QJsonObject> object;
    RelayFailure failure = RelayFailure::Unavailable; // meaningful only without an object

    bool ok() const { return object.has_value(); }
    static RelayResult success(QJsonObject object)
    {
        return { std::move(object), RelayFailure::Unavailable };
    }
    static RelayResult failed(RelayFailure failure) { return { std::nullopt, failure }; }
};

// A request as it goes to the relay, after its origin and path were checked.
struct RelayHttpRequest {
    QUrl url;
    QByteArray method;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// Stops a request in flight; its callback then gets Cancelled or nothing at all.
using RelayCancel = std::function<void()>;

// The one road of every relay request: checks the origin and path, sends the text map as a JSON
// object with an optional bearer credential, and hands back the reply's JSON object. Over the
// network, no cookies, cache or stored credentials are used, redirects are refused, the whole
// request has 20 s and reading stops at 16,384 bytes. Main thread only; `done` runs there later
// (never from inside send) and not at all once `context` is gone.
class RemoteRelayClient {
public:
    static constexpr qint64 kMaxReplyBytes = 16384; // a reply body must be shorter
    static constexpr qint64 kTimeoutMs = 20000;

    // Takes the place of the network (tests, development): gets each checked request.
    using Override = std::function<RelayCancel(const RelayHttpRequest &, std::function<void(RelayResult)>)>;

    explicit RemoteRelayClient(Scheduler &scheduler, Override override = {});
    ~RemoteRelayClient();

    // Trust only these certificates for TLS instead of the system's (tests).
    void setTrustedCertificates(QList<QSslCertificate> certificates);

    RelayCancel send(const QString &path, const QString &origin, const QMap<QString, QString> &body,
        const std::optional<QString> &credential, const QByteArray &method, QObject *context,
        std::function<void(RelayResult)> done);

    // The reply of a 2xx answer: its JSON object, or why not.
    [[nodiscard]] static RelayResult parseReply(int status, const QByteArray &body);

private:
    RelayCancel sendOverNetwork(
        const RelayHttpRequest &request, QObject *context, std::function<void(RelayResult)> done);

    Scheduler &m_scheduler;
    Override m_override;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::optional<QList<QSslCertificate>> m_trusted;
};

} // namespace zarvo
