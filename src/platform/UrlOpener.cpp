/*
 * Gives each outcome of opening a URL its own fixed word, and an empty string for a value outside
 * the enumeration.
 */
#include "platform/UrlOpener.h"

namespace zarvo {

QString toString(UrlOpenResult result)
{
    switch (result) {
    case UrlOpenResult::Opened:
        return QStringLiteral("opened");
    case UrlOpenResult::InvalidUrl:
        return QStringLiteral("invalidUrl");
    case UrlOpenResult::NoHandler:
        return QStringLiteral("noHandler");
    case UrlOpenResult::HandlerMismatch:
        return QStringLiteral("handlerMismatch");
    case UrlOpenResult::Failed:
        return QStringLiteral("failed");
    }
    return QString();
}

} // namespace zarvo
