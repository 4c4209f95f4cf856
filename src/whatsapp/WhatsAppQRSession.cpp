/*
 * Subscribes to the service's "qr" channel and hands what arrives to the owner as events. A worker
 * thread waits for the socket file, connects, sends one request line and reads newline-ended
 * frames until the stream ends. Events cross to the owner's thread through a mutex-guarded queue
 * and are emitted there as signals. A session serves one subscription: it is started once, a
 * cancel silences it for good, and the destructor joins the worker.
 */
#include "whatsapp/WhatsAppQRSession.h"

#include "core/JsonReader.h"
#include "core/PoolJob.h"
#include "whatsapp/ServiceSocket.h"
#include "whatsapp/WhatsAppRPCClient.h"

#include <QFile>
#include <QStringDecoder>
#include <QUuid>

#include <cerrno>
#include <chrono>
#include <limits>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo {

using nlohmann::json;

// What the worker and the owner share. The descriptor is published here while connected; the
// owner may only shut it down (under the lock), the worker takes it out under the lock before
// it closes it, so a number the kernel hands out again is never touched.
struct WhatsAppQRSession::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    int fd = -1;
    bool cancelled = false;
    // Set on every way out of the worker, including a cancel, where `ended` may stay false.
    bool finished = false;
    bool ended = false; // the last event (an error of the set-up, or Closed) was queued
    QList<Event> queue;
    std::function<void()> notify; // queues a delivery on the owner's thread; the owner outlives the worker
};

namespace {

using SteadyClock = std::chrono::steady_clock;

// Monotonic, so setting the system clock neither shortens nor prolongs the wait for the socket
// file.
qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now().time_since_epoch())
        .count();
}

// A symbolic link counts as present here; ServiceSocket::connect then refuses it.
bool entryExists(const QString &path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

QString frameText(const QByteArray &frame)
{
    // Stateless makes a sequence cut off at the end of the frame an error too, instead of holding
    // it back for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(frame);
    return decoder.hasError() ? QStringLiteral("<non-utf8>") : text;
}

// Gives an empty string for a missing member as well as for empty text. Callers that must tell
// them apart ask hasText first: an error with the message "" keeps it, one without a message gets
// "unknown error".
QString textMember(const json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

bool hasText(const json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string();
}

// Needed before object[key] on a const json, where a missing key is undefined behaviour.
bool hasObject(const json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_object();
}

// The worker's whole life. Runs without the session object: it reaches the owner only through
// the shared state.
class Worker {
public:
    Worker(std::shared_ptr<WhatsAppQRSession::Shared> shared, WhatsAppQRSession::Options options)
        : m_shared(std::move(shared))
        , m_options(std::move(options))
    {
    }

    void run()
    {
        runSteps();
        std::lock_guard lock(m_shared->mutex);
        m_shared->finished = true;
    }

private:
    using Event = WhatsAppQRSession::Event;

    void runSteps()
    {
        if (!waitForSocketFile())
            return;
        WhatsAppRPCClient::ServiceSocket::Connection connection
            = WhatsAppRPCClient::ServiceSocket::connect(m_options.socketPath, m_options.ioTimeoutMs);
        if (connection.error) {
            finish(Event::error(connection.error->description()));
            return;
        }
        {
            // cancel cannot reach the descriptor during the connect, so a cancel from that time is
            // caught here. Testing the flag and publishing the descriptor under one lock leaves no
            // gap: a later cancel finds the descriptor and shuts it down.
            std::lock_guard lock(m_shared->mutex);
            if (m_shared->cancelled) {
                m_options.closeFd(connection.fd.release());
                return;
            }
            m_fd = connection.fd.release();
            m_shared->fd = m_fd;
        }

        // eventForFrame compares this same string, case included, with the id in the reply.
        const QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        if (const int err = writeRequest(WhatsAppQRSession::subscribeRequest(requestId) + '\n')) {
            const WhatsAppRPCClient::RPCError failure
                = WhatsAppRPCClient::RPCError::socketError(err, QStringLiteral("write()"));
            finish(Event::error(QStringLiteral("subscribe send failed: ") + failure.localizedDescription()));
            closeSocket();
            return;
        }
        // An error event made from a frame does not end the loop; only the end of reading does.
        while (const std::optional<QByteArray> frame = readOneFrame()) {
            if (auto event = WhatsAppQRSession::eventForFrame(*frame, requestId))
                push(std::move(*event), false);
        }
        // After a cancel, push drops this, so an owner that cancelled hears no Closed.
        finish(Event::closed());
        closeSocket();
    }

    // False when the file never appeared (the error is queued) or the owner stopped listening.
    bool waitForSocketFile()
    {
        const qint64 deadline = m_options.clockMs() + m_options.socketWaitMs;
        // The file is tested before the clock, so one that is already there is used even with a
        // wait of zero.
        while (!entryExists(m_options.socketPath)) {
            if (m_options.clockMs() > deadline) {
                finish(Event::error(WhatsAppQRSession::kServiceDidNotStart));
                return false;
            }
            std::unique_lock lock(m_shared->mutex);
            // Waiting on the condition variable lets cancel end the pause at once. The predicate
            // also catches a cancel made before the wait began.
            if (m_shared->wake.wait_for(lock, std::chrono::milliseconds(m_options.socketPollMs),
                    [this] { return m_shared->cancelled; }))
                return false;
        }
        std::lock_guard lock(m_shared->mutex);
        return !m_shared->cancelled;
    }

    // 0, or the errno of the write that failed.
    int writeRequest(const QByteArray &bytes)
    {
        qsizetype written = 0;
        while (written < bytes.size()) {
            // MSG_NOSIGNAL turns a closed peer into EPIPE; by default SIGPIPE would end the whole
            // application. send may take only part of the bytes, hence the loop.
            const ssize_t n
                = ::send(m_fd, bytes.constData() + written, size_t(bytes.size() - written), MSG_NOSIGNAL);
            if (n > 0) {
                written += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // A zero return sets no errno, and returning 0 would read as success.
            return n == 0 ? EIO : errno;
        }
        return 0;
    }

    // Returns the next frame without its newline, or nothing once reading is over. One recv may
    // bring several frames: from "A\nB\nC" two calls return A and B, the second without reading,
    // and C waits in m_carryOver for its newline.
    std::optional<QByteArray> readOneFrame()
    {
        for (;;) {
            const qsizetype newline = m_carryOver.indexOf('\n');
            if (newline >= 0) {
                QByteArray frame = m_carryOver.first(newline);
                m_carryOver.remove(0, newline + 1);
                return frame;
            }
            // Bounds a frame that has not ended: the buffer holds at most maxFrameBytes plus one
            // chunk.
            if (m_carryOver.size() > m_options.maxFrameBytes)
                return std::nullopt;
            char chunk[WhatsAppRPCClient::kReadChunkBytes];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR)
                continue;
            // End of stream, a receive timeout and a shutdown by cancel all end the reading here,
            // and an unfinished frame is dropped.
            if (n <= 0)
                return std::nullopt;
            m_carryOver.append(chunk, n);
        }
    }

    void closeSocket()
    {
        int fd = -1;
        {
            std::lock_guard lock(m_shared->mutex);
            fd = std::exchange(m_shared->fd, -1);
        }
        m_fd = -1;
        if (fd >= 0)
            m_options.closeFd(fd);
    }

    void finish(Event event) { push(std::move(event), true); }

    void push(Event event, bool last)
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->cancelled || m_shared->ended)
            return;
        m_shared->ended = last;
        const bool wasEmpty = m_shared->queue.isEmpty();
        m_shared->queue.append(std::move(event));
        // One delivery drains the whole queue, so only the step from empty to filled needs a
        // notice. notify runs under the lock and must only post: calling deliverQueued directly
        // would lock the same mutex again.
        if (wasEmpty)
            m_shared->notify();
    }

    std::shared_ptr<WhatsAppQRSession::Shared> m_shared;
    WhatsAppQRSession::Options m_options;
    int m_fd = -1;
    QByteArray m_carryOver;
};

} // namespace

WhatsAppQRSession::WhatsAppQRSession(QObject *parent)
    : WhatsAppQRSession(Options {}, parent)
{
}

WhatsAppQRSession::WhatsAppQRSession(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_shared(std::make_shared<Shared>())
{
    // Defaults must be in place before start, which copies the options into the worker.
    if (m_options.socketPath.isEmpty())
        m_options.socketPath = WhatsAppRPCClient::socketPath();
    if (!m_options.clockMs)
        m_options.clockMs = steadyMs;
    if (!m_options.closeFd)
        m_options.closeFd = [](int fd) { return ::close(fd); };
    m_shared->notify = [this] {
        // The worker is joined before the session goes (the destructor), so it may post to it.
        PoolJob::toThreadOf(this, [this] { deliverQueued(); });
    };
}

WhatsAppQRSession::~WhatsAppQRSession()
{
    // Without the cancel, join could wait as long as recv blocks. A connect in progress is not
    // interrupted, so join waits for it to return.
    cancel();
    if (m_worker.joinable())
        m_worker.join();
}

void WhatsAppQRSession::start()
{
    // The thread stays joinable until the destructor joins it, so a second start does nothing even
    // after the worker has ended.
    if (m_worker.joinable())
        return;
    m_worker = std::thread([worker = Worker(m_shared, m_options)]() mutable { worker.run(); });
}

void WhatsAppQRSession::cancel()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->cancelled = true;
    m_shared->queue.clear();
    // Ends a recv or send the worker is blocked in; the worker then closes the descriptor itself.
    if (m_shared->fd >= 0)
        ::shutdown(m_shared->fd, SHUT_RDWR);
    m_shared->wake.notify_all();
}

// True does not mean that the queued events were delivered.
bool WhatsAppQRSession::isFinished() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->finished;
}

void WhatsAppQRSession::deliverQueued()
{
    for (;;) {
        // The lock is released before the signal, so a handler may call cancel; the loop then
        // finds the queue empty and stops. The session must outlive the handler, as the loop goes
        // back to m_shared.
        Event event;
        {
            std::lock_guard lock(m_shared->mutex);
            if (m_shared->queue.isEmpty())
                return;
            event = m_shared->queue.takeFirst();
        }
        emit eventReceived(event);
    }
}

QByteArray WhatsAppQRSession::subscribeRequest(const QString &requestId)
{
    const json request = { { "jsonrpc", "2.0" }, { "id", requestId.toStdString() }, { "method", "subscribe" },
        { "params", { { "channel", "qr" } } } };
    // dump without an indent writes one line and escapes newlines inside strings, so the newline
    // the worker adds is the only one.
    return QByteArray::fromStdString(request.dump());
}

std::optional<WhatsAppQRSession::Event> WhatsAppQRSession::eventForFrame(
    const QByteArray &frame, const QString &requestId)
{
    const JsonReadResult parsed = WhatsAppRPCClient::parseFrame(frame, true);
    if (!parsed)
        return Event::error(QStringLiteral("daemon sent a malformed frame: ") + frameText(frame));
    const json &object = *parsed.value;

    // The id need only be present, not match: JSON-RPC answers a request it could not read with a
    // null id.
    if (object.contains("id") && hasObject(object, "error")) {
        const json &error = object["error"];
        const auto code = error.find("code");
        qint64 number = -1;
        // Non-negative integers are parsed as unsigned, so one above the signed maximum is kept
        // from being converted: 9223372036854775808 leaves -1, as a missing code does, while
        // -32601 is taken as it is.
        if (code != error.end() && code->is_number_integer()
            && !(code->is_number_unsigned()
                && code->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max())))
            number = code->get<qint64>();
        const QString message
            = hasText(error, "message") ? textMember(error, "message") : QStringLiteral("unknown error");
        return Event::error(
            QStringLiteral("daemon RPC error ") + QString::number(number) + QStringLiteral(": ") + message);
    }
    if (hasText(object, "id") && textMember(object, "id") == requestId && hasObject(object, "result")) {
        const json &result = object["result"];
        return Event::subscribed(hasText(result, "subscription_id") ? textMember(result, "subscription_id")
                                                                    : QStringLiteral("(unknown)"));
    }
    if (hasText(object, "method") && hasObject(object, "params")) {
        const QString method = textMember(object, "method");
        const json &params = object["params"];
        if (method == QLatin1String("qr.update") && hasText(params, "qr"))
            return Event::qrUpdate(textMember(params, "qr"));
        if (method == QLatin1String("state.update") && hasText(params, "state"))
            return Event::stateUpdate(textMember(params, "state"));
    }
    // Replies to other ids and unknown methods end here and are passed over.
    return std::nullopt;
}

} // namespace zarvo
