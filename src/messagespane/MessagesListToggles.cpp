/*
 * Supplies the switches and menus above the conversation list from stored settings and the shared
 * view state. No value is copied here: getters read the source when asked, so the single `changed`
 * signal is enough to refresh the bound properties. A switch stores its value, tells the pane and
 * signals; a menu choice only writes to the view state, whose signals come back as `changed`.
 */
#include "messagespane/MessagesListToggles.h"

#include "messagespane/MessagesPaneModel.h"
#include "platform/Defaults.h"
#include "viewstate/MessagesViewState.h"

namespace zarvo {

namespace {

QString sortTitleOf(MessagesSortOrder order)
{
    return order == MessagesSortOrder::Recent ? QStringLiteral("Recent") : QStringLiteral("Priority");
}

QString filterTitleOf(WorkPersonalFilter filter)
{
    switch (filter) {
    case WorkPersonalFilter::Work:
        return QStringLiteral("Work");
    case WorkPersonalFilter::Personal:
        return QStringLiteral("Personal");
    // All leaves the switch and shares the last return with any value outside the enum.
    case WorkPersonalFilter::All:
        break;
    }
    return QStringLiteral("All");
}

QVariantMap menuItem(const QString &title, const QString &value, bool checked)
{
    return { { QStringLiteral("title"), title }, { QStringLiteral("value"), value },
        { QStringLiteral("checked"), checked } };
}

} // namespace

MessagesListToggles::MessagesListToggles(Defaults &defaults, MessagesPaneModel &pane,
    MessagesViewState *viewState, std::function<bool()> workPersonalEnabled, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_pane(pane)
    , m_viewState(viewState)
    , m_workPersonalEnabled(std::move(workPersonalEnabled))
{
    // The pane does not read this setting itself, so the stored value is handed over once at the
    // start and then on each change.
    m_pane.setCompact(compact());
    if (m_viewState) {
        connect(m_viewState, &MessagesViewState::sortOrderChanged, this, &MessagesListToggles::changed);
        connect(m_viewState, &MessagesViewState::workPersonalFilterChanged, this, &MessagesListToggles::changed);
    }
}

bool MessagesListToggles::hideBusinessThreads() const
{
    return m_defaults.boolValue(QString::fromLatin1(kHideBusinessKey)).value_or(false);
}

void MessagesListToggles::setHideBusinessThreads(bool hide)
{
    // A missing key reads as false, so switching off what was never stored writes nothing and
    // signals nothing.
    if (hide == hideBusinessThreads())
        return;
    // Stored before the pane is refreshed, because the rebuild asks again whether businesses are
    // hidden.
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
    // The parameter hides the method of the same name, hence `this->`.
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

QString MessagesListToggles::sortTitle() const
{
    return sortTitleOf(m_viewState ? m_viewState->sortOrder() : MessagesSortOrder::PriorityFirst);
}

QVariantList MessagesListToggles::sortItems() const
{
    QVariantList items;
    if (!m_viewState)
        return items;
    // Each item's value is the text that chooseSort() parses back, so the two conversions have to
    // stay in step.
    for (const MessagesSortOrder order : kAllMessagesSortOrders)
        items.append(menuItem(sortTitleOf(order), toString(order), order == m_viewState->sortOrder()));
    return items;
}

void MessagesListToggles::chooseSort(const QString &value)
{
    // Nothing is emitted here: sortOrderChanged reaches both this object and the pane, which then
    // derives its list again.
    if (const std::optional<MessagesSortOrder> order = messagesSortOrderFromString(value); order && m_viewState)
        m_viewState->setSortOrder(*order);
}

bool MessagesListToggles::workPersonalShown() const
{
    // The order of the tests matters, as calling an empty std::function throws.
    return m_viewState && m_workPersonalEnabled && m_workPersonalEnabled();
}

QString MessagesListToggles::workPersonalTitle() const
{
    return filterTitleOf(m_viewState ? m_viewState->workPersonalFilter() : WorkPersonalFilter::All);
}

QVariantList MessagesListToggles::workPersonalItems() const
{
    QVariantList items;
    if (!m_viewState)
        return items;
    for (const WorkPersonalFilter filter : kAllWorkPersonalFilters)
        items.append(
            menuItem(filterTitleOf(filter), toString(filter), filter == m_viewState->workPersonalFilter()));
    return items;
}

void MessagesListToggles::chooseWorkPersonal(const QString &value)
{
    // As with the sort order, the view state's signal updates the chip and makes the pane filter
    // its rows again.
    if (const std::optional<WorkPersonalFilter> filter = workPersonalFilterFromString(value);
        filter && m_viewState)
        m_viewState->setWorkPersonalFilter(*filter);
}

} // namespace zarvo
