#pragma once

#include "core/JsonReader.h"
#include "core/PoolJob.h"
#include "whatsapp/RPCError.h"
#include "whatsapp/ServiceSocket.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo::WhatsAppRPCClient {

// The outcome of one call: a value or the error. Never both, never neither.
template <typename T> struct [[nodiscard]] RPCOutcome {
    std::optional<T> value;
    std::optional<RPCError> error;

    explicit operator bool() const { return value.has_value(); }
    static RPCOutcome success(T v) { return { std::move(v), std::nullopt }; }
    static RPCOutcome failure(RPCError e) { return { std::nullopt, std::move(e) }; }
};

// How one call reaches the service. The defaults are what the application uses; tests point
// the call at their own socket and shorten the deadline.
struct CallOptions {
    std::optional<QString> socketPath; // default: socketPath()
    int timeoutMs = 10'000; // for the whole exchange after connect starts
    qint64 maxReplyBytes = 16 * 1024 * 1024; // a longer reply is refused unread
};

inline constexpr int kReadChunkBytes = 4096;

// How the service's frames are parsed: the readers already bound their size, so only the
// nesting is capped.
JsonReadResult parseFrame(QByteArrayView bytes, bool requireObject);

// The service's socket below the account's real home folder, computed on every call.
QString socketPath();

// The compact request line {jsonrpc, id, method, params} with its line feed; a new upper-case
// UUID id for every request.
QByteArray encodeRequest(const QString &method, const nlohmann::json &params);

// One exchange on a fresh connection: writes the payload, reads up to the first line feed or
// the end of the stream, and returns the reply with its trailing CR and LF bytes removed.
// Blocking.
RPCOutcome<QByteArray> sendOneFrame(
    const QString &path, const QByteArray &payload, const CallOptions &options = {});

// Reads a reply frame: the error member wins, then the result, compactly re-encoded.
RPCOutcome<QByteArray> decodeReply(const QByteArray &frame);

// A whole call, blocking its thread: for worker threads only, never the main thread.
RPCOutcome<QByteArray> callSync(
    const QString &method, const nlohmann::json &params, const CallOptions &options = {});

// Runs `work` on the application's pool and hands its result to `done` on the main thread, where
// `context` lives (as the application's objects do). Nothing is delivered once the context is
// gone. The worker never looks at `context`: it may be deleted on the main thread at any moment,
// so the result goes to the application object and the guard is read only there.
template <typename T>
void runInBackground(std::function<T()> work, QObject *context, std::function<void(T)> done)
{
    Q_ASSERT(!context || context->thread() == QCoreApplication::instance()->thread());
    QPointer<QObject> guard(context);
    PoolJob::start([work = std::move(work), guard, done = std::move(done)]() mutable {
        auto result = std::make_shared<T>(work());
        PoolJob::toMainThread([guard, done = std::move(done), result]() {
            if (guard)
                done(std::move(*result));
        });
    });
}

// The same for one call's outcome.
template <typename T>
void runAsync(std::function<RPCOutcome<T>()> work, QObject *context, std::function<void(RPCOutcome<T>)> done)
{
    runInBackground<RPCOutcome<T>>(std::move(work), context, std::move(done));
}

// The asynchronous form of callSync.
void call(const QString &method, const nlohmann::json &params, QObject *context,
    std::function<void(RPCOutcome<QByteArray>)> done, const CallOptions &options = {});

} // namespace zarvo::WhatsAppRPCClient
