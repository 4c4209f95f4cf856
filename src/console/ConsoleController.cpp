/*
 * Turns the current selection, the settings, the feature flags and the draft and automation counts
 * into what the console draws: the rail's rows and the open pane's title, symbol and summary. Pane
 * and rail getters work their answer out afresh from the injected options, so a change of input
 * has to be followed by routeChanged or railChanged for a view to read again. A click goes through
 * select() to the navigation object, whose change signal comes back to onSelectionChanged(), where
 * the item is either replaced by one the mode allows or reported and announced. appeared() does
 * the same check once the console is up. The rest serves the lab tools' order and switches, the
 * stored appearance, the support mails, the About state and the pane tables.
 */
#include "console/ConsoleController.h"

#include "design/ApplicationPalette.h"

#include "console/ConsoleDrafts.h"
#include "console/RailHoverMachine.h"
#include "console/ZarvoSidebarAsset.h"
#include "core/Scheduler.h"
#include "design/Appearance.h"
#include "platform/Defaults.h"
#include "platform/UrlOpener.h"
#include "preferences/FeatureFlagStore.h"
#include "preferences/SettingsStore.h"
#include "shell/ConsoleNavigation.h"
#include "shell/SiteURLs.h"
#include "shell/ToolRegistry.h"

#include <QPointer>
#include <QQuickWindow>
#include <QUrlQuery>
#include <QVariantMap>

namespace zarvo {

namespace {

// The same text form that select() parses with ConsoleItem::fromDescription, so a row's "item" can
// be handed straight back to it.
QString itemText(const ConsoleItem &item)
{
    return item.description();
}

} // namespace

// The rail machine is built from m_options.scheduler, not from the moved-from parameter, so
// m_options has to stay declared ahead of m_rail. The scheduler is dereferenced in the initializer
// list and must therefore be set by the caller.
ConsoleController::ConsoleController(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_rail(std::make_unique<RailHoverMachine>(*m_options.scheduler))
{
    // These five are used without a test throughout. Others, such as the flag store, the
    // automation store, the URL opener and the callbacks, may be absent and are tested where they
    // are used.
    Q_ASSERT(
        m_options.nav && m_options.settings && m_options.drafts && m_options.defaults && m_options.scheduler);
    connect(
        m_options.nav, &ConsoleNavigation::selectionChanged, this, &ConsoleController::onSelectionChanged);
    // Edit mode swaps the lab rows for their edit rows.
    connect(m_rail.get(), &RailHoverMachine::editingChanged, this, &ConsoleController::railChanged);
    SettingsStore *settings = m_options.settings;
    // The selection is brought into line first, so that whoever answers the signals reads an item
    // the new mode allows. The signals go out even if the stored selection stays put, because the
    // normalized item, the route and the rows depend on the mode as well.
    connect(settings, &SettingsStore::appExperienceModeChanged, this, [this] {
        normalizeSelectionForCurrentMode();
        emit selectionChanged();
        emit routeChanged();
        emit railChanged();
    });
    // The enabled tools decide the rows and the tools the route can reach; the two messaging
    // switches feed settingsNeedsAttention(). The braced list works because the three signals
    // share one member-pointer type.
    for (auto signal : { &SettingsStore::enabledToolIDsChanged, &SettingsStore::imessageEnabledChanged,
             &SettingsStore::whatsappEnabledChanged }) {
        connect(settings, signal, this, [this] {
            emit routeChanged();
            emit railChanged();
        });
    }
    // Both signals stand for inputs that toolInputs() copies, so a flag change can add or remove a
    // tool row and alter where the selection leads.
    if (m_options.featureFlags) {
        for (auto signal : { &FeatureFlagStore::overridesChanged, &FeatureFlagStore::remoteValuesChanged }) {
            connect(m_options.featureFlags, signal, this, [this] {
                emit routeChanged();
                emit railChanged();
            });
        }
    }
    // The Drafts and Schedule badges are counted from the draft list.
    connect(m_options.drafts, &ConsoleDrafts::draftsChanged, this, &ConsoleController::railChanged);
    // The store is known here as a bare QObject, so its counts are found by property name and
    // their notify signals are tied to railChanged through the meta-object. A property that is not
    // there is skipped, and railRows() then reads its count as 0. The names must match the ones
    // read in railRows(), and "railChanged()" must match the signal's signature, since the
    // compiler checks neither.
    if (QObject *automations = m_options.automationStore) {
        const QMetaObject *meta = automations->metaObject();
        for (const char *name : { "enabledCount", "pendingApprovalCount" }) {
            const int index = meta->indexOfProperty(name);
            if (index < 0)
                continue;
            const QMetaProperty property = meta->property(index);
            if (property.hasNotifySignal())
                connect(automations, property.notifySignal(), this,
                    metaObject()->method(metaObject()->indexOfSignal("railChanged()")));
        }
    }
    // Emitting railChanged is what rebuilds the model, so code that alters an input of railRows()
    // has to end in that signal.
    connect(this, &ConsoleController::railChanged, this, [this] { m_railModel->setRows(railRows()); });
    // The first fill, as no signal has yet announced the starting state.
    m_railModel->setRows(railRows());
}

// Defined here because std::unique_ptr needs RailHoverMachine to be a complete type when it
// destroys it.
ConsoleController::~ConsoleController() = default;

// The stored selection as it stands, empty when there is none; normalizedSelection() gives the
// item adjusted to the mode.
QString ConsoleController::selection() const
{
    const auto item = m_options.nav->selection();
    return item ? itemText(*item) : QString();
}

// Adjusts the selection for reading only and writes nothing back. The route is built on this, so
// the pane fits the mode even before normalizeSelectionForCurrentMode() has run.
ConsoleItem ConsoleController::normalizedItem() const
{
    return ConsoleNavigation::normalizedSelection(
        m_options.nav->selection(), m_options.settings->appExperienceMode());
}

QString ConsoleController::normalizedSelection() const
{
    return itemText(normalizedItem());
}

// One snapshot of what the tool policy decides from, shared by the route, the rail and the edit
// rows so that they judge by the same inputs. Without a flag store the overrides and remote values
// keep their default state.
ConsoleToolInputs ConsoleController::toolInputs() const
{
    ConsoleToolInputs in;
    in.mode = m_options.settings->appExperienceMode();
    if (m_options.featureFlags) {
        in.overrides = m_options.featureFlags->overrides();
        in.remoteValues = m_options.featureFlags->remoteValues();
    }
    in.enabledToolIDs = m_options.settings->enabledToolIDs();
    in.labToolOrderRaw = labToolOrderRaw();
    return in;
}

// Worked out on each call from the normalized item and the tools now visible; nothing is kept, so
// a caller that needs several parts should hold on to one result.
ConsoleRoute ConsoleController::route() const
{
    return ConsoleRouting::route(normalizedItem(), ConsoleToolPolicy::visibleExperienceTools(toolInputs()));
}

QString ConsoleController::paneToolId() const
{
    const ConsoleRoute r = route();
    return r.tool ? r.tool->id : QString();
}

QString ConsoleController::paneTitle() const
{
    const ConsoleRoute r = route();
    // A tool's pane carries the name its rail row shows, so the row and the pane agree.
    if (r.tool)
        return r.tool->sidebarTitle;
    // The switch names the panes without a default, which lets the compiler warn when a new one is
    // added. A tool pane that comes without a tool ends in the empty string below.
    switch (r.pane) {
    case ConsolePane::messages:
        return QStringLiteral("Messages");
    case ConsolePane::drafts:
        return QStringLiteral("Drafts");
    case ConsolePane::automations:
        return QStringLiteral("Automations");
    case ConsolePane::vadivozArire:
        return QStringLiteral("Style");
    case ConsolePane::scheduled:
        return QStringLiteral("Schedule");
    case ConsolePane::history:
        return QStringLiteral("History");
    case ConsolePane::settings:
        return QStringLiteral("Settings");
    case ConsolePane::tool:
        break;
    }
    return {};
}

QString ConsoleController::paneSymbol() const
{
    const ConsoleRoute r = route();
    if (r.tool)
        return r.tool->systemImage;
    switch (r.pane) {
    case ConsolePane::messages:
        return QStringLiteral("bubble.left.and.bubble.right");
    case ConsolePane::drafts:
        return QStringLiteral("pencil");
    case ConsolePane::automations:
        return QStringLiteral("repeat");
    case ConsolePane::vadivozArire:
        return QStringLiteral("waveform");
    case ConsolePane::scheduled:
        return QStringLiteral("clock");
    case ConsolePane::history:
        return QStringLiteral("clock.arrow.circlepath");
    case ConsolePane::settings:
        return QStringLiteral("gearshape");
    case ConsolePane::tool:
        break;
    }
    return {};
}

// A tool's own summary comes first. The Messages and vadivozArire panes borrow theirs from the
// registry, so both ids must stay registered there; the remaining panes give an empty string.
QString ConsoleController::paneSummary() const
{
    const ConsoleRoute r = route();
    if (r.tool)
        return r.tool->introSummary;
    if (r.pane == ConsolePane::messages)
        return ToolRegistry::find(QStringLiteral("messages"))->introSummary;
    if (r.pane == ConsolePane::vadivozArire)
        return ToolRegistry::find(QStringLiteral("vadivozArire"))->introSummary;
    return {};
}

// The one shape shared by the rail's rows and the Settings row. Separators carry just "type", so a
// reader has to look at that key before the others.
QVariantMap ConsoleController::row(const QString &item, const QString &title, const QString &help,
    const QString &symbol, int badge, bool amber, bool attention) const
{
    return {
        { QStringLiteral("type"), QStringLiteral("row") },
        { QStringLiteral("item"), item },
        { QStringLiteral("title"), title },
        { QStringLiteral("help"), help },
        { QStringLiteral("symbol"), symbol },
        { QStringLiteral("badge"), badge },
        { QStringLiteral("amber"), amber },
        { QStringLiteral("attention"), attention },
    };
}

// The two callbacks are asked anew on each call, and a callback that was not supplied counts as no
// trouble.
bool ConsoleController::settingsNeedsAttention() const
{
    return ConsoleToolPolicy::settingsNeedsAttention(m_options.settings->imessageEnabled(),
        m_options.imessageServiceDown && m_options.imessageServiceDown(),
        m_options.settings->whatsappEnabled(),
        m_options.whatsappNeedsAttention && m_options.whatsappNeedsAttention());
}

// Builds the list from top to bottom. In Full mode with the connector on: Messages, a separator,
// Drafts, Schedule, Automations, a separator, the visible tools, then a separator, the style tool
// and History if the mode has a style tool. Otherwise it is Messages, a separator and the visible
// tools.
QVariantList ConsoleController::railRows() const
{
    static const QVariantMap separator { { QStringLiteral("type"), QStringLiteral("separator") } };
    const ConsoleToolInputs in = toolInputs();
    const bool full = in.mode == AppExperienceMode::Full;
    // Both conditions are needed: the connector switch is on by default, so the mode must hold the
    // extra rows back by itself.
    const bool connector = aiConnectorEnabled() && full;
    const DraftList drafts = m_options.drafts->drafts();

    QVariantList rows;
    rows << row(QStringLiteral("messages"), QStringLiteral("Messages"), QStringLiteral("Messages"),
        QStringLiteral("bubble.left.and.bubble.right"));
    if (connector) {
        int enabled = 0;
        int pending = 0;
        if (QObject *automations = m_options.automationStore) {
            enabled = automations->property("enabledCount").toInt();
            pending = automations->property("pendingApprovalCount").toInt();
        }
        rows << separator;
        rows << row(QStringLiteral("drafts"), QStringLiteral("Drafts"), QStringLiteral("Drafts"),
            QStringLiteral("pencil"), ConsoleToolPolicy::activeDraftCount(drafts));
        rows << row(QStringLiteral("scheduled"), QStringLiteral("Schedule"), QStringLiteral("Schedule"),
            QStringLiteral("clock"), ConsoleToolPolicy::scheduledDraftCount(drafts));
        // The badge adds both counts, and pending approvals alone turn it amber: 3 enabled and 2
        // pending give an amber 5, while 3 and 0 give a plain 3.
        rows << row(QStringLiteral("automations"), QStringLiteral("Automations"),
            QStringLiteral("Automations"), QStringLiteral("repeat"), enabled + pending, pending > 0);
    }
    rows << separator;
    // Stopping here drops the style and History rows too while editing, not just the tool rows.
    if (m_rail->isEditing())
        return rows; // the edit rows follow, from labEditRows
    for (const ConsoleTool &tool : ConsoleToolPolicy::visibleTools(in)) {
        QVariantMap r = row(itemText(tool.item), tool.sidebarTitle, tool.title, tool.systemImage);
        // Marks the row as a tool's, which the fixed rows such as Messages and History do not
        // carry.
        r.insert(QStringLiteral("lab"), true);
        rows << r;
    }
    if (connector) {
        // History hangs on the style tool: when the mode has none, neither row is added, nor the
        // separator ahead of them.
        if (const auto style = ConsoleToolPolicy::styleTool(in.mode)) {
            rows << separator;
            QVariantMap r
                = row(itemText(style->item), style->sidebarTitle, style->sidebarTitle, style->systemImage);
            r.insert(QStringLiteral("lab"), true);
            rows << r;
            rows << row(QStringLiteral("history"), QStringLiteral("History"), QStringLiteral("History"),
                QStringLiteral("clock.arrow.circlepath"));
        }
    }
    return rows;
}

// Goes through the ordered lab tools rather than the visible ones, so a tool that is switched off
// still gets a row, with "shown" false, and can be switched on again. "shown" reflects the enabled
// set alone.
QVariantList ConsoleController::labEditRows() const
{
    const ConsoleToolInputs in = toolInputs();
    QVariantList rows;
    for (const ConsoleTool &tool : ConsoleToolPolicy::orderedLabTools(in)) {
        rows << QVariantMap {
            { QStringLiteral("id"), tool.id },
            { QStringLiteral("item"), itemText(tool.item) },
            { QStringLiteral("title"), tool.title },
            { QStringLiteral("sidebarTitle"), tool.sidebarTitle },
            { QStringLiteral("symbol"), tool.systemImage },
            { QStringLiteral("shown"), in.enabledToolIDs.contains(tool.id) },
        };
    }
    return rows;
}

QVariantMap ConsoleController::settingsRow() const
{
    return row(QStringLiteral("settings"), QStringLiteral("Settings"), QStringLiteral("Settings"),
        QStringLiteral("gearshape"), 0, false, settingsNeedsAttention());
}

// An empty id means that no drag is under way, which is how dragEntered() reads it.
void ConsoleController::setDraggingToolID(const QString &id)
{
    if (m_draggingToolID == id)
        return;
    m_draggingToolID = id;
    emit draggingToolIDChanged();
}

QString ConsoleController::brandImageName() const
{
    return ZarvoSidebarAssets::railImageName(
        m_options.nav->selection(), m_options.settings->appExperienceMode());
}

// A missing key or any value other than "light" and "dark" reads as "system", so callers get one
// of three words.
QString ConsoleController::operatorAppearance() const
{
    const QString value
        = m_options.defaults->value(QLatin1String(kAppearanceKey)).value_or(QVariant()).toString();
    if (value == QLatin1String("light") || value == QLatin1String("dark"))
        return value;
    return QStringLiteral("system");
}

// Compares with the value as read, not as stored: choosing "system" while the key is unset returns
// early and leaves it unset.
void ConsoleController::setOperatorAppearance(const QString &appearance)
{
    if (appearance == operatorAppearance())
        return;
    m_options.defaults->setValue(QLatin1String(kAppearanceKey), appearance);
    emit operatorAppearanceChanged();
}

// An unset key counts as on.
bool ConsoleController::aiConnectorEnabled() const
{
    return m_options.defaults->value(QLatin1String(kAIConnectorKey)).value_or(QVariant(true)).toBool();
}

// The rail is announced because the Drafts, Schedule, Automations, style and History rows come and
// go with this switch.
void ConsoleController::setAiConnectorEnabled(bool enabled)
{
    if (enabled == aiConnectorEnabled())
        return;
    m_options.defaults->setValue(QLatin1String(kAIConnectorKey), enabled);
    emit railChanged();
}

// The order as moveLabTool() saved it, empty if none was saved; the tool policy does the parsing.
QString ConsoleController::labToolOrderRaw() const
{
    return m_options.defaults->value(QLatin1String(kLabToolOrderKey))
        .value_or(QVariant(QString()))
        .toString();
}

// Text that does not parse is ignored. The rest follows from the navigation object's change
// signal, so nothing is emitted here.
void ConsoleController::select(const QString &item)
{
    if (const auto parsed = ConsoleItem::fromDescription(item))
        m_options.nav->setSelection(*parsed);
}

// An id the registry does not know is ignored.
void ConsoleController::setToolEnabled(const QString &toolId, bool enabled)
{
    const ConsoleTool *tool = ToolRegistry::find(toolId);
    if (!tool)
        return;
    m_options.settings->setToolEnabled(tool->id, enabled);
    // Switching off the tool that is open moves the selection to Messages, so the console does not
    // stay on an item whose row has gone. With no selection the comparison is false and nothing
    // moves.
    if (!enabled && m_options.nav->selection() == tool->item)
        m_options.nav->setSelection(ConsoleItem::messages());
    emit railChanged();
}

// Works on the full lab order, hidden tools included, so their places are kept. No result from the
// policy means there is nothing to move, and then neither the store nor the rail is touched.
void ConsoleController::moveLabTool(const QString &dragged, const QString &target)
{
    const auto order = ConsoleToolPolicy::movedLabToolOrder(
        ConsoleToolPolicy::orderedLabTools(toolInputs()), dragged, target);
    if (!order)
        return;
    m_options.defaults->setValue(QLatin1String(kLabToolOrderKey), *order);
    emit railChanged();
}

// The move is saved as soon as the drag enters another row, not at the drop, so the order follows
// the pointer. Dragging "a" onto "b" calls moveLabTool("a", "b"); entering its own row does
// nothing.
void ConsoleController::dragEntered(const QString &target)
{
    if (!m_draggingToolID.isEmpty() && m_draggingToolID != target)
        moveLabTool(m_draggingToolID, target);
}

// Writes only when the routing proposes another item, so a selection that already fits sets off no
// change signal.
void ConsoleController::normalizeSelectionForCurrentMode()
{
    if (const auto write = ConsoleRouting::selectionToWrite(
            m_options.nav->selection(), m_options.settings->appExperienceMode()))
        m_options.nav->setSelection(*write);
}

// Not every selection need have a feature to report; those without one are passed over.
void ConsoleController::reportFeature()
{
    if (!m_options.trackFeatureViewed)
        return;
    if (const auto feature = ConsoleRouting::analyticsFeature(m_options.nav->selection()))
        m_options.trackFeatureViewed(*feature);
}

void ConsoleController::appeared()
{
    // The welcome window comes up on a turn of its own, not inside the console's build.
    if (m_options.settings->shouldPresentOnboarding() && m_options.openWindow) {
        m_options.scheduler->schedule(0, this, [this] {
            // Asked a second time because the answer may have changed between the scheduling and
            // this turn.
            if (m_options.settings->shouldPresentOnboarding())
                m_options.openWindow(QStringLiteral("onboarding"));
        });
    }
    const auto before = m_options.nav->selection();
    // A change made here is reported by the change handler.
    normalizeSelectionForCurrentMode();
    // An unchanged selection sends no signal, so the first view is reported here. Together with
    // the change handler this gives one report, not two or none.
    if (m_options.nav->selection() == before)
        reportFeature();
}

// Handles a change from any source, including the ones this class makes itself.
void ConsoleController::onSelectionChanged()
{
    // A value written back here comes round as a change of its own, which reports it.
    if (const auto write = ConsoleRouting::selectionToWrite(
            m_options.nav->selection(), m_options.settings->appExperienceMode())) {
        // Sets off this handler again with the replacement. That ends because the routing should
        // have nothing further to write for an item it proposed itself.
        m_options.nav->setSelection(*write);
        // Returning keeps the rejected item from being reported or announced to the views.
        return;
    }
    reportFeature();
    emit selectionChanged();
    emit routeChanged();
    emit railChanged();
}

QString ConsoleController::supportAddress()
{
    return QStringLiteral("support@") + SiteURLs::base().host();
}

// Builds the link from parts so that QUrl does the escaping: a space in the subject is encoded as
// %20. An invalid result becomes an empty URL, which the callers test with isValid().
QUrl ConsoleController::supportEmailURL(const QString &subject)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(supportAddress());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), subject);
    url.setQuery(query);
    return url.isValid() ? url : QUrl();
}

void ConsoleController::openHelpAndSupport()
{
    if (m_options.urlOpener)
        (void)m_options.urlOpener->open(SiteURLs::withPath(SiteURLs::base(), QStringLiteral("support.html")));
}

void ConsoleController::sendFeedback()
{
    const QUrl url = supportEmailURL(QStringLiteral("Zarvo feedback"));
    if (m_options.urlOpener && url.isValid())
        (void)m_options.urlOpener->open(url);
}

// The version goes into the subject: with appVersion 1.2 it reads "Zarvo bug report (1.2)".
void ConsoleController::reportBug()
{
    const QUrl url
        = supportEmailURL(QStringLiteral("Zarvo bug report (") + m_options.appVersion + QLatin1Char(')'));
    if (m_options.urlOpener && url.isValid())
        (void)m_options.urlOpener->open(url);
}

// The callback runs on each call, even while the About state is already on; the flag and its
// signal change only on the first call until dismissAbout() clears it.
void ConsoleController::showAbout()
{
    if (m_options.showAbout)
        m_options.showAbout();
    if (m_aboutShown)
        return;
    m_aboutShown = true;
    emit aboutShownChanged();
}

void ConsoleController::dismissAbout()
{
    if (!m_aboutShown)
        return;
    m_aboutShown = false;
    emit aboutShownChanged();
}

// Version 1.2 with build 34 gives "Version 1.2 (34)"; with an empty build the brackets are left
// out.
QString ConsoleController::aboutVersion() const
{
    QString text = QStringLiteral("Version ") + m_options.appVersion;
    if (!m_options.appBuild.isEmpty())
        text += QStringLiteral(" (") + m_options.appBuild + QLatin1Char(')');
    return text;
}

void ConsoleController::bindWindowAppearance(QQuickWindow *window)
{
    if (!window)
        return;
    QPointer<QQuickWindow> target(window);
    // Reads the appearance when it runs, so the same function serves for the first setting and for
    // later changes. The QPointer turns it into a no-op once the window is gone.
    const auto apply = [this, target] {
        if (target)
            AppearanceAttached::forWindow(target)->setMode(operatorAppearance());
    };
    apply();
    // With the window as context object, Qt drops the connection when either the window or the
    // controller is destroyed. Each call adds a connection, so one call per window is enough.
    connect(this, &ConsoleController::operatorAppearanceChanged, window, apply);
    // Menus, pop-ups, tool tips and Qt's dialogs draw from the application's palette: it follows
    // the console's scheme.
    ApplicationPalette::follow(AppearanceAttached::forWindow(window));
}

HistoryFeedModel *ConsoleController::createHistoryModel(QObject *owner)
{
    // A supplied loader takes the place of the one that reads under the home path.
    HistoryFeedModel::Loader loader
        = m_options.historyLoader ? m_options.historyLoader : HistoryFeedModel::homeLoader(m_options.home);
    return new HistoryFeedModel(*m_options.drafts, std::move(loader), {}, m_options.relativeTimes, owner);
}

SchedulePaneModel *ConsoleController::createScheduleModel(QObject *owner)
{
    return new SchedulePaneModel(*m_options.drafts, m_options.send, *m_options.scheduler, {}, owner);
}

// Sources, models and properties are three views of the same pane table under the same keys, so a
// key found in one map is present in the other two.
QVariantMap ConsoleController::paneSources() const
{
    QVariantMap sources;
    for (auto it = m_options.panes.cbegin(); it != m_options.panes.cend(); ++it)
        sources.insert(it.key(), it->source);
    return sources;
}

QVariantMap ConsoleController::paneModels() const
{
    QVariantMap models;
    // The model is wrapped with fromValue so that it travels in the map as a QVariant, beside its
    // pane's source and properties.
    for (auto it = m_options.panes.cbegin(); it != m_options.panes.cend(); ++it)
        models.insert(it.key(), QVariant::fromValue(it->model));
    return models;
}

QVariantMap ConsoleController::paneProperties() const
{
    QVariantMap properties;
    for (auto it = m_options.panes.cbegin(); it != m_options.panes.cend(); ++it)
        properties.insert(it.key(), it->properties);
    return properties;
}

QVariantMap ConsoleController::introSources() const
{
    QVariantMap sources;
    for (auto it = m_options.intros.cbegin(); it != m_options.intros.cend(); ++it)
        sources.insert(it.key(), it.value());
    return sources;
}

} // namespace zarvo
