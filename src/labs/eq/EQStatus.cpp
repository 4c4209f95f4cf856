/*
 * Turns the kind of a status into the words a reader sees and into a fixed lower-case name; `now`
 * comes from the caller, so a Ready label ages with each call.
 */
#include "labs/eq/EQStatus.h"

#include "core/RelativeDatePhrase.h"

namespace zarvo {

QString EQStatus::label(const QDateTime &now) const
{
    switch (kind) {
    case Kind::Idle:
        return QStringLiteral("Ready");
    case Kind::Loading:
    case Kind::Failed:
        return text;
    case Kind::Ready:
        return QStringLiteral("Updated ") + RelativeDatePhrase::shortPhrase(at, now);
    }
    // Reached only if kind holds a value outside the enum.
    return text;
}

QString EQStatus::kindName() const
{
    switch (kind) {
    case Kind::Idle:
        return QStringLiteral("idle");
    case Kind::Loading:
        return QStringLiteral("loading");
    case Kind::Ready:
        return QStringLiteral("ready");
    case Kind::Failed:
        return QStringLiteral("failed");
    }
    return QStringLiteral("idle");
}

} // namespace zarvo
