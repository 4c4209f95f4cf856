#include "messagespane/MessagesListToggles.h"

#include "messagespane/MessagesPaneModel.h"
#include "platform/Defaults.h"

namespace zarvo {

MessagesListToggles::MessagesListToggles(Defaults &defaults, MessagesPaneModel &pane, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_pane(pane)
{
    m_pane.setCompact(compact());
}

bool MessagesListToggles::hideBusinessThreads() const
{
    return m_defaults.boolValue(QString::fromLatin1(kHideBusinessKey)).value_or(false);
}

void MessagesListToggles::setHideBusinessThreads(bool hide)
{
    if (hide == hideBusinessThreads())
        return;
    m_defaults.setValue(QString::fromLatin1(kHideBusinessKey), hide);
    m_pane.refreshDerivedList();
    emit changed();
}

bool MessagesListToggles::compact() const
{
    return m_defaults.boolValue(QString::fromLatin1(kCompactKey)).value_or(false);
}

void MessagesListToggles::setCompact(bool compact)
{
    if (compact == this->compact())
        return;
    m_defaults.setValue(QString::fromLatin1(kCompactKey), compact);
    m_pane.setCompact(compact);
    emit changed();
}

QString MessagesListToggles::businessTooltip() const
{
    return hideBusinessThreads() ? QStringLiteral("Hiding business threads — click to show all")
                                 : QStringLiteral("Hide business threads");
}

QString MessagesListToggles::compactTooltip() const
{
    return compact() ? QStringLiteral("Compact view — click to expand")
                     : QStringLiteral("Expand view — click to compact");
}

} // namespace zarvo
