/*
 * Maps a status to the sentence shown to the user and to a fixed lower-case name. Both switches
 * list each kind and have no default, so a compiler can warn when a new one is added; the returns
 * after them serve only a value outside the enumeration.
 */
#include "textingstyle/VadivozArireStatus.h"

#include "core/RelativeDatePhrase.h"

namespace zarvo {

QString VadivozArireStatus::label(const QDateTime &now) const
{
    switch (kind) {
    case Kind::Enhancing:
    case Kind::Failed:
        return text;
    case Kind::Ready:
        return QStringLiteral("Updated ") + RelativeDatePhrase::shortPhrase(date, now);
    case Kind::Idle:
        return QStringLiteral("Not generated yet");
    case Kind::Loading:
        return QStringLiteral("Refreshing...");
    }
    return text;
}

QString VadivozArireStatus::kindName() const
{
    switch (kind) {
    case Kind::Enhancing:
        return QStringLiteral("enhancing");
    case Kind::Ready:
        return QStringLiteral("ready");
    case Kind::Failed:
        return QStringLiteral("failed");
    case Kind::Idle:
        return QStringLiteral("idle");
    case Kind::Loading:
        return QStringLiteral("loading");
    }
    return QStringLiteral("idle");
}

} // namespace zarvo
