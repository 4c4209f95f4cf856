#include "conversations/TapbackText.h"

namespace zarvo {

QString TapbackText::kindWord(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("Loved");
    case 1:
        return QStringLiteral("Liked");
    case 2:
        return QStringLiteral("Disliked");
    case 3:
        return QStringLiteral("Laughed at");
    case 4:
        return QStringLiteral("Emphasized");
    case 5:
        return QStringLiteral("Questioned");
    case 6:
        return QStringLiteral("Reacted with emoji");
    default:
        return QStringLiteral("Reacted");
    }
}

std::optional<QString> TapbackText::fallback(std::optional<qint64> type)
{
    // This check keeps the remainder below within 0 to 999, so the narrowing to int loses nothing.
    if (!type || *type < 2000 || *type > 3999)
        return std::nullopt;
    // For example, 2003 gives kind 3 and "Laughed at a message"; 3001 gives kind 1 and "Removed
    // liked reaction".
    const QString word = kindWord(int(*type % 1000));
    if (*type < 3000)
        return word + QStringLiteral(" a message");
    return QStringLiteral("Removed ") + word.toLower() + QStringLiteral(" reaction");
}

} // namespace zarvo
