#pragma once

#include <QString>
#include <QStringList>

namespace zarvo {

// One sent message as the texting-style build sees it, for the length of one run only.
struct VoiceMessage {
    double date = 0; // seconds since 1970-01-01 UTC
    QString text; // trimmed, never empty
    qint64 chatID = 0;
    QString displayName; // the conversation's label, never empty
    QStringList participantHandles; // as stored, in the database's order
    int participantCount = 1; // distinct member handles, at least 1

    bool operator==(const VoiceMessage &) const = default;
};

} // namespace zarvo
