#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <optional>

namespace zarvo {

// One HTTP request of the language-model client.
struct LLMHttpRequest {
    QByteArray method = "POST";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers; // may hold the key: never logged or kept
    QByteArray body;
    int idleTimeoutMs = 60'000; // longest wait without receiving any data
    std::optional<int> totalTimeoutMs; // longest the whole transfer may take; none: no cap
    qint64 maxBodyBytes = 8 * 1024 * 1024;

    void addHeader(const QByteArray &name, const QByteArray &value) { headers.append(qMakePair(name, value)); }
};

// What became of it.
struct LLMHttpOutcome {
    enum class Kind {
        Replied, // an HTTP reply with a status (any status, 3xx included: redirects are not followed)
        TimedOut, // no data within the idle timeout, or the transfer over its cap
        TooLarge, // the body grew beyond maxBodyBytes; it was not kept
        Failed, // no HTTP reply (connection refused, TLS, reset ...)
    };

    Kind kind = Kind::Failed;
    int status = 0;
    QByteArray body;
    QString error; // the HTTP client's own description, for TimedOut and Failed

    bool replied() const { return kind == Kind::Replied; }
    bool success() const { return replied() && status >= 200 && status <= 299; }
};

// Runs one request to its end on the calling thread (it spins a local event loop there), with a
// network session of its own that keeps no cookies and follows no redirect. Meant for the
// background tasks of the AI features; tests may call it on the main thread.
namespace LLMHttpExchange {

[[nodiscard]] LLMHttpOutcome run(const LLMHttpRequest &request);

} // namespace LLMHttpExchange
} // namespace zarvo
