/*
 * Reads the recovery marker in steps: current() takes the path from markerPath(), read() loads and
 * decodes the file, and parse() picks the values out of the text. Only a missing file gives
 * nothing; each other failure falls back to a default state, so a damaged marker still asks for
 * recovery.
 */
#include "whatsapp/WhatsAppRecoveryState.h"

#include "core/AppStoragePaths.h"
#include "core/RegularFile.h"

#include <QList>
#include <QStringDecoder>

namespace zarvo {

namespace {

// Spaces and tabs only: the lines were already split at line feeds.
QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0, end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace

QString toString(WhatsAppRecoveryReason reason)
{
    switch (reason) {
    case WhatsAppRecoveryReason::LoggedOut:
        return QStringLiteral("logged_out");
    case WhatsAppRecoveryReason::SessionUnreadable:
        return QStringLiteral("session_unreadable");
    }
    return {};
}

// Compares against toString, so each spelling is kept in one place. The match is exact, and a new
// enumerator must join this list before its text is recognised.
std::optional<WhatsAppRecoveryReason> whatsAppRecoveryReasonFromString(const QString &raw)
{
    for (const auto reason :
        { WhatsAppRecoveryReason::LoggedOut, WhatsAppRecoveryReason::SessionUnreadable }) {
        if (toString(reason) == raw)
            return reason;
    }
    return std::nullopt;
}

WhatsAppRecoveryState WhatsAppRecoveryState::parse(const QString &text)
{
    WhatsAppRecoveryState state;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        // Only the first equals sign splits the line: "detail = a=b" gives the key "detail" and
        // the value "a=b".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (line.isEmpty() || equals < 0)
            continue;
        const QStringView key = trimBlanks(line.first(equals));
        const QString value = trimBlanks(line.sliced(equals + 1)).toString();
        if (key == QLatin1String("reason")) {
            // An unknown reason keeps what an earlier line set, or else the default LoggedOut.
            if (const auto reason = whatsAppRecoveryReasonFromString(value))
                state.reason = *reason;
        } else if (key == QLatin1String("detail")) {
            state.detail = value;
        }
    }
    return state;
}

QString WhatsAppRecoveryState::markerPath()
{
    return AppStoragePaths::realPeltaDataFolder() + QStringLiteral("/LOGGED_OUT");
}

std::optional<WhatsAppRecoveryState> WhatsAppRecoveryState::current()
{
    return read(markerPath());
}

std::optional<WhatsAppRecoveryState> WhatsAppRecoveryState::read(const QString &path)
{
    const RegularFile::ReadResult file = RegularFile::read(path, kMaxMarkerBytes);
    if (!file) {
        if (file.error->kind == RegularFile::ErrorKind::NotFound)
            return std::nullopt;
        return WhatsAppRecoveryState {};
    }
    // Stateless makes a sequence cut off at the end of the file an error instead of a wait for
    // more bytes. The conversion to QString does the decoding, so hasError() means something only
    // after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(*file.bytes);
    if (decoder.hasError())
        return WhatsAppRecoveryState {};
    return parse(text);
}

} // namespace zarvo
