#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace zarvo {

// One long-lived "subscribe" connection to the WhatsApp service's QR channel, for one pairing
// attempt. A worker thread waits for the socket file, connects, sends the request and turns
// every newline-ended frame into an Event; the events reach the owner's thread through a
// locked queue and a queued call, and are handed out by eventReceived. Every outcome, failures
// included, is an event; the session never retries. One-shot: create a new one per attempt.
class WhatsAppQRSession : public QObject {
    Q_OBJECT
public:
    struct Event {
        enum class Kind {
            Subscribed, // text: the subscription id, or "(unknown)"
            QrUpdate, // text: the QR payload
            StateUpdate, // text: the connection state
            Error, // text: a sentence fit to show
            Closed, // the connection ended
        };
        Kind kind = Kind::Closed;
        QString text;

        bool operator==(const Event &) const = default;
        static Event subscribed(QString id) { return { Kind::Subscribed, std::move(id) }; }
        static Event qrUpdate(QString qr) { return { Kind::QrUpdate, std::move(qr) }; }
        static Event stateUpdate(QString state) { return { Kind::StateUpdate, std::move(state) }; }
        static Event error(QString message) { return { Kind::Error, std::move(message) }; }
        static Event closed() { return { Kind::Closed, {} }; }
    };

    struct Options {
        QString socketPath; // empty: the service's socket below the real home folder
        qint64 socketWaitMs = 8000; // how long the socket file may take to appear
        qint64 socketPollMs = 150;
        int ioTimeoutMs = 30'000; // send and receive timeouts of the socket
        qsizetype maxFrameBytes = 1'000'000; // a longer frame without a newline drops the connection
        std::function<qint64()> clockMs; // monotonic milliseconds; empty: the steady clock
        std::function<int(int)> closeFd; // empty: ::close
    };

    static inline const QString kServiceDidNotStart = QStringLiteral(
        "WhatsApp didn't finish starting up. Open Settings and toggle WhatsApp off, then back on.");

    explicit WhatsAppQRSession(QObject *parent = nullptr);
    explicit WhatsAppQRSession(Options options, QObject *parent = nullptr);
    // Ends the connection (as cancel()) and waits for the worker, which by then has nothing
    // left that blocks for long.
    ~WhatsAppQRSession() override;

    // Starts the worker; a second call does nothing.
    void start();

    // Stops listening: no further event is delivered. A blocked read or write is woken by
    // shutting the socket down; the worker alone closes it. A session cancelled before it
    // connected closes the connection it then makes at once, unused.
    void cancel();

    // Whether the worker has ended.
    [[nodiscard]] bool isFinished() const;

    // The request line of a subscription with this id (no newline).
    static QByteArray subscribeRequest(const QString &requestId);

    // The event one frame gives, if any: malformed frames and error replies give Error,
    // the reply to our request gives Subscribed, "qr.update" and "state.update" notifications
    // give theirs; anything else nothing.
    static std::optional<Event> eventForFrame(const QByteArray &frame, const QString &requestId);

    // What the session shares with its worker thread (defined with the worker).
    struct Shared;

signals:
    void eventReceived(const zarvo::WhatsAppQRSession::Event &event);

private:
    void deliverQueued();

    Options m_options;
    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
};

} // namespace zarvo

Q_DECLARE_METATYPE(zarvo::WhatsAppQRSession::Event)
