/*
 * Turns the state of one conversation into the words, symbol name and menu entries that its row
 * presents. The functions keep no state and do not call each other, but the spoken label and the
 * priority menu both take their level names from ChipText, so the two agree.
 */
#include "messagespane/ConversationRowText.h"

#include "design/ChipText.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace zarvo::ConversationRowText {

QString accessibilityLabel(const Facts &facts)
{
    QStringList parts { facts.title };
    if (facts.unread)
        parts.append(QStringLiteral("unread"));
    // A level without a name gives an empty string, and the whole part is left out rather than
    // read as a bare " priority".
    if (const QString level = ChipText::levelName(facts.priorityLevel); !level.isEmpty())
        parts.append(level + QStringLiteral(" priority"));
    if (facts.draftCount > 0)
        parts.append(QString::number(facts.draftCount)
            + (facts.draftCount == 1 ? QStringLiteral(" draft") : QStringLiteral(" drafts")));
    if (facts.scheduledCount > 0)
        parts.append(QString::number(facts.scheduledCount) + QStringLiteral(" scheduled"));
    if (!facts.relativeDate.isEmpty())
        parts.append(facts.relativeDate);
    return parts.join(QStringLiteral(", "));
}

QString shownPreview(const QString &preview)
{
    if (preview.size() <= kShownPreviewLength)
        return preview;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, preview);
    // Lengths count UTF-16 units, so position 1000 can fall inside a character. If an emoji
    // occupies units 999 and 1000, the finder steps back to 999 and the emoji is dropped whole.
    graphemes.setPosition(int(kShownPreviewLength));
    const qsizetype end = graphemes.isAtBoundary() ? kShownPreviewLength : graphemes.toPreviousBoundary();
    // The finder returns -1 when it has no earlier boundary, and left() with a negative length
    // would return the entire text; the lower bound of 0 prevents that.
    return preview.left(std::max<qsizetype>(end, 0)) + QChar(0x2026);
}

QString labelSymbol(WorkPersonalLabel label)
{
    switch (label) {
    case WorkPersonalLabel::Work:
        return QStringLiteral("briefcase");
    case WorkPersonalLabel::Personal:
        return QStringLiteral("person");
    case WorkPersonalLabel::Both:
        return QStringLiteral("arrow.left.and.right");
    case WorkPersonalLabel::Neither:
        return QStringLiteral("minus.circle");
    case WorkPersonalLabel::Business:
        return QStringLiteral("storefront");
    case WorkPersonalLabel::Spam:
        return QStringLiteral("xmark.bin");
    case WorkPersonalLabel::Unknown:
        break;
    }
    return {};
}

QList<PriorityMenuEntry> priorityMenu(std::optional<int> currentLevel)
{
    QList<PriorityMenuEntry> menu;
    // An empty currentLevel compares unequal to each level, so nothing is checked.
    for (int level = 1; level <= 3; ++level)
        menu.append({ ChipText::levelName(level), level, currentLevel == level, false });
    // A stored level outside the range, such as 5, counts as no priority: three unchecked entries
    // and nothing to clear.
    if (currentLevel && *currentLevel >= 1 && *currentLevel <= 3) {
        menu.append({ QString(), 0, false, true });
        menu.append({ QStringLiteral("Clear Priority"), 0, false, false });
    }
    return menu;
}

} // namespace zarvo::ConversationRowText
