/*
 * Supplies the profile tests with sample data and small file helpers. profile() and sent() fill
 * records in memory, while writeFile() and readFile() move raw bytes to and from disk.
 */
#pragma once

#include "textingstyle/VadivozArireProfile.h"
#include "textingstyle/VoiceMessage.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace zarvo::style_fixtures {

// A profile record filled with plausible numbers, as the builder would write it.
inline VadivozArireProfile profile(const QString &id, const QString &name, int sampleSize)
{
    // Only the id, kind, name, scope and sample size follow from the arguments; the statistics and
    // dates are constants, so equal arguments give equal profiles.
    VadivozArireProfile p;
    p.profile_id = id;
    // The id decides the kind: "base" is the overall voice, a "type-" prefix a person type, and
    // anything else, such as "chat-7", a conversation. The scope below splits the same way and
    // must stay in step.
    p.kind = id == QLatin1String("base") ? QStringLiteral("base-texting-voice")
        : id.startsWith(QLatin1String("type-")) ? QStringLiteral("person-type-texting-voice")
                                                 : QStringLiteral("conversation-texting-voice");
    p.display_name = name;
    p.participant_handles = QStringList();
    p.scope = id == QLatin1String("base") ? QStringLiteral("all-outbound-imessage")
        : id.startsWith(QLatin1String("type-")) ? QStringLiteral("person-type-outbound-imessage")
                                                 : QStringLiteral("conversation-outbound-imessage");
    p.generated_at = QStringLiteral("2026-03-01T09:15:00Z");
    p.sample_size = sampleSize;
    p.window_start = QStringLiteral("2026-01-01T08:00:00Z");
    p.window_end = QStringLiteral("2026-02-28T22:10:05Z");
    p.source = QStringLiteral("local-imessage-outbound");
    p.privacy = QStringLiteral("aggregate-only; no raw message bodies stored");
    p.length = { 24, 11, 48, 0.37 };
    p.capitalization = { 0.62, 0.41 };
    p.punctuation = { 0.18, 0.07, 0.12, 0.63 };
    p.emoji = { 0.29, { { QStringLiteral("\U0001F602"), 9 } } };
    p.abbreviations = { { QStringLiteral("lol"), 12 } };
    p.openers = { { QStringLiteral("hey"), 4 } };
    // An empty list here lets the profile cover the case with no entries beside the filled ones.
    p.closers = {};
    p.bursts = { 2, 1, 3 };
    return p;
}

// Creates missing parent folders and replaces earlier content. It throws if the file cannot be
// opened, for instance when a folder has that name.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write fixture file");
    file.write(bytes);
}

// A file that cannot be opened and an empty file both give an empty array, so check existence
// separately where that matters.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The default of one participant makes a one-to-one chat; the tests pass more for a group.
inline VoiceMessage sent(const QString &text, double date, qint64 chat, int participants = 1,
    QStringList handles = {}, const QString &name = QStringLiteral("Chat"))
{
    VoiceMessage m;
    m.text = text;
    m.date = date;
    m.chatID = chat;
    m.displayName = name;
    m.participantHandles = std::move(handles);
    m.participantCount = participants;
    return m;
}

} // namespace zarvo::style_fixtures
