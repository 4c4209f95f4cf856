/*
 * Turns a service status or a WhatsApp connection into the texts, dot colours and failing flags
 * the settings pane shows. The functions keep no state: each result depends on the arguments and a
 * few fixed strings. For WhatsApp, label and dot walk the same order, first the recovery marker,
 * then the word reported while running, then the supervisor's status, so a new state has to be
 * added to both. The repair details are written for a transport that the failing checks have
 * already picked out.
 */
#include "settings/MessagingStatus.h"

#include <QStringList>
#include <cmath>

namespace zarvo {

// Gray leaves the switch for the final return, so a value outside the enum also reads "gray".
// Without a default label, compilers can warn when a new colour is not handled.
QString toString(StatusDot dot)
{
    switch (dot) {
    case StatusDot::green:
        return QStringLiteral("green");
    case StatusDot::orange:
        return QStringLiteral("orange");
    case StatusDot::red:
        return QStringLiteral("red");
    case StatusDot::gray:
        break;
    }
    return QStringLiteral("gray");
}

namespace MessagingStatus {

namespace {
using Kind = DaemonStatus::Kind;

// Compared with the reported word exactly, case included; a different spelling falls through to
// the unknown-word branches.
const QString kSessionUnreadable = QStringLiteral("session_unreadable");
const QString kLoggedOut = QStringLiteral("logged_out");
// Shared by the recovery marker and the reported word, so both routes to the same condition show
// the same sentence.
const QString kSignInExpired = QStringLiteral("Sign-in expired \u2014 Reconnect WhatsApp");
const QString kLoggedOutWords = QStringLiteral("Logged out \u2014 Reconnect WhatsApp");
const QString kUnreadableDetail
    = QStringLiteral("The saved WhatsApp login can't be read anymore. Reconnect to scan a new QR code.");
const QString kLoggedOutDetail = QStringLiteral("Logged out. Reconnect WhatsApp to restore access.");

// A state word the service reported, counted only while it runs.
std::optional<QString> reportedWhileRunning(const WhatsAppConnection &c)
{
    // A word left over from an earlier run must not hide the current status: with "connected"
    // still stored while backing off, the label falls through to the countdown.
    if (c.status.kind != Kind::running)
        return std::nullopt;
    return c.baileysState;
}
} // namespace

QString wholeSeconds(double seconds)
{
    // This check has to come before the cast, because converting NaN or infinity to an integer is
    // undefined. Negative delays also read "0".
    if (!std::isfinite(seconds) || seconds < 0)
        return QStringLiteral("0");
    // Truncates and does not round: 4.9 gives "4" and 0.6 gives "0".
    return QString::number(static_cast<qint64>(std::trunc(seconds)));
}

QString imessageDaemonLabel(const DaemonStatus &status)
{
    switch (status.kind) {
    case Kind::running:
        return QStringLiteral("Reader service: running");
    case Kind::backingOff:
        return QStringLiteral("Reader service: restarting in ") + wholeSeconds(status.nextAttemptIn)
            + QStringLiteral("s");
    case Kind::crashLooping:
        return QStringLiteral("Reader service: couldn\u2019t start \u2014 tap Restart");
    case Kind::idle:
        return QStringLiteral("Reader service: idle");
    case Kind::starting:
        return QStringLiteral("Reader service: starting\u2026");
    case Kind::stopped:
        break;
    }
    return QStringLiteral("Reader service: stopped");
}

StatusDot imessageDaemonDot(const DaemonStatus &status)
{
    switch (status.kind) {
    case Kind::running:
        return StatusDot::green;
    case Kind::backingOff:
    case Kind::starting:
        return StatusDot::orange;
    case Kind::crashLooping:
        return StatusDot::red;
    // Neither running nor failed, so both stay gray, although imessageFailing still counts stopped
    // as a failure while the transport is on.
    case Kind::idle:
    case Kind::stopped:
        break;
    }
    return StatusDot::gray;
}

QString connectionLabel(const WhatsAppConnection &c)
{
    // The marker outranks everything below, so even a running service that reports "connected"
    // shows the reconnect wording.
    if (c.recovery)
        return *c.recovery == WhatsAppRecoveryReason::SessionUnreadable ? kSignInExpired : kLoggedOutWords;
    if (const auto word = reportedWhileRunning(c)) {
        // The same word means two things: an account that is not paired yet is waiting for its
        // pairing, not for a connection.
        if (*word == QLatin1String("connecting"))
            return c.paired ? QStringLiteral("Connecting\u2026") : QStringLiteral("Waiting to pair\u2026");
        if (*word == QLatin1String("connected"))
            return QStringLiteral("Connected");
        if (*word == QLatin1String("reconnecting"))
            return QStringLiteral("Reconnecting\u2026");
        if (*word == kLoggedOut)
            return kLoggedOutWords;
        if (*word == kSessionUnreadable)
            return kSignInExpired;
        // An unknown word is shown as it came; connectionDot gives it gray.
        return *word;
    }
    // Reached with no marker and either a service that is not running or a running one that has
    // reported no word.
    switch (c.status.kind) {
    case Kind::running:
        return QStringLiteral("Connecting\u2026");
    case Kind::backingOff:
        return QStringLiteral("Reconnecting in ") + wholeSeconds(c.status.nextAttemptIn) + QStringLiteral("s");
    case Kind::crashLooping:
        return QStringLiteral("Couldn't connect");
    case Kind::idle:
        return QStringLiteral("Not connected");
    case Kind::starting:
        return QStringLiteral("Starting\u2026");
    case Kind::stopped:
        break;
    }
    return QStringLiteral("Turned off");
}

StatusDot connectionDot(const WhatsAppConnection &c)
{
    if (c.recovery)
        return StatusDot::red;
    if (const auto word = reportedWhileRunning(c)) {
        if (*word == QLatin1String("connecting") || *word == QLatin1String("reconnecting"))
            return StatusDot::orange;
        if (*word == QLatin1String("connected"))
            return StatusDot::green;
        if (*word == kLoggedOut || *word == kSessionUnreadable)
            return StatusDot::red;
        return StatusDot::gray;
    }
    switch (c.status.kind) {
    case Kind::running:
        return StatusDot::green;
    case Kind::backingOff:
    case Kind::starting:
        return StatusDot::orange;
    case Kind::crashLooping:
        return StatusDot::red;
    case Kind::idle:
    case Kind::stopped:
        break;
    }
    return StatusDot::gray;
}

bool imessageFailing(bool enabled, const DaemonStatus &status)
{
    // Idle, starting and backing off do not count, so a reader that is about to retry raises no
    // repair card.
    return enabled && (status.kind == Kind::crashLooping || status.kind == Kind::stopped);
}

bool whatsappFailing(bool enabled, const WhatsAppConnection &connection)
{
    return enabled && connection.attention().needsUserAttention();
}

QString repairSummary(bool imessage, bool whatsapp)
{
    // Two failing transports give two sentences joined by one space; none gives an empty string.
    QStringList parts;
    if (imessage)
        parts << QStringLiteral("iMessage reading and drafting may be unavailable until the reader restarts.");
    if (whatsapp)
        parts << QStringLiteral("WhatsApp drafting or sending may be unavailable until WhatsApp reconnects.");
    return parts.join(QLatin1Char(' '));
}

QString imessageRepairDetail(const DaemonStatus &status)
{
    if (status.kind == Kind::crashLooping) {
        return QStringLiteral("Couldn't start after ") + QString::number(status.consecutiveCrashes)
            + QStringLiteral(" attempts. Restart the reader, then re-check.");
    }
    // Stands for every other kind, which fits because imessageFailing lets through just crash
    // looping and stopped.
    return QStringLiteral("Stopped. Restart the reader to restore iMessage access.");
}

QString whatsappRepairDetail(const WhatsAppConnection &c)
{
    if (c.recovery)
        return *c.recovery == WhatsAppRecoveryReason::SessionUnreadable ? kUnreadableDetail : kLoggedOutDetail;
    // An absent state compares unequal to any string, so no separate check for a value is needed.
    if (c.baileysState == kSessionUnreadable)
        return kUnreadableDetail;
    if (c.baileysState == kLoggedOut)
        return kLoggedOutDetail;
    if (c.status.kind == Kind::crashLooping) {
        return QStringLiteral("Couldn't connect after ") + QString::number(c.status.consecutiveCrashes)
            + QStringLiteral(" attempts. Restart WhatsApp, then re-check.");
    }
    return QStringLiteral("Turned off. Restart WhatsApp to restore access.");
}

} // namespace MessagingStatus

} // namespace zarvo
